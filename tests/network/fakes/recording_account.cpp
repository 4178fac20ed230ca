/*
 * Stands in for the account when a connection is tested. A report from the connection goes through
 * record(), which appends it to calls and then runs afterCall, so a test can react in the middle
 * of a sequence. Reads come from public tables that the test fills beforehand and leave no entry
 * in calls. Afterwards the test compares texts(), or uses take() to check one phase at a time.
 */
#include "recording_account.h"

#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <algorithm>

namespace {

// Turns one argument into stable text, calling itself for the values inside a hash. A type that
// toString() cannot convert, such as a QVariantMap, comes out as an empty string.
QString shown(QVariant const& a_value)
{
    // Tested before the general case, because toString() would decode the bytes as text. The bytes
    // 01 ff give "0x01ff", and an empty array gives "0x".
    if (a_value.userType() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(a_value.toByteArray().toHex());
    if (a_value.userType() == QMetaType::QVariantHash) {
        QHash<QString, QVariant> const hash = a_value.toHash();
        QStringList keys = hash.keys();
        // QHash keeps no fixed order, and it may differ between runs, so without the sort the same
        // call could give different texts.
        std::sort(keys.begin(), keys.end());
        QStringList entries;
        for (QString const& key : keys)
            entries << key + QStringLiteral(": ") + shown(hash.value(key));
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // Numbers come out in decimal and bools as "true" or "false". An invalid variant gives nothing
    // between its commas, as in "onContactRemoved(5, , 1)" for a null group.
    return a_value.toString();
}

} // namespace

QString AccountCall::text() const
{
    QStringList shownArguments;
    for (QVariant const& argument : arguments)
        shownArguments << shown(argument);
    return name + QLatin1Char('(') + shownArguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The flag is ignored, so local settings are listed too. The keys are sorted because the hash has
// no order a test could rely on.
QList<QString> CAccountRecorder::settings(bool) const
{
    QList<QString> keys = settingValues.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

AccountSettings CAccountRecorder::settingsHash() const
{
    AccountSettings result;
    // The table holds bare values, without the local flag passed to setSetting(), so each entry
    // gets false here whatever was set.
    for (auto entry = settingValues.begin(); entry != settingValues.end(); ++entry)
        result.insert(entry.key(), Setting { entry.value(), false });
    return result;
}

// An unknown key gives an invalid QVariant, the same answer as for a key stored with an invalid
// value.
QVariant CAccountRecorder::setting(QString const& a_key) const
{
    return settingValues.value(a_key);
}

void CAccountRecorder::setSetting(QString const& a_key, QVariant const& a_value, bool)
{
    settingValues.insert(a_key, a_value);
}

// Replaces the whole table: a key missing from the argument is gone afterwards. Only the value of
// each Setting is kept.
void CAccountRecorder::setSettingsHash(AccountSettings const& a_settings)
{
    settingValues.clear();
    for (auto entry = a_settings.begin(); entry != a_settings.end(); ++entry)
        settingValues.insert(entry.key(), entry.value().value);
}

// The state and status are read at the moment of the report, so they must already be in place when
// it is made. While connection is still null the call is recorded without arguments, as
// "onStateChanged()".
void CAccountRecorder::onStateChanged()
{
    record(QStringLiteral("onStateChanged"),
        connection ? QVariantList { int(connection->state()), connection->status().value() } : QVariantList {});
}

// The cookie is recorded even without a connection, so the number of arguments tells the two cases
// apart: "onStatusChanged(7)" has no status.
void CAccountRecorder::onStatusChanged(quint64 a_cookie)
{
    record(QStringLiteral("onStatusChanged"),
        connection ? QVariantList { a_cookie, connection->status().value() } : QVariantList { a_cookie });
}

void CAccountRecorder::onContactListLoaded()
{
    record(QStringLiteral("onContactListLoaded"), {});
}

// Records the status passed in. The connection is not asked, so this works while connection is
// null.
void CAccountRecorder::onContactStatusChanged(QString const& a_uin, ContactStatus a_status)
{
    record(QStringLiteral("onContactStatusChanged"), { a_uin, a_status.value() });
}

void CAccountRecorder::onGroupAdded(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    record(QStringLiteral("onGroupAdded"), { a_gid, a_props, a_cookie });
}

void CAccountRecorder::onGroupUpdated(QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    record(QStringLiteral("onGroupUpdated"), { a_gid, a_props, a_cookie });
}

void CAccountRecorder::onGroupRemoved(QVariant const& a_gid, quint64 a_cookie)
{
    record(QStringLiteral("onGroupRemoved"), { a_gid, a_cookie });
}

void CAccountRecorder::onContactAdded(
    QString const& a_uin, QVariant const& a_gid, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    record(QStringLiteral("onContactAdded"), { a_uin, a_gid, a_props, a_cookie });
}

void CAccountRecorder::onContactUpdated(QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    record(QStringLiteral("onContactUpdated"), { a_uin, a_props, a_cookie });
}

// The old group comes before the new one here, while createMoveContactRequest() of the scripted
// connection takes the new one first.
void CAccountRecorder::onContactMoved(
    QString const& a_uin, QVariant const& a_fromGid, QVariant const& a_toGid, quint64 a_cookie)
{
    record(QStringLiteral("onContactMoved"), { a_uin, a_fromGid, a_toGid, a_cookie });
}

void CAccountRecorder::onContactRemoved(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie)
{
    record(QStringLiteral("onContactRemoved"), { a_uin, a_gid, a_cookie });
}

// An unknown uin gives an empty hash, and value() adds no entry to the table.
QHash<QString, QVariant> CAccountRecorder::contactInfo(QString const& a_uin)
{
    return contacts.value(a_uin);
}

QString CAccountRecorder::uin() const
{
    return accountUin;
}

QString CAccountRecorder::password() const
{
    return accountPassword;
}

int CAccountRecorder::xStatusIcon() const
{
    return extendedIcon;
}

QString CAccountRecorder::xStatusText() const
{
    return extendedText;
}

QString CAccountRecorder::xStatusHeader() const
{
    return extendedHeader;
}

void CAccountRecorder::onMessageSended(quint64 a_cookie)
{
    record(QStringLiteral("onMessageSended"), { a_cookie });
}

void CAccountRecorder::onMessageReceived(QString const& a_uin, QHash<QString, QVariant> const& a_record)
{
    record(QStringLiteral("onMessageReceived"), { a_uin, a_record });
}

void CAccountRecorder::onRequest(IConnectionRequest* a_request)
{
    // Stored before the call is recorded, so that afterCall already finds the request as the last
    // of requests. The pointer must not be null, since its type is read next. The list does not
    // own it: nothing here deletes it, and take() leaves it in the list.
    requests << a_request;
    record(QStringLiteral("onRequest"), { int(a_request->type()) });
}

// Recorded like a report, unlike setSetting(): no table keeps the name.
void CAccountRecorder::setResourceName(QString const& a_name)
{
    record(QStringLiteral("setResourceName"), { a_name });
}

void CAccountRecorder::onWriteNotify(QString const& a_uin, bool a_typing)
{
    record(QStringLiteral("onWriteNotify"), { a_uin, a_typing });
}

void CAccountRecorder::onContactFound(QString const& a_uin, QHash<QString, QVariant> const& a_props)
{
    record(QStringLiteral("onContactFound"), { a_uin, a_props });
}

void CAccountRecorder::onSearchEnded(quint64 a_cookie, int a_count)
{
    record(QStringLiteral("onSearchEnded"), { a_cookie, a_count });
}

void CAccountRecorder::onSuccess(quint64 a_cookie)
{
    record(QStringLiteral("onSuccess"), { a_cookie });
}

void CAccountRecorder::onError(quint64 a_cookie, NZylNetwork::NErrors::ProtocolErrors a_code)
{
    record(QStringLiteral("onError"), { a_cookie, int(a_code) });
}

// Leaves calls as they are, so asking again gives the same texts plus whatever came since.
QStringList CAccountRecorder::texts() const
{
    QStringList result;
    for (AccountCall const& call : calls)
        result << call.text();
    return result;
}

QList<AccountCall> CAccountRecorder::take()
{
    // The copy is made before the clear, so the caller keeps the calls while the next phase starts
    // from an empty list.
    QList<AccountCall> const taken = calls;
    calls.clear();
    return taken;
}

void CAccountRecorder::record(QString const& a_name, QVariantList const& a_arguments)
{
    calls << AccountCall { a_name, a_arguments };
    // Runs after the append, so the hook sees its own call in texts(). A report made from inside
    // the hook lands after this one and runs the hook again, so the hook must stop itself. An
    // empty std::function would throw when called, hence the test.
    if (afterCall)
        afterCall(calls.last());
}
