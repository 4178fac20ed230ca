#pragma once

#include <functional>

#include <QEvent>

namespace sequence {

// One deferred callback on its way through the application's event loop.
class CEvent : public QEvent
{
public:
    explicit CEvent(std::function<void()> a_function);
    ~CEvent() override;

    // The registered event type; registers the handler when that has not
    // happened yet. 0 while no application object exists.
    static int getType();
    // The start-up registration: the application object calls it before any
    // other thread exists. Calling it again, or late, is harmless.
    static int registerType();

    void callback();

private:
    std::function<void()> m_function;
};

// Posts one callback to the application object; it runs later in the
// application's thread.
void execute_void_callback(std::function<void()> a_function);

} // namespace sequence
