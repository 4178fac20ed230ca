#pragma once

#include <zyl/plugins/zylpluginerror.h>

// An error of the Zyl service: tag "zyl-server", text "zyl-server: " and
// the message. Callers tell the kinds below apart by their class.
class ZylServerError : public ZylPluginError
{
public:
    explicit ZylServerError(QString const& a_message)
        : ZylPluginError(QStringLiteral("zyl-server"), QStringLiteral("zyl-server: ") + a_message)
    {
    }
};

namespace NZylServer {

class SettingError : public ZylServerError
{
public:
    using ZylServerError::ZylServerError;
};

// The service keeps another version than the one sent (fault 2001).
class WrongSettingVersionError : public SettingError
{
public:
    WrongSettingVersionError()
        : SettingError(QStringLiteral("wrong setting version"))
    {
    }
};

// The service keeps no setting of that name (fault 2002).
class SettingNotFoundError : public ZylServerError
{
public:
    SettingNotFoundError()
        : ZylServerError(QStringLiteral("setting not found"))
    {
    }
};

} // namespace NZylServer
