#include "accountreaders.h"
#include "cardnodes.h"
#include "nodefunctions.h"
#include "storageerrors.h"
#include "tags.h"
#include "zylaccountcontroller.h"
#include "zylaccountserailizator.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <algorithm>

namespace NAccountsPlugins {

namespace {

std::wstring accountText(QString const& a_text)
{
    return a_text.toStdWString();
}

// The secret store among a_plugins when it keeps a secret named a_id for
// a_zylAccount; else null.
Ptr<ISecretPlugin> secretKeeping(
    Ptr<IPluginManager> const& a_plugins, Ptr<IZylAccount const> const& a_zylAccount, QString const& a_id)
{
    Ptr<ISecretPlugin> const secret = a_plugins ? a_plugins->secret() : nullptr;
    return secret && secret->hasSecret(a_zylAccount, a_id) ? secret : nullptr;
}

// A QSet has no dependable order, so the buddies are sorted: new delete marks are then appended in
// the same order for the same set.
QList<AccountBuddy> sortedBuddies(QSet<AccountBuddy> const& a_buddies)
{
    QList<AccountBuddy> buddies = a_buddies.values();
    std::sort(buddies.begin(), buddies.end());
    return buddies;
}

// Reduces a leftover node to a delete mark; true when anything changed.
bool makeDeleteMark(NSerialize::CNodePtr const& a_node)
{
    // The count is compared after the erase. A node with uin, network, protocol and caption
    // children goes from 4 to 2, which counts as a change even before the delete tag is added.
    int const before = a_node->size();
    a_node->erase(std::remove_if(a_node->begin(), a_node->end(),
                      [](NSerialize::CNodePtr const& a_child) {
                          QString const tag = a_child->tag();
                          return tag != NTags::uinTag && tag != NTags::networkTag && tag != NTags::deleteTag;
                      }),
        a_node->end());
    bool changed = a_node->size() != before;
    // A delete child with content is emptied, so a node reduced once is reported as unchanged the
    // next time.
    NSerialize::CNodePtr const mark = a_node->value(NTags::deleteTag);
    if (mark && !mark->isEmpty()) {
        mark->clear();
        changed = true;
    }
    // addTag() stands to the left of || so that it runs even when something changed already.
    return addTag(a_node, NTags::deleteTag) || changed;
}

} // namespace

bool CZylAccountSerailizator::saveAccounts(CNodePtr const& a_accounts)
{
    LOG_TRACE << L"Записать аккаунты";
    // Every account node starts out as a leftover; each live account takes its own out by id, and
    // what remains belongs to no live account.
    CItemIndex leftovers(a_accounts, NTags::accountTag);
    bool changed = false;
    for (auto const& [id, account] : sortedById(zylAccount()->accountsIterator())) {
        CNodePtr node = leftovers.extractById(id);
        if (!node) {
            node = addObjectNode(a_accounts, NTags::accountTag, id);
            changed = true;
        }
        // The call comes before || on purpose: the other way round, the first change would keep
        // all later accounts from being saved.
        changed = saveAccount(account, node) || changed;
    }
    // Must run before removeRest(): it takes the nodes of removed accounts out of the leftovers
    // and turns them into marks, where they would otherwise be dropped.
    if (isLocal())
        changed = saveDeleteMarks(a_accounts, leftovers) || changed;
    if (leftovers.hasRest()) {
        LOG_TRACE << L"Остались какие аккаунты - похоже они были удалены. Удалим их из сериализованного дерева";
    }
    return leftovers.removeRest() || changed;
}

// Leaves one mark for each removed account. With two removed accounts, one still having a node,
// that node is reduced and a mark is appended for the other; the next save finds both among the
// leftovers and reports no change.
bool CZylAccountSerailizator::saveDeleteMarks(CNodePtr const& a_accounts, CItemIndex& a_leftovers)
{
    if (!m_controller)
        return false;
    bool changed = false;
    for (AccountBuddy const& buddy : sortedBuddies(m_controller->removedAccounts())) {
        LOG_INFO << L"Записать аккант " << buddy << L" как удаленный";
        // A removed account is known only by uin and network, so the search goes by that pair and
        // not by id.
        CNodePtr const node = a_leftovers.extractFirst([&](CNodePtr const& a_node) {
            return childText(a_node, NTags::uinTag) == buddy.uin.text()
                && childText(a_node, NTags::networkTag) == buddy.net;
        });
        if (node) {
            changed = makeDeleteMark(node) || changed;
            continue;
        }
        CNodePtr const mark = a_accounts->append(NTags::accountTag, QString());
        mark->append(NTags::uinTag, buddy.uin.text());
        mark->append(NTags::networkTag, buddy.net);
        mark->append(NTags::deleteTag, QString());
        changed = true;
    }
    return changed;
}

// Changes go two ways: those in the return value, and those that concern the local file alone,
// which are passed to keepLocalOnlyChange() and left out of the result.
bool CZylAccountSerailizator::saveAccount(Ptr<IAccount> const& a_account, CNodePtr const& a_node)
{
    QString const id = a_account->id();
    LOG_TRACE << L"Сохранние аккаунта " << accountText(id);
    ZYL_ASSERT(m_isLoaded);
    bool changed = setTextToChild(a_node, NTags::uinTag, a_account->uin(), false);
    changed = setTextToChild(a_node, NTags::protocolTag, a_account->protoId().text(), false) || changed;
    changed = setTextToChild(a_node, NTags::networkTag, a_account->network().text(), false) || changed;
    if (isLocal()) {
        bool marked = false;
        if (m_controller && m_controller->isNewAccount(a_account)) {
            LOG_TRACE << L"Помечаем аккаунт " << accountText(id) << L" как новый";
            marked = addTag(a_node, NTags::newTag);
        } else {
            LOG_TRACE << L"Снимем пометку, что аккаунт " << accountText(id) << L"новый, если она есть";
            marked = removeTag(a_node, NTags::newTag);
        }
        if (a_account->isEnabled())
            marked = removeTag(a_node, NTags::disableTag) || marked;
        else
            marked = addTag(a_node, NTags::disableTag) || marked;
        keepLocalOnlyChange(marked);
    }
    // An account without settings to write loses the tag, so no empty settings node stays behind.
    if (a_account->settings(!isLocal()).isEmpty()) {
        changed = removeTag(a_node, NTags::settingsTag) || changed;
    } else {
        bool const made = addTag(a_node, NTags::settingsTag);
        SettingsChange const settings
            = saveSettings(a_account, a_node->value(NTags::settingsTag), isLocal(), *m_cipher);
        // A node made for local settings alone is the local file's own.
        changed = settings.held || changed;
        // With a first setting that is local, made is true and held false: the change is reported
        // as local only and the result stays as it was. With held true, the new node is already
        // counted in the result above.
        keepLocalOnlyChange(settings.localOnly || (made && !settings.held));
    }
    changed = saveVCardNode(a_account, a_node) || changed;
    changed = saveCaption(a_account, a_node) || changed;
    // The password goes to the secret plugin and not into the node, so it has no part in the
    // result.
    savePassword(a_account);
    return changed;
}

void CZylAccountSerailizator::loadAccounts(CNodePtr const& a_accounts)
{
    LOG_TRACE << L"Загрузка аккаунтов";
    ZYL_ASSERT(!m_isLoaded);
    if (!a_accounts || a_accounts->tag() != NTags::accountsTag) {
        LOG_WARN << L"Не найден тег аккаунтов";
        refuse("invlide accounts list");
    }
    for (CNodePtr const& child : NSerialize::CNode::Children(a_accounts->children()))
        runLogged([&] { loadAccount(child); }, kLoadErrorPrefix);
}

void CZylAccountSerailizator::loadAccount(CNodePtr const& a_node)
{
    ZYL_ASSERT(!m_isLoaded);
    if (!isAccountNode(a_node)) {
        LOG_WARN << L"Узел " << (a_node ? a_node->tag().toStdWString() : L"null") << L" не является узлом аккаунта";
        refuse("invalide account node");
    }
    AccountUin const uin(childText(a_node, NTags::uinTag));
    Protocol const protocol(load::protocol(a_node));
    Network const network(load::network(a_node));
    QString const id = nodeId(a_node);
    AccountBuddy const buddy { uin, network.text() };
    LOG_TRACE << L"Загрузка аккаунта: " << L"id: " << accountText(id) << L" " << buddy << L" " << protocol << L" "
              << network;
    // Checked before the completeness test below, because a mark carries just uin and network and
    // would be refused there for its missing protocol. Noting the buddy with the controller also
    // lets the next local save keep the mark.
    if (a_node->value(NTags::deleteTag)) {
        LOG_INFO << L"Получили аккаунт " << buddy << L", который удален. Игнорируем и отмечаем как удаленный";
        if (m_controller)
            m_controller->addRemovedAccount(buddy);
        return;
    }
    if (uin.isEmpty() || protocol.isEmpty() || id.isEmpty() || network.isEmpty()) {
        LOG_WARN << L"Недостаточно информации для чтения аккаунта: " << L"id: " << accountText(id) << L" " << uin
                 << L" " << protocol << L" " << network;
        refuse("invalide account");
    }
    // The service copy brings in only accounts the controller allows, and none without a
    // controller; the local list is not filtered.
    if (!isLocal() && !(m_controller && m_controller->isLoadableAccount(buddy))) {
        LOG_INFO << L"При загрузки с сервера аккаунт " << buddy << L" не должен загружатьс, потому что его нет";
        return;
    }
    Ptr<IAccountFactory> const factory = accountManager()->accountFactory();
    Ptr<IAccount> const account = factory->create(uin, protocol, network, zylAccount());
    // The factory may return an account that already belongs to the Zyl account; attaching is for
    // the others.
    if (!account->isInZylAccount())
        factory->attach(account, zylAccount());
    // Keyed by the id in the node, which accountById() falls back on when the Zyl account does not
    // know that id.
    m_accountsById.insert(id, account);
    loadPassword(account);
    if (isLocal()) {
        if (a_node->value(NTags::newTag) && m_controller)
            m_controller->setAccountAsNew(account);
        // Only the presence of the tag acts: without it the account keeps the state it has.
        if (a_node->value(NTags::disableTag))
            account->enable(false);
    }
    account->loadVCard(a_node->value(NTags::vCardTag));
    loadCaption(account, a_node);
    AccountSettings const settings = load::accountSettings(a_node, *m_cipher);
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        // A value the account already holds is not set again.
        if (account->setting(it.key()) != it.value().value)
            account->setSetting(it.key(), it.value().value, it.value().local);
    }
}

