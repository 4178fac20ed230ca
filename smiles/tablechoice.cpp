/*
 * Chooses the registered table for a talker, from the most particular source to the most general.
 * smileTableTypeFor() puts the talker, its merged contact and its account through
 * registeredChoice(), and falls back on the name of the account's network. Nothing is stored, so a
 * changed property counts from the next call.
 */
#include "smilesplugin.h"
#include <weftline/logger/log.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>

#include <QStringList>

#include <algorithm>

namespace NSmiles {

namespace {

// Above TRACE: only a logger set past its named levels writes these.
constexpr int kChoiceLevel = 8;

QString const kTableKey = QStringLiteral("smile table");
QString const kTableSet = QStringLiteral("smiles");

} // namespace

QString CSmilesPlugin::registeredChoice(ISmartObject const& a_object, wchar_t const* a_source) const
{
    QVariant const value = a_object.propertyValue(kTableKey, kTableSet);
    ZYL_LOG_AT(kChoiceLevel) << a_source << value.toString().toStdWString();
    QString const name = value.toString();
    // An unregistered name is treated like an unset one, so a choice whose table is gone lets the
    // next source decide instead of ending the search.
    return !name.isEmpty() && m_tables.contains(name) ? name : QString();
}

QString CSmilesPlugin::smileTableTypeFor(Ptr<ITalker> const& a_talker) const
{
    // QHash gives its keys in no fixed order; sorting keeps the log lines comparable.
    QStringList names = m_tables.keys();
    std::sort(names.begin(), names.end());
    ZYL_LOG_AT(kChoiceLevel) << L"select smile table for: "
                             << (a_talker ? a_talker->id().toStdWString() : std::wstring(L"null")) << L" from "
                             << names;
    if (!a_talker)
        return QString();
    QString name = registeredChoice(*a_talker, L"smile table from contact properites: ");
    if (!name.isEmpty())
        return name;

    // The talker may itself be an account. If it is a contact, the contact's own account replaces
    // this one below.
    Ptr<IAccount> account = dyn_cast<IAccount>(a_talker);
    if (Ptr<IContact> const contact = dyn_cast<IContact>(a_talker)) {
        if (Ptr<IZylContact> const zylContact = contact->zylContact()) {
            name = registeredChoice(*zylContact, L"smile table from zyl contact properites: ");
            if (!name.isEmpty())
                return name;
        }
        account = contact->account();
    }
    if (!account)
        return QString();
    name = registeredChoice(*account, L"smile table from account properites: ");
    if (!name.isEmpty())
        return name;

    QString const network = account->network().text();
    ZYL_LOG_AT(kChoiceLevel) << L"smile table from account network: " << network.toStdWString();
    // With a table "net" registered, an account on network "net" whose own choice is unset gets
    // "net"; an unregistered network gives the default table's empty name.
    return m_tables.contains(network) ? network : QString();
}

} // namespace NSmiles
