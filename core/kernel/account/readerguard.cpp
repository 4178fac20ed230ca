/*
 * Captures the exception in flight and writes its description to the error log beside the name of
 * the failed callback.
 */
#include "account/readerguard.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/logic_error.h>

namespace NKernel {

void logCallbackFailure(wchar_t const* a_callback)
{
    sequence::exception const error = sequence::capture_exception();
    LOG_ERROR << L"Ошибка при обработке " << a_callback << L": " << sequence::info(error).toStdWString();
}

} // namespace NKernel
