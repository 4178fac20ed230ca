#pragma once

#include <functional>

#include <QEvent>

// The application's registry of user event types: a facility that posts
// events of its own registers a handler and posts with the type it gets.
class IApplication
{
public:
    using EventHandler = std::function<bool(QEvent*)>;

    virtual ~IApplication() = default;

    // The type to post, or 0 when the registration is refused. A type of 0
    // asks for a fresh type.
    virtual QEvent::Type registerQtEventHandler(EventHandler const& a_handler, QEvent::Type a_type) = 0;
};

// The one registry, or null while no application object exists.
IApplication* sharedApplication();
