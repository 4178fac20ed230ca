#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>

class INotification;

namespace sequence {
class exception;
}

enum ENotificationPhase : int
{
    NewExceptionPhase = 0,
    EventLoopPhase = 1,
};

class INotificationManager
{
public:
    virtual ~INotificationManager() = default;
    virtual void notification(sequence::exception const& a_exception, ENotificationPhase a_phase) = 0;
};

// Shows notifications of the phase it was registered for; it must not keep
// the pointer.
class INotificationHandler : public virtual NReference::IRefCounter
{
public:
    virtual void handleNotification(INotification const* a_notification, ENotificationPhase a_phase) = 0;
};

class INotificationCenter : public INotificationManager
{
public:
    virtual void registerHandler(Ptr<INotificationHandler> const& a_handler, ENotificationPhase a_phase) = 0;
    virtual void unregisterHandler(Ptr<INotificationHandler> const& a_handler, ENotificationPhase a_phase) = 0;
};

// The centre, created on first use (after the application object) and
// never destroyed.
INotificationCenter* sharedNotificationCenter();
INotificationManager* sharedNotificationManager();

namespace sequence {

// Reports an exception as new, under NewExceptionPhase.
void newExceptionCreated(exception const& a_exception);

} // namespace sequence
