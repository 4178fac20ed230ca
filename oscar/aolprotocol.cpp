/*
 * Sets the AIM variant of the ICQ protocol: its icon, name pattern, message format, link prefix
 * and lower-case names.
 */
#include "aolprotocol.h"

namespace NZylNetwork::NOscar {

CAOLProtocol::CAOLProtocol(CBaseProtocolPlugin* a_plugin)
    : COscarIcqProtocol(a_plugin)
{
}

bool CAOLProtocol::isSupportedAccountUin(QString const&) const
{
    return true;
}

void CAOLProtocol::setUp()
{
    setIcon(QStringLiteral("logo_aol_big.png"));
    // A letter followed by 2 to 15 letters or digits, so 3 to 16 characters in all; "ab" is too
    // short.
    setUinRegExp(QStringLiteral("[a-z]([a-z]|\\d){2,15}"));
    registerMessageFormat(QStringLiteral("text/html"), QByteArrayLiteral("UTF-16BE"));
}

QString CAOLProtocol::signature() const
{
    return QStringLiteral("aim://");
}

QString CAOLProtocol::normalizeUIN(QString const& a_uin) const
{
    // "JohnDoe" and "johndoe" become the same name.
    return a_uin.toLower();
}

QString CAOLProtocol::name() const
{
    return QStringLiteral("AOL");
}

QString CAOLProtocol::description() const
{
    return tr("AOL AIM protocol");
}

// This override and the next are empty, so neither call has an effect for AIM.
void CAOLProtocol::rememberPassword(QString const&) { }

void CAOLProtocol::registerNewUser(QWidget*) { }

} // namespace NZylNetwork::NOscar
