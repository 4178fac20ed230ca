/*
 * Builds a real kernel whose settings and secret plug-ins read and write a StorageDisk, so that
 * one world can be dropped and the next one find what the first left. StorageWorld resets the
 * shared script, makes the core with the replaced factories, loads the plug-ins and only then
 * creates the Zyl account. The add helpers fill its contact list, serializer() ties a serializer
 * to it and to the disk's cipher, and the two text functions turn its tree into marked XML and
 * back. The disk is held by reference throughout and has to outlive each world.
 */
#include "storage_world.h"

#include "core/kernel/fakes/builtin_factories.h"
#include "core/kernel/fakes/fake_settings_plugin.h"
#include "formatmarker.h"
#include "support/fakes/memory_keystore.h"
#include <weftline/serialize/xml.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/icontactfactory.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactfactory.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/kernel/izylcontactgroupfactory.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QDomDocument>

namespace {

// The secret store over the disk's secrets.
class CDiskSecretPlugin : public TScriptedPlugin<ISecretPlugin>
{
public:
    // Keeps a reference and no copy: a secret set in one world is there for the next world over
    // the same disk.
    CDiskSecretPlugin(Ptr<IPluginManager> const& a_manager, PluginScript const& a_script, StorageDisk& a_disk)
        : TScriptedPlugin<ISecretPlugin>(a_manager, a_script)
        , m_disk(a_disk)
    {
    }
    bool hasSecret(Ptr<IZylAccount const> const& a_account, QString const& a_name) const override
    {
        return m_disk.secrets.contains(qMakePair(a_account->id(), a_name));
    }
    QString getSecret(Ptr<IZylAccount const> const& a_account, QString const& a_name) const override
    {
        // A secret that is not there gives an empty string; hasSecret() tells whether an entry
        // exists.
        return m_disk.secrets.value(qMakePair(a_account->id(), a_name));
    }
    void setSecret(Ptr<IZylAccount const> const& a_account, QString const& a_name, QString const& a_value) override
    {
        // An empty value deletes the entry, so after setSecret(account, name, "") hasSecret() is
        // false and no empty secret is ever stored here.
        if (a_value.isEmpty())
            m_disk.secrets.remove(qMakePair(a_account->id(), a_name));
        else
            m_disk.secrets.insert(qMakePair(a_account->id(), a_name), a_value);
    }

private:
    StorageDisk& m_disk;
};

// Answers "do save password" from the disk.
class CDiskSettingsPlugin : public CFakeSettingsPlugin
{
public:
    CDiskSettingsPlugin(Ptr<IPluginManager> const& a_manager, PluginScript const& a_script, StorageDisk& a_disk)
        : CFakeSettingsPlugin(a_manager, a_script)
        , m_disk(a_disk)
    {
    }
    QVariant sharedSetting(QString const& a_key, QString const& a_group) const override
    {
        // Both key and group have to match. Any other setting answers an invalid QVariant, without
        // asking the base class. The flag is read at each call, so a test may flip it while the
        // world runs.
        if (a_key == NSettings::NStartUp::doSavePassword && a_group == NSettings::NStartUp::groupName)
            return m_disk.doSavePassword;
        return QVariant();
    }

private:
    StorageDisk& m_disk;
};

// Starts from the built-in factories and replaces two of them. The lambdas run later, when the
// core makes its plug-ins: they hold the disk by reference and read the script in builtinWorld()
// at that moment.
BuiltinPluginFactories storageFactories(StorageDisk& a_disk)
{
    BuiltinPluginFactories factories = builtinFactories();
    factories[NPluginNames::settings] = [&a_disk](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
        return _new_ptr<ISettingsPlugin>(
            new CDiskSettingsPlugin(a_core->pluginManager(), builtinWorld().settings, a_disk));
    };
    factories[NPluginNames::secret] = [&a_disk](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
        return _new_ptr<ISecretPlugin>(new CDiskSecretPlugin(a_core->pluginManager(), builtinWorld().secret, a_disk));
    };
    return factories;
}

std::shared_ptr<NSettings::CSecretCipher> storageCipher()
{
    auto keyStore = std::make_unique<CMemoryKeyStore>();
    // A fixed key of the full size, so that each StorageDisk has the same one and a text
    // enciphered under one disk can be read under another. It is set before the store is moved
    // away.
    keyStore->key = QByteArray(NSettings::kSecretKeySize, '\x5a');
    std::vector<std::unique_ptr<NSettings::ISecretKeyStore>> stores;
    stores.push_back(std::move(keyStore));
    return std::make_shared<NSettings::CSecretCipher>(std::move(stores));
}

} // namespace

// The cipher is made once per disk and shared, so serializers of successive worlds work with the
// same key.
StorageDisk::StorageDisk()
    : cipher(storageCipher())
{
}

bool CFakeAccountController::isNewAccount(Ptr<IAccount> const& a_account) const
{
    // Marks go by the account's id, so they hold for another object with the same id too.
    return newAccounts.contains(a_account->id());
}

void CFakeAccountController::setAccountAsNew(Ptr<IAccount> const& a_account)
{
    newAccounts.insert(a_account->id());
}

