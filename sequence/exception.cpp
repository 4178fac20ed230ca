/*
 * Turns whatever is being thrown into a sequence::exception handle that can be stored and passed
 * on. capture_exception has to be called while an exception is being handled, because it rethrows
 * the current one to learn its type, and a bare throw with none ends the program.
 */
#include <weftline/sequence/exception.h>

#include <weftline/sequence/report.h>

#include <stdexcept>

namespace sequence {

namespace {
constexpr char kUnexpectedType[] = "exception type is not sequence::exception or point to std::exception";
} // namespace

exception::exception(std::exception const* a_error)
    : m_error(a_error)
{
}

exception::exception(std::shared_ptr<std::exception const> a_error)
    : m_error(std::move(a_error))
{
}

exception capture_exception()
{
    try {
        throw;
    } catch (exception const& a_exception) {
        return a_exception;
    } catch (std::exception const* a_error) {
        return exception(a_error);
    } catch (std::exception const& a_error) {
        unhadled_exception();
        // The handle keeps the thrown object itself alive, with its class.
        auto holder = std::make_shared<std::exception_ptr>(std::current_exception());
        // This pointer shares ownership with the holder but points at the error, so get() yields
        // the std::exception directly.
        return exception(std::shared_ptr<std::exception const>(holder, &a_error));
    } catch (...) {
        unhadled_exception();
        return exception(new std::runtime_error(kUnexpectedType));
    }
}

} // namespace sequence
