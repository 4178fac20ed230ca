/*
 * Throws the given exception back at the caller, and logs unhandled ones at the critical level.
 */
#include <weftline/sequence/report.h>

#include <weftline/logger/log.h>
#include <weftline/sequence/exception.h>

namespace sequence {

void show_notification(exception const& a_exception)
{
    throw a_exception;
}

void unhadled_exception()
{
    LOG_CRITICAL << L"Необработанное исключение в sequence";
}

} // namespace sequence
