/*
 * Stacks the answers in layers that fakes can enter at the height they need. From CNullPerson one
 * branch leads through CNullTalker to protocol accounts and contacts, the other through
 * CNullZylTalker to the Zyl ones; groups start from the plain list item, and search results stand
 * apart. The account classes join a talker branch with CNullAccountBase, which brings no second
 * CSmartObjectEx. Interfaces are virtual bases, so a fake may name one again as a virtual base
 * without getting a second copy. As each method is marked override, a changed interface signature
 * stops the build here.
 */
#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/isearchresults.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>

// Persons, talkers, accounts, contacts and groups that answer nothing; test
// fakes derive from them and override what their test needs. Each layer
// answers the interface it adds, so that a fake of a contact, say, takes the
// talker's answers from CNullTalker.

// An entry of the contact list that answers nothing.
class CNullContactListItem : public CSmartObjectEx<ISmartObject>, public virtual IContactListItem
{
public:
    bool isInContactList() const override;
    bool isInZylAccount() const override;
    QString id() const override;
    QString caption() const override;
    // An override in a fake must keep this exact return type. C++ allows a narrower return type
    // only for raw pointers and references, so a Ptr to a more derived deferred class would not
    // compile.
    Ptr<defer::defer_base> setCaption(QString const&) override;
    Ptr<defer::defer_base> remove() override;
    // The pair differs in the constness of the core it returns. A fake that overrides just one of
    // them hides the other for calls made through the fake's own type, though calls through the
    // interface still find it. Override both or add a using-declaration; this goes for the other
    // overloaded pairs below too.
    Ptr<IZylCore> core() override;
    Ptr<IZylCore const> core() const override;
};

// A person with an empty card.
class CNullPerson : public CNullContactListItem, public virtual IMutablePerson
{
public:
    QString firstName() const override;
    QString secondName() const override;
    QString middleName() const override;
    QString nickName() const override;
    int sex() const override;
    // Not built from email(). A fake with one address overrides both, or code that reads the list
    // will see none.
    QString email() const override;
    QStringList emails() const override;
    PersonCardPair phoneNumber() const override;
    PersonCardPair address() const override;
    QString avatar() const override;
    // The icon and the two texts that follow are separate questions, not derived from the status.
    // A fake that has to look consistent overrides all four.
    ContactStatus status() const override;
    int statusIcon() const override;
    QString statusTextHeader() const override;
    QString statusText() const override;
    bool saveVCard(NSerialize::CNodePtr const&) const override;
    void loadVCard(NSerialize::CNodePtr const&) override;
    // Kept apart from caption() of the list item: overriding one does not change the other.
    QString pureCaption() const override;
    void setPureCaption(QString const&) override;
    // Independent of messageCount(), which CNullTalker adds: a fake that returns 2 there still
    // says here that nothing is new.
    bool hasNewMessages() const override;
    void beginSetInfo() override;
    Ptr<defer::defer_base> endSetInfo() override;
    Ptr<defer::defer_base> setFirstName(QString const&) override;
    Ptr<defer::defer_base> setSecondName(QString const&) override;
    Ptr<defer::defer_base> setMiddleName(QString const&) override;
    Ptr<defer::defer_base> setNickName(QString const&) override;
};

// A talker with no uin and no network.
class CNullTalker : public CNullPerson, public virtual ITalker
{
public:
    QString uin() const override;
    QString resourceName() const override;
    Protocol protoId() const override;
    Network network() const override;
    QString protocolName() const override;
    double activity() const override;
    int messageCount() const override;
    Buddy buddy() const override;
    // A second card beside the one of saveVCard(). Neither method calls the other, so a fake that
    // stores a talker in full overrides both.
    bool savePCard(NSerialize::CNodePtr const&) const override;
    void loadPCard(NSerialize::CNodePtr const&) override;
};

// The shared account questions, answered as for a switched-off account.
class CNullAccountBase : public virtual IAccountBase
{
public:
    // Not tied to isEnabled(), so a fake can pose as an account that is switched on but offline by
    // overriding isEnabled() alone.
    bool IsConnected() const override;
    void enable(bool) override;
    bool isEnabled() const override;
    // Takes the picture as bytes, whereas avatar() returns a string and the setAvatar() of
    // CNullZylContact takes one. An override cannot simply hand its argument on to avatar().
    Ptr<defer::defer_base> setAvatar(QByteArray const&) override;
};

