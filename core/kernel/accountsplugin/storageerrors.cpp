/*
 * Turns exceptions into a log line and a false answer, so that a caller can go on after a refused
 * node. refuse() throws by pointer, which a handler by reference does not match; runLogged()
 * therefore has a handler for each form.
 */
#include "storageerrors.h"

#include <weftline/logger/log.h>

#include <QString>

#include <memory>
#include <stdexcept>

namespace NAccountsPlugins {

void refuse(char const* a_text)
{
    throw new std::logic_error(a_text);
}

std::wstring errorText(char const* a_what)
{
    return QString::fromUtf8(a_what).toStdWString();
}

bool runLogged(std::function<void()> const& a_call, wchar_t const* a_prefix)
{
    try {
        a_call();
        return true;
    } catch (std::exception* a_error) {
        // Owned before the logging, so the exception is deleted even if that throws.
        std::unique_ptr<std::exception> const owned(a_error);
        LOG_ERROR << a_prefix << errorText(owned->what());
        return false;
    } catch (std::exception const& a_error) {
        // Some kernel checks throw by value; they refuse the node all the
        // same.
        LOG_ERROR << a_prefix << errorText(a_error.what());
        return false;
    }
}

} // namespace NAccountsPlugins
