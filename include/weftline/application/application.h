#pragma once

#include <weftline/application/iapplication.h>

#include <QHash>
#include <QReadWriteLock>

namespace NApplication {

// The event registry; the program's QApplication subclass has it as its
// second base, so it lives exactly as long as the Qt application object.
class CApplication : public IApplication
{
public:
    CApplication();
    ~CApplication() override;
    CApplication(CApplication const&) = delete;
    CApplication& operator=(CApplication const&) = delete;

    QEvent::Type registerQtEventHandler(EventHandler const& a_handler, QEvent::Type a_type) override;

    // Runs the handler registered for the event's type; false without one.
    bool tryQtUserEvent(QEvent* a_event);

private:
    // Registration may come late from a worker thread while the GUI thread
    // dispatches, so the table is guarded.
    mutable QReadWriteLock m_lock;
    QHash<QEvent::Type, EventHandler> m_handlers;
};

extern CApplication* _application;

} // namespace NApplication