// The live accounts are asked first, then those remembered during the load. An unknown id gives
// null, while an empty one is refused as an error.
Ptr<IAccount> CZylAccountSerailizator::accountById(QString const& a_id) const
{
    if (a_id.isEmpty())
        refuse("empty account id");
    if (Ptr<IAccount> const account = zylAccount()->accountById(a_id))
        return account;
    return m_accountsById.value(a_id);
}

// Brings the stored password in line with the switch: on, the current password is stored; off, an
// entry kept earlier is cleared. Does nothing for the service copy or when either plugin is
// absent.
void CZylAccountSerailizator::savePassword(Ptr<IAccount> const& a_account)
{
    if (!isLocal())
        return;
    Ptr<IPluginManager> const plugins = core()->pluginManager();
    Ptr<ISettingsPlugin> const settings = plugins ? plugins->settings() : nullptr;
    Ptr<ISecretPlugin> const secret = plugins ? plugins->secret() : nullptr;
    if (!settings || !secret)
        return;
    QString const id = a_account->id();
    Ptr<IZylAccount const> const owner = a_account->zylAccount();
    if (!settings->sharedSetting(NSettings::NStartUp::doSavePassword, NSettings::NStartUp::groupName).toBool()) {
        // A password that is not to be remembered must not stay from an
        // earlier run either.
        if (secret->hasSecret(owner, id)) {
            LOG_TRACE << L"Удаление сохраненного пароля для аккаунта " << accountText(id);
            secret->setSecret(owner, id, QString());
        }
        return;
    }
    LOG_TRACE << L"Сохранение пароля для аккаунта " << accountText(id);
    secret->setSecret(owner, id, a_account->password());
}