// A protocol account with no contacts, protocol or settings.
class CNullAccount : public CNullTalker, public CNullAccountBase, public virtual IAccount
{
public:
    // The list, the hash and the single lookup are three separate reads. A fake that holds
    // settings should answer them from one store so that they agree.
    QList<QString> settings(bool) const override;
    AccountSettings settingsHash() const override;
    QVariant setting(QString const&) const override;
    void setSetting(QString const&, QVariant const&, bool) override;
    void setSettingsHash(AccountSettings const&) override;
    Ptr<IIterator<IContact>> contactsIterator() override;
    Ptr<IConstIterator<IContact>> contactsIterator() const override;
    // A raw pointer, unlike the Ptr results around it, so it does not keep the protocol alive. A
    // fake that returns one must make sure the protocol outlives its use.
    IProtocol* protocol() override;
    Ptr<IZylAccount> zylAccount() override;
    Ptr<IZylAccount const> zylAccount() const override;
    // Stays false, so code that holds work back until the list is loaded does not go on unless a
    // fake overrides this.
    bool isContactListLoaded() const override;
    QString password() const override;
    void setPassword(QString const&) override;
    Ptr<defer::defer_base> setStatus(ContactStatus const&) override;
    Ptr<defer::defer_base> tryStatus(ContactStatus const&) override;
    Ptr<defer::defer_base> syncStatus() override;
    AccountBuddy abuddy() const override;
    AccountTalker atalker() const override;
    void sendZylServerAuthorizeRequest(Uin const&) override;
};

// A protocol contact of no account, in no group.
class CNullContact : public CNullTalker, public virtual IContact
{
public:
    bool isInProtocolContactList() const override;
    Ptr<defer::defer_base> addToGroup(Ptr<IZylContactGroup> const&) override;
    Ptr<defer::defer_base> removeFromGroup(Ptr<IZylContactGroup> const&) override;
    Ptr<defer::defer_base> move(Ptr<IZylContactGroup> const&, Ptr<IZylContactGroup> const&) override;
    bool isTemplate() const override;
    Ptr<defer::defer_base> sendAuthorizationRequest(QString const&) override;
    // Not const, so it cannot be asked through a pointer to a const contact; isTyping() is the
    // same.
    bool isAuthorized() override;
    // Both overloads return a pointer to a non-const account, so even a const contact gives
    // writable access to it. The const zylAccount() of CNullAccount differs: it returns a pointer
    // to const.
    Ptr<IAccount> account() override;
    Ptr<IAccount> account() const override;
    Ptr<IZylContact> zylContact() override;
    Ptr<IZylContact> zylContact() const override;
    Ptr<IIterator<IZylContactGroup>> groups() override;
    Ptr<IConstIterator<IZylContactGroup>> groups() const override;
    Ptr<defer::defer_base> detach() override;
    QIcon* protocolIcon() override;
    void setPreloadGroup(QList<Ptr<IZylContactGroup>> const&) override;
    void autorize(bool) override;
    Ptr<defer::defer_base> sendMessage(Ptr<IMessage> const&) override;
    void requestInfo() override;
    void allMessagesReaded() override;
    bool isTyping() override;
    bool sendFiles(QStringList const&) override;
};

// A person over no talkers.
class CNullZylTalker : public CNullPerson, public virtual IZylTalker
{
public:
    Ptr<IIterator<ITalker>> talkersIterator() override;
    Ptr<IConstIterator<ITalker>> talkersIterator() const override;
    Ptr<ITalker const> defaultChild(bool) const override;
    Ptr<ITalker> defaultChild(bool) override;
};

// A Zyl contact of no account, with no contacts or groups.
class CNullZylContact : public CNullZylTalker, public virtual IZylContact
{
public:
    Ptr<IZylAccount> zylAccount() override;
    Ptr<IIterator<IZylContactGroup>> groups() override;
    Ptr<IConstIterator<IZylContactGroup>> groups() const override;
    Ptr<defer::defer_base> addToGroup(Ptr<IZylContactGroup> const&) override;
    Ptr<defer::defer_base> removeFromGroup(Ptr<IZylContactGroup> const&) override;
    Ptr<defer::defer_base> move(Ptr<IZylContactGroup> const&, Ptr<IZylContactGroup> const&) override;
    Ptr<defer::defer_base> merge(Ptr<IZylContact> const&, Ptr<IZylContactGroup> const&) override;
    int fileTransferRequest(int) override;
    void replyFileTransferRequest(int, int) override;
    Ptr<IIterator<IContact>> contactsIterator() override;
    Ptr<IConstIterator<IContact>> contactsIterator() const override;
    Ptr<IConversation> defaultConversation() override;
    void setDefaultConversation(Ptr<IConversation> const&) override;
    // Returns nothing, while the method of the same name in CNullContact returns a deferred. Code
    // that waits for the outcome can do so only on the protocol contact.
    void sendAuthorizationRequest(QString const&) override;
    bool isAuthorized() override;
    void requestXStatus() const override;
    void setTypeNotification(bool) override;
    void allMessagesReaded() override;
    bool isTyping() override;
    void setAvatar(QString const&) override;
};

