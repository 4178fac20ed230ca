/*
 * Sets up the kernel that message tests run in, with contacts whose sending is scripted. The world
 * initialises its core, adds the fake smiles plug-in or loads the installed plug-ins, and then
 * makes the Zyl account, the group and the protocol account that new contacts are built on. A
 * message sent through a scripted contact is addressed, noted in the world's list of sends and
 * answered as the test chose. Held answers wait in a queue, oldest first.
 */
#include "message_world.h"

#include "message.h"
#include "pluginmanager.h"
#include "support/fakes/fake_application.h"
#include <zyl/paths/imagepathresolver.h>

#include <QUuid>

CScriptedContact::CScriptedContact(Ptr<NKernel::CAccount> const& a_account, Uin const& a_uin, QStringList* a_sends)
    : NKernel::CContact(a_account, a_uin)
    , m_sends(a_sends)
{
}

Ptr<defer::defer_base> CScriptedContact::sendMessage(Ptr<IMessage> const& a_message)
{
    Ptr<NKernel::CMessage> const message = check_cast<NKernel::CMessage>(a_message);
    message->setTo(_this_ptr<ITalker>(this));
    message->setFrom(account());
    // Noted before the answer is chosen, so failed and held sends are in the list too.
    m_sends->append(uin());
    Ptr<defer::defer_base> const answer = _new_ptr(new defer::defer_base);
    switch (m_answer) {
    case Succeed:
        answer->done();
        break;
    case Fail:
        answer->error();
        break;
    case Hold:
        m_held.push_back(answer);
        break;
    }
    return answer;
}

void CScriptedContact::setAnswer(EAnswer a_answer)
{
    m_answer = a_answer;
}

void CScriptedContact::setStatus(ContactStatus::EValue a_status)
{
    updateProtocolStatus(ContactStatus(a_status));
}

int CScriptedContact::heldCount() const
{
    return int(m_held.size());
}

void CScriptedContact::answerHeld(bool a_sent)
{
    // At least one answer must be held, since front() of an empty deque is undefined. The answer
    // leaves the queue before it completes, so a handler that counts or sends again sees the queue
    // without it.
    Ptr<defer::defer_base> const answer = m_held.front();
    m_held.pop_front();
    if (a_sent)
        answer->done();
    else
        answer->error();
}

Ptr<ITalker> CScriptedZylAccount::talker(Buddy const& a_talker, Buddy const&)
{
    // An unknown uin gives a null talker. The account part of the address is ignored, so equal
    // uins on two accounts resolve to the same entry.
    return talkers.value(a_talker.uin);
}

Ptr<IZylAccount> CScriptedAccountManager::activeZylAccount()
{
    return active;
}

// The base core gets a null application, which is why newPathManager() makes a fake one for the
// resolver.
CMessagesTestCore::CMessagesTestCore(QString const& a_installPrefix)
    : NKernel::CZylCore(Ptr<IZylApplication>())
    , m_installPrefix(a_installPrefix)
{
}

Ptr<IImagePathResolver const> CMessagesTestCore::newPathManager()
{
    if (m_installPrefix.isEmpty())
        return {};
    // The installed folders are named after the application.
    QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
    return _new_ptr<IImagePathResolver const>(
        new CImagePathResolver(_new_ptr<IZylApplication>(new CFakeApplication), m_installPrefix + "/bin"));
}

Ptr<NKernel::CPluginManager> CMessagesTestCore::newPluginManager()
{
    // The factory list is empty, so plug-ins come only from addPlugin() or from the installation
    // prefix.
    return _new_ptr(new NKernel::CPluginManager(_this_ptr<IZylCore>(this), BuiltinPluginFactories()));
}

Ptr<IAccountManager> CMessagesTestCore::accountManager()
{
    // Checked on each call, so a test can put a scripted manager in place after init(), and
    // setting it back to null restores the real one.
    return scriptedManager ? scriptedManager : NKernel::CZylCore::accountManager();
}

MessageWorld::MessageWorld(CFakeSmilesPlugin::ETable a_table, bool a_withSmiles)
{
    core->init();
    if (a_withSmiles) {
        smiles = _new_ptr(new CFakeSmilesPlugin(core->pluginManager(), a_table));
        core->pluginManager()->addPlugin(smiles);
    }
    addAccounts();
}

// Here smiles stays null, because the plug-ins come from the prefix.
MessageWorld::MessageWorld(QString const& a_installPrefix)
    : core(_new_ptr(new CMessagesTestCore(a_installPrefix)))
{
    core->init();
    core->pluginManager()->loadExternalPlugins();
    addAccounts();
}

// Both constructors call this after init(), as the factories are reached through the core's
// account manager. The Zyl account comes first because the group and the protocol account are made
// for it.
void MessageWorld::addAccounts()
{
    zylAccount = check_cast<NKernel::CZylAccount>(
        core->_accountManager()->_zylAccountFactory()->create(QStringLiteral("main")));
    NKernel::CZylContactGroupFactory& groups = *core->_accountManager()->_groupFactory();
    friends = groups._create(QStringLiteral("Friends"), zylAccount, QString());
    groups._attache(friends);
    account = _new_ptr(new NKernel::CAccount(core, zylAccount, AccountUin(QStringLiteral("1")),
        Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
}

// Releases in dependency order: what was made for the Zyl account, the account itself, the
// plug-in, and last the core they were built on. The posted deletions then run at once instead of
// waiting for an event loop.
MessageWorld::~MessageWorld()
{
    account = nullptr;
    friends = nullptr;
    zylAccount = nullptr;
    smiles = nullptr;
    core = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Ptr<NKernel::CZylContact> MessageWorld::newZylContact() const
{
    Ptr<NKernel::CZylContact> const zylContact = _new_ptr(new NKernel::CZylContact(zylAccount, QUuid::createUuid()));
    zylContact->init();
    // The Zyl account holds its Zyl contacts; a contact holds its own weakly.
    zylAccount->attachZylContact(zylContact);
    return zylContact;
}

Ptr<CScriptedContact> MessageWorld::newContact(QString const& a_uin, Ptr<NKernel::CZylContact> const& a_zylContact)
{
    // The contact keeps a bare pointer to this world's list, so it must not send once the world is
    // gone.
    Ptr<CScriptedContact> const contact = _new_ptr(new CScriptedContact(account, Uin(a_uin), &sends));
    contact->init();
    // A Zyl contact lets go of a protocol contact in no group.
    contact->addGroup(friends);
    a_zylContact->attachContact(contact);
    return contact;
}

Ptr<CScriptedContact> MessageWorld::newContact(QString const& a_uin)
{
    return newContact(a_uin, newZylContact());
}

NKernel::CMessagePool& MessageWorld::pool() const
{
    return *core->_messagePool();
}

NKernel::CMessageFactory& MessageWorld::factory() const
{
    return *core->_messagePool()->_messageFactory();
}