// Applies the switch to all accounts without touching the tree, so it needs no save of the list.
void CZylAccountSerailizator::savePasswords()
{
    for (Ptr<IIterator<IAccount>> it = zylAccount()->accountsIterator(); it && it->isValid(); it->next())
        savePassword(it->value());
}

void CZylAccountSerailizator::forgetPassword(Ptr<IAccount> const& a_account)
{
    if (!isLocal())
        return;
    QString const id = a_account->id();
    Ptr<ISecretPlugin> const secret = secretKeeping(core()->pluginManager(), zylAccount(), id);
    if (!secret)
        return;
    LOG_TRACE << L"Удаление пароля удаленного аккаунта " << accountText(id);
    secret->setSecret(zylAccount(), id, QString());
}

void CZylAccountSerailizator::loadPassword(Ptr<IAccount> const& a_account)
{
    // The profile's secret file keeps the password whichever list brought
    // the account back (the service copy behind a damaged local list); one
    // the account holds already, as typed at the login, stays.
    if (!a_account->password().isEmpty())
        return;
    QString const id = a_account->id();
    Ptr<ISecretPlugin> const secret = secretKeeping(core()->pluginManager(), zylAccount(), id);
    if (!secret)
        return;
    QString const value = secret->getSecret(zylAccount(), id);
    LOG_TRACE << L"Пароль для аккаунта " << accountText(id);
    a_account->setPassword(value);
}

} // namespace NAccountsPlugins
