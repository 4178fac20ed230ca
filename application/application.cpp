/*
 * Keeps the program's one registry of handlers for custom Qt event types. The constructor records
 * the instance that sharedApplication() returns, and the destructor clears it.
 * registerQtEventHandler() stores a handler under its type; tryQtUserEvent() looks it up for an
 * arriving event and returns the handler's own result. A lock guards the table.
 */
#include <weftline/application/application.h>

#include <weftline/logger/log.h>

#include <QReadLocker>
#include <QWriteLocker>
#include <QtGlobal>

// A second registry, or destroying one that is not the recorded instance,
// leaves the program with no sound state: fatal in every build.
#define APPLICATION_FATAL_ASSERT(condition)                                                                            \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            qFatal("assert \"%s\" at %s@%d", #condition, __FILE__, __LINE__);                                          \
    } while (false)

namespace NApplication {

namespace {
// Equal to QEvent::User; the numbers below it are Qt's own.
constexpr int kFirstUserType = 1000;
} // namespace

CApplication* _application = nullptr;

CApplication::CApplication()
{
    APPLICATION_FATAL_ASSERT(!_application);
    _application = this;
}

CApplication::~CApplication()
{
    APPLICATION_FATAL_ASSERT(_application == this);
    _application = nullptr;
}

QEvent::Type CApplication::registerQtEventHandler(EventHandler const& a_handler, QEvent::Type a_type)
{
    LOG_DEBUG << L"register qt event handler";
    int type = a_type;
    // Type 0, QEvent::None, asks for a free number. When Qt has none left it returns -1, which the
    // range check below refuses.
    if (type == 0)
        type = QEvent::registerEventType();

    QWriteLocker locker(&m_lock);
    auto const eventType = static_cast<QEvent::Type>(type);
    // A type already taken keeps its first handler; the caller learns of the refusal by
    // QEvent::None.
    if (type < kFirstUserType || m_handlers.contains(eventType)) {
        LOG_ERROR << L"register qt event handler for event " << type << L" failed";
        return QEvent::None;
    }
    m_handlers.insert(eventType, a_handler);
    LOG_DEBUG << L"qt event handler registered for type " << type;
    return eventType;
}

bool CApplication::tryQtUserEvent(QEvent* a_event)
{
    if (!a_event)
        return false;
    EventHandler handler;
    {
        // A copy, so that the handler is unaffected by registrations it makes.
        QReadLocker locker(&m_lock);
        auto const found = m_handlers.constFind(a_event->type());
        if (found == m_handlers.constEnd())
            return false;
        handler = *found;
    }
    // Runs with the lock released: a handler that registers another one needs the write lock and
    // would wait for its own read lock. An empty handler counts as not handled.
    return handler && handler(a_event);
}

} // namespace NApplication

IApplication* sharedApplication()
{
    return NApplication::_application;
}
