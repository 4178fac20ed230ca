/*
 * Reads and stores one named setting together with its version number. The get call yields a
 * version and a value, and the post call sends a version with the new value; the service refuses a
 * version that is not current, and otherwise its answer brings the new one. The catchFailed steps
 * turn one fault code each into a typed error and throw every other failure on.
 */
#include "commands/settingscmd.h"

#include "commands/faultcode.h"
#include "variantparser.h"

#include <weftline/sequence/logic_error.h>
#include <zyl/plugins/zylservererrors.h>

#include <QVariantMap>

namespace NZylServer::NSettings {

namespace {

int const kWrongVersion = 2001;
int const kNotFound = 2002;

QString const kName = QStringLiteral("name");
QString const kValue = QStringLiteral("value");
QString const kVersion = QStringLiteral("version");

int version(QVariant const& a_answer)
{
    return NParser::member<int, true>(kVersion, 0).from(a_answer);
}

} // namespace

namespace NGet {

QString const method = QStringLiteral("zyl.settings.get");

QVariant param(QString const& a_name)
{
    return QVariantMap { { kName, a_name } };
}

QPair<int, QString> parse(QVariant const& a_answer)
{
    return qMakePair(version(a_answer), NParser::member<QString, true>(kValue, QString()).from(a_answer));
}

// The result type only matches that of parse; both paths throw.
QPair<int, QString> catchFailed(sequence::exception const& a_error)
{
    if (faultCode(a_error) == kNotFound)
        throw_exception(new SettingNotFoundError);
    throw a_error;
}

} // namespace NGet

namespace NPost {

QString const method = QStringLiteral("zyl.settings.post");

QVariant param(QString const& a_name, int a_version, QVariant const& a_value)
{
    return QVariantMap { { kName, a_name }, { kValue, a_value }, { kVersion, a_version } };
}

int parse(QVariant const& a_answer)
{
    return version(a_answer);
}

int catchFailed(sequence::exception const& a_error)
{
    if (faultCode(a_error) == kWrongVersion)
        throw_exception(new WrongSettingVersionError);
    throw a_error;
}

} // namespace NPost

} // namespace NZylServer::NSettings