bool CFakeAccountController::isLoadableAccount(AccountBuddy const& a_buddy) const
{
    // The set starts empty: until a test fills it, no account counts as loadable.
    return loadable.contains(a_buddy);
}

// The members are built first, home before the application and the core, so the temporary HOME is
// in place before the kernel starts.
StorageWorld::StorageWorld(StorageDisk& a_disk)
    : application(_new_ptr(new CWorldApplication))
    , m_disk(a_disk)
{
    QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
    // The script is shared by all worlds. It is reset before the core is made, or settings of an
    // earlier test would reach this world's plug-ins.
    builtinWorld() = BuiltinWorld();
    core = _new_ptr(new CTestZylCore(application, storageFactories(a_disk)));
    application->core = core;
    core->init();
    NKernel::CPluginManager& plugins = *check_cast<NKernel::CPluginManager>(core->pluginManager());
    plugins.loadPlugins();
    plugins.loadExternalPlugins();
    zylAccount = core->accountManager()->zylAccountFactory()->create(QStringLiteral("main"));
}

// Lets go from the inside out: the account, then the application's pointer to the core, then the
// core itself.
StorageWorld::~StorageWorld()
{
    zylAccount = nullptr;
    application->core = nullptr;
    core = nullptr;
    // Objects given to deleteLater() would otherwise wait for an event loop. They are deleted
    // here, while the home and the controller still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<NAccountsPlugins::CZylAccountSerailizator> StorageWorld::serializer(NSerialize::SerializeType a_type)
{
    auto made = std::make_unique<NAccountsPlugins::CZylAccountSerailizator>(zylAccount, a_type, m_disk.cipher);
    // The serializer gets the address of this world's controller, so it has to be destroyed before
    // the world.
    made->init(&controller);
    return made;
}

Ptr<IAccount> StorageWorld::addAccount(QString const& a_protocol, QString const& a_uin)
{
    // Both protocols belong to the plug-in of the network "fake".
    Ptr<IAccountFactory> const factory = core->accountManager()->accountFactory();
    Ptr<IAccount> const account
        = factory->create(AccountUin(a_uin), Protocol(a_protocol), Network(QStringLiteral("fake")), zylAccount);
    factory->attach(account, zylAccount);
    return account;
}

Ptr<IZylContactGroup> StorageWorld::addGroup(QString const& a_caption)
{
    Ptr<IZylContactGroupFactory> const factory = core->accountManager()->groupFactory();
    Ptr<IZylContactGroup> const group = factory->create(a_caption, zylAccount, QString());
    factory->attache(group);
    return group;
}

Ptr<IContact> StorageWorld::addContact(Ptr<IAccount> const& a_account, QString const& a_uin,
    QList<Ptr<IZylContactGroup>> const& a_groups, Ptr<IZylContact> a_zylContact)
{
    Ptr<IAccountManager> const manager = core->accountManager();
    // Without a Zyl contact a new one is made with a null QUuid. Passing the same one twice joins
    // two contacts under it.
    if (!a_zylContact)
        a_zylContact = manager->zylContactFactory()->create(zylAccount, QUuid());
    Ptr<IContact> const contact = manager->contactFactory()->create(a_uin, a_account);
    // Set before the contact is attached, so that the groups are known when it enters the list.
    contact->setPreloadGroup(a_groups);
    manager->contactFactory()->attache(contact, a_zylContact);
    // A Zyl contact shared by several contacts is attached by the first call only; later calls
    // find it in the list.
    if (!a_zylContact->isInContactList())
        manager->zylContactFactory()->attache(a_zylContact);
    return contact;
}

void StorageWorld::reportContactList(Ptr<IAccount> const& a_account, QList<QPair<QString, QString>> const& a_contacts)
{
    // The reference cast throws std::bad_cast if the account lacks the internal interface, so a
    // wrong account fails at once.
    IAccountInternal& connection = dynamic_cast<IAccountInternal&>(*a_account);
    QStringList groups;
    for (auto const& contact : a_contacts) {
        // A group is reported once, at its first contact and ahead of it. Its id is its place
        // counted from 1: for captions A, B, A the groups are 1 and 2, and the third contact goes
        // into 1.
        if (!groups.contains(contact.second)) {
            groups << contact.second;
            connection.onGroupAdded(groups.size(), { { PROPERTIES::Caption, contact.second } }, 0);
        }
        connection.onContactAdded(contact.first, groups.indexOf(contact.second) + 1, {}, 0);
    }
    // Sent for an empty list as well, which then reports a server list without contacts.
    connection.onContactListLoaded();
}

QByteArray contactListText(NSerialize::CNodePtr const& a_root)
{
    // The marker is added to the XML document and not to the tree, so the caller's tree can be
    // saved or compared again.
    QDomDocument document = NSerialize::toXml(a_root);
    NAccountsPlugins::addFormatTag(document);
    return document.toByteArray(1);
}

NSerialize::CNodePtr contactListTree(QByteArray const& a_text)
{
    QDomDocument document;
    document.setContent(a_text);
    // Taken out before the conversion, so the tree has no marker node and compares with one that
    // never was text.
    NAccountsPlugins::removeFormatTag(document);
    return NSerialize::fromXml(document);
}
