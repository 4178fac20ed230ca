#pragma once

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/messagefactory.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "fake_smiles_plugin.h"
#include "messagepool/messagepool.h"
#include "pluginmanager.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/defer/defer_base.h>
#include <zyl/application/iimagepathresolver.h>

#include <QStringList>

#include <deque>

// A protocol contact whose sending the test scripts: it makes itself the
// recipient and its account the sender, as a real contact does, and then
// answers at once with success or failure, or holds the answer.
class CScriptedContact : public NKernel::CContact
{
public:
    enum EAnswer
    {
        Succeed,
        Fail,
        Hold,
    };

    CScriptedContact(Ptr<NKernel::CAccount> const& a_account, Uin const& a_uin, QStringList* a_sends);

    Ptr<defer::defer_base> sendMessage(Ptr<IMessage> const& a_message) override;

    void setAnswer(EAnswer a_answer);
    void setStatus(ContactStatus::EValue a_status);
    int heldCount() const;
    // Completes the oldest held answer.
    void answerHeld(bool a_sent);

private:
    QStringList* m_sends;
    EAnswer m_answer = Succeed;
    std::deque<Ptr<defer::defer_base>> m_held;
};

// A Zyl account that resolves history addresses by uin from a table the test
// fills.
class CScriptedZylAccount : public NKernel::CZylAccount
{
public:
    using NKernel::CZylAccount::CZylAccount;

    Ptr<ITalker> talker(Buddy const& a_talker, Buddy const& a_account) override;

    QHash<QString, Ptr<ITalker>> talkers;
};

// An account manager whose active Zyl account the test names.
class CScriptedAccountManager : public NKernel::CAccountManager
{
public:
    using NKernel::CAccountManager::CAccountManager;

    Ptr<IZylAccount> activeZylAccount() override;

    Ptr<IZylAccount> active;
};

// A core with a plug-in manager that holds the fake smiles plug-in and no
// path resolver; its account manager may be replaced by a scripted one.
// Given an installation prefix, its path resolver names that installation's
// folders instead, so that the plug-ins installed there can be loaded.
class CMessagesTestCore : public NKernel::CZylCore
{
public:
    explicit CMessagesTestCore(QString const& a_installPrefix = QString());

    Ptr<NKernel::CPluginManager> newPluginManager() override;
    Ptr<IImagePathResolver const> newPathManager() override;
    Ptr<IAccountManager> accountManager() override;

    Ptr<IAccountManager> scriptedManager;

private:
    QString m_installPrefix;
};

// The kernel the messages live in: a core with its pool and the fake smiles
// plug-in, a Zyl account with the group "Friends" and one protocol account,
// and the contacts the test makes, in that group. Every send of a scripted contact is written to sends as its uin.
class MessageWorld
{
public:
    explicit MessageWorld(CFakeSmilesPlugin::ETable a_table = CFakeSmilesPlugin::Smiling, bool a_withSmiles = true);
    // A world whose plug-in manager loads the plug-ins installed under the
    // prefix, the real smiles plug-in among them, in place of the fake.
    explicit MessageWorld(QString const& a_installPrefix);
    MessageWorld(MessageWorld const&) = delete;
    MessageWorld& operator=(MessageWorld const&) = delete;
    ~MessageWorld();

    // A new Zyl contact, attached to the Zyl account.
    Ptr<NKernel::CZylContact> newZylContact() const;
    // A new scripted contact of the account, merged into the Zyl contact.
    Ptr<CScriptedContact> newContact(QString const& a_uin, Ptr<NKernel::CZylContact> const& a_zylContact);
    // A contact of its own new Zyl contact.
    Ptr<CScriptedContact> newContact(QString const& a_uin);

    NKernel::CMessagePool& pool() const;
    NKernel::CMessageFactory& factory() const;

    Ptr<CMessagesTestCore> core = _new_ptr(new CMessagesTestCore);
    Ptr<CFakeSmilesPlugin> smiles;
    Ptr<NKernel::CZylAccount> zylAccount;
    Ptr<NKernel::CZylContactGroup> friends;
    Ptr<NKernel::CAccount> account;
    QStringList sends;

private:
    void addAccounts();
};
