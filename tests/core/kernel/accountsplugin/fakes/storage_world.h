#pragma once

#include "core/kernel/fakes/kernel_world.h"
#include "zylaccountcontroller.h"
#include "zylaccountserailizator.h"
#include <weftline/serialize/node.h>
#include <zyl/settings/secretcipher.h>

#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class IAccount;
class IContact;
class IZylContact;
class IZylContactGroup;

// What outlives one kernel world of a test, as the disk does between two
// runs: the secrets the store keeps, the program-wide "do save password",
// and the key of the cipher.
struct StorageDisk
{
    StorageDisk();

    // By the Zyl account's id and the secret's name.
    QMap<QPair<QString, QString>, QString> secrets;
    bool doSavePassword = true;
    std::shared_ptr<NSettings::CSecretCipher> cipher;
};

// The account controller's marks, as the test sets them.
class CFakeAccountController : public NAccountsPlugins::IZylAccountController
{
public:
    bool isNewAccount(Ptr<IAccount> const& a_account) const override;
    void setAccountAsNew(Ptr<IAccount> const& a_account) override;
    bool isLoadableAccount(AccountBuddy const& a_buddy) const override;
    QSet<AccountBuddy> const& removedAccounts() const override { return removed; }
    void addRemovedAccount(AccountBuddy const& a_buddy) override { removed.insert(a_buddy); }

    QSet<QString> newAccounts;
    QSet<AccountBuddy> loadable;
    QSet<AccountBuddy> removed;
};

// A real kernel under a temporary HOME with the fake protocol plug-in
// ("fake://", "fakemail://"), one Zyl account "main", and a settings plug-in
// and a secret store over the disk; with helpers that build a contact list.
class StorageWorld
{
public:
    explicit StorageWorld(StorageDisk& a_disk);
    ~StorageWorld();
    StorageWorld(StorageWorld const&) = delete;
    StorageWorld& operator=(StorageWorld const&) = delete;

    // A serializer of the Zyl account tied to the world's controller.
    std::unique_ptr<NAccountsPlugins::CZylAccountSerailizator> serializer(NSerialize::SerializeType a_type);

    // An attached account of "fake://" or "fakemail://", on the network
    // "fake".
    Ptr<IAccount> addAccount(QString const& a_protocol, QString const& a_uin);
    Ptr<IZylContactGroup> addGroup(QString const& a_caption);
    // A contact of the account bound to the Zyl contact (a new one when
    // null) and shown in the groups, before the account's list has come.
    Ptr<IContact> addContact(Ptr<IAccount> const& a_account, QString const& a_uin,
        QList<Ptr<IZylContactGroup>> const& a_groups, Ptr<IZylContact> a_zylContact = nullptr);
    // The account's connection reports its server list: the contacts, by
    // uin, each in the protocol group of the caption; then its end.
    void reportContactList(Ptr<IAccount> const& a_account, QList<QPair<QString, QString>> const& a_contacts = {});

    CTempHome home;
    Ptr<CWorldApplication> application;
    Ptr<CTestZylCore> core;
    Ptr<IZylAccount> zylAccount;
    CFakeAccountController controller;

private:
    StorageDisk& m_disk;
};

// The controller's text of a tree: the XML with the format marker, UTF-8,
// indented by one blank.
QByteArray contactListText(NSerialize::CNodePtr const& a_root);
// The tree of such a text, the marker taken out.
NSerialize::CNodePtr contactListTree(QByteArray const& a_text);
