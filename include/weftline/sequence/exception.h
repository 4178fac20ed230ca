#pragma once

#include <exception>
#include <memory>

namespace sequence {

// The error currency of deferred results and step chains: a shared handle
// to one error object; copies share it, nothing is copied deeply.
class exception
{
public:
    exception() = default;
    // Takes ownership; the object goes with the last copy.
    explicit exception(std::exception const* a_error);
    explicit exception(std::shared_ptr<std::exception const> a_error);

    std::exception const* get() const { return m_error.get(); }
    bool empty() const { return !m_error; }
    explicit operator bool() const { return bool(m_error); }

private:
    std::shared_ptr<std::exception const> m_error;
};

// Only inside a catch block: the exception in flight as a sequence::exception.
// A sequence::exception passes as it is and a thrown pointer to a
// std::exception is taken over. Anything else breaks the contract of a step;
// it is logged at CRITICAL and still carried on (a std::exception thrown by
// value keeps its object, other types become a std::runtime_error), so that a
// result fails instead of staying pending for ever.
exception capture_exception();

} // namespace sequence
