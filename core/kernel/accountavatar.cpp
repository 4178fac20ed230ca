/*
 * Converts an image and hands it to _setAvatar; an error thrown on the way becomes a failed
 * result.
 */
#include "account.h"

#include "avatarconversion.h"
#include <weftline/logger/log.h>

#include <memory>

namespace NKernel {

Ptr<defer::defer_base> CAccount::setAvatar(QByteArray const& a_image)
{
    LOG_INFO << L"Уставноить аватар";
    try {
        return _setAvatar(NAvatar::convertAvatart(a_image, CTalker::caption()));
    } catch (notification::CError* a_error) {
        // Thrown by pointer, so the handler must delete it.
        std::unique_ptr<notification::CError> const owned(a_error);
        return defer::create_error(*owned);
    }
}

} // namespace NKernel
