#pragma once

#include <functional>
#include <utility>

namespace NHistory {

// Calls its function once when it goes, whichever way its scope is left.
class CallOnDestory
{
public:
    explicit CallOnDestory(std::function<void()> a_function)
        : m_function(std::move(a_function))
    {
    }
    CallOnDestory(CallOnDestory const&) = delete;
    CallOnDestory& operator=(CallOnDestory const&) = delete;
    ~CallOnDestory()
    {
        if (m_function)
            m_function();
    }

private:
    std::function<void()> m_function;
};

} // namespace NHistory