// A Zyl account with no accounts, contacts or groups.
class CNullZylAccount : public CNullZylTalker, public CNullAccountBase, public virtual IZylAccount
{
public:
    Ptr<IAccountManager> accountManager() override;
    Ptr<IZylContactGroup> group(QString const&) override;
    Ptr<IZylContactGroup> group(QString const&) const override;
    Ptr<IZylContactGroup> nullGroup() override;
    Ptr<IZylContactGroup> nullGroup() const override;
    Ptr<IZylContactGroup> incomGroup() override;
    Ptr<IZylContactGroup> incomGroup() const override;
    Ptr<IZylContactGroup> defaultGroup() override;
    Ptr<IZylContactGroup> defaultGroup() const override;
    Ptr<IIterator<IZylContactGroup>> groupsIterator(bool) override;
    Ptr<IConstIterator<IZylContactGroup>> groupsIterator(bool) const override;
    Ptr<IAccount> account(AccountBuddy const&) override;
    Ptr<IAccount> account(AccountBuddy const&) const override;
    Ptr<IIterator<IAccount>> accountsIterator() override;
    Ptr<IConstIterator<IAccount>> accountsIterator() const override;
    Ptr<IIterator<IZylContact>> zylContacts() override;
    Ptr<IConstIterator<IZylContact>> zylContacts() const override;
    // The two forms take a plain string or a hash of named values. If a fake overrides only the
    // hash form, search(text) through the fake's own type does not compile.
    Ptr<ISearchResults> search(QString const&) override;
    Ptr<ISearchResults> search(QHash<QString, QVariant> const&) override;
    Ptr<IZylContactGroup> createNewGroup(QString const&) override;
    // Has no deferred to wait on, unlike setStatus() of CNullAccount.
    void setStatus(ContactStatus const&) override;
    void setXStatus(int, QString const&, QString const&) override;
    // Separate from status(), which comes from CNullPerson; likewise the target XStatus methods
    // are separate from the plain ones below. A fake can thus show an account still on its way to
    // the status it was asked for.
    ContactStatus targetStatus() const override;
    int targetXStatusIcon() const override;
    QString targetXStatusText() const override;
    QString targetXStatusHeader() const override;
    // Shares its name with QObject::connect. In a fake that also derives from QObject and does not
    // declare connect itself, an unqualified call is ambiguous, so write QObject::connect in full.
    Ptr<defer::defer_base> connect() override;
    Ptr<defer::defer_base> disconnect() override;
    int xStatusIcon() const override;
    QString xStatusText() const override;
    QString xStatusHeader() const override;
    QString storagePath() const override;
    Ptr<ITalker> talker(Buddy const&, Buddy const&) override;
    QString profile() const override;
    void setProfile(QString const&) override;
    Ptr<IAccount> accountById(QString const&) override;
    Ptr<IZylContactGroup> groupById(QString const&) override;
    Ptr<IZylContact> zylContactById(QString const&) override;
    Ptr<IContact> contactById(QString const&) override;
    void finishSlicedWork() override;
    ListChange listChange() const override;
};

// An empty group of no Zyl account.
class CNullZylContactGroup : public CNullContactListItem, public virtual IZylContactGroup
{
public:
    Ptr<IIterator<IZylContact>> zylContactsIterator() override;
    Ptr<IConstIterator<IZylContact>> zylContactsIterator() const override;
    Ptr<IZylAccount> zylAccount() override;
    Ptr<IZylAccount> zylAccount() const override;
    int zylContactsCount() const override;
    int onlineZylContactsCount() const override;
    bool isTemporary() override;
    bool isIncoming() override;
    bool isDefault() override;
    bool isIgnored() override;
    bool isUserGroup() const override;
    // Each entry pairs an account with an id, so one group can carry ids from several accounts.
    QList<QPair<Ptr<IAccount>, QVariant>> serverGroupIds() const override;
    void addFormerServerGroupId(Ptr<IAccount> const& a_account, QVariant const& a_id) override;
};

// A search that found nothing.
class CNullSearchResults : public CSmartObjectEx<ISmartObject>, public virtual ISearchResults
{
public:
    Ptr<IZylAccount> zylAccount() override;
    Ptr<IIterator<IContact>> contacts() override;
    Ptr<defer::defer_base> result() const override;
    int count() override;
};
