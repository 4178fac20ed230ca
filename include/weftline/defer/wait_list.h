#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/defer/defer_callbacks.h>
#include <weftline/notification/notification_error.h>
#include <weftline/reference/asserter.h>

#include <set>
#include <type_traits>

namespace defer {

// The member bookkeeping of a wait list: which members are still pending,
// what has happened so far and, once started, what the list waits for.
class wait_list_base : public virtual NReference::IRefCounter
{
public:
    void addDefer(Ptr<defer_base> const& a_member)
    {
        ZYL_ASSERT(!m_wait);
        m_pending_defers.insert(a_member);
        Ptr<wait_list_base> const self(this);
        a_member->addCallback(callback::method(&wait_list_base::done_callback, self, a_member));
        a_member->addErrback(callback::method(&wait_list_base::error_callback, self, a_member));
    }

    void done_callback(Ptr<defer_base> const& a_member) { report(a_member, true); }
    void error_callback(Ptr<defer_base> const& a_member) { report(a_member, false); }

    // Succeeds when every member has succeeded, fails at the first failure.
    void wait_all_done()
    {
        if (m_any_error)
            to_error();
        else if (m_pending_defers.empty())
            to_done();
        else
            m_wait = m_wait_done = m_wait_all = true;
    }

    // Succeeds at the first success, fails when every member has failed.
    void wait_any_done()
    {
        if (m_any_done) {
            to_done();
        } else if (m_pending_defers.empty()) {
            to_error();
        } else {
            ZYL_ASSERT(!m_wait_all);
            m_wait = m_wait_done = true;
        }
    }

    // Succeeds when every member has failed, fails at the first success.
    void wait_all_error()
    {
        if (m_any_done) {
            to_error();
        } else if (m_pending_defers.empty()) {
            to_done();
        } else {
            ZYL_ASSERT(!m_wait_done);
            m_wait = m_wait_all = true;
        }
    }

    virtual void to_done() = 0;
    virtual void to_error() = 0;
    // 0 pending, 1 done, 2 failed.
    virtual int get_status() const = 0;

protected:
    std::set<Ptr<defer_base>> m_pending_defers;
    bool m_wait = false;
    bool m_wait_done = false;
    bool m_wait_all = false;
    bool m_any_done = false;
    bool m_any_error = false;

private:
    void report(Ptr<defer_base> const& a_member, bool a_success)
    {
        if (get_status() != 0)
            return;
        (a_success ? m_any_done : m_any_error) = true;
        m_pending_defers.erase(a_member);
        if (!m_wait)
            return;
        bool const awaited = a_success == m_wait_done;
        if (awaited && (!m_wait_all || m_pending_defers.empty()))
            to_done();
        else if (!awaited && (m_wait_all || m_pending_defers.empty()))
            to_error();
    }
};

// A callback deferred that completes by the outcomes of its members.
template <class T> class wait_list : public defer_param<T>, public wait_list_base
{
public:
    wait_list() { ZYL_ASSERT(this->isPermanent()); }
    template <class U = T, std::enable_if_t<!std::is_void_v<U>, int> = 0>
    explicit wait_list(U const& a_param)
        : defer_param<T>(a_param)
    {
        ZYL_ASSERT(this->isPermanent());
    }

    void to_done() override { this->done(); }
    // Without a value: the parameter does not travel with the failure.
    void to_error() override { this->error(); }
    int get_status() const override { return this->m_error ? 2 : this->m_success ? 1 : 0; }

protected:
    void end() override
    {
        m_pending_defers.clear();
        defer_param<T>::end();
    }
};

inline Ptr<wait_list<void>> create_wait_list()
{
    return _new_ptr(new wait_list<void>);
}

template <class T> Ptr<wait_list<T>> create_wait_list(T const& a_param)
{
    return _new_ptr(new wait_list<T>(a_param));
}

namespace callback {

// A member's errback: adds its error to the list's collected error.
void add_error(notification::CError const& a_error, Ptr<wait_list<notification::CError>> const& a_list);
// The list's errback: fails the target with the collected error.
void toErrorWithParamFunc(Ptr<defer_base> const& a_target, Ptr<wait_list<notification::CError>> const& a_list);

} // namespace callback

} // namespace defer
