/*
 * Declares one base per kernel interface, each joining a smart-object base to an interface named
 * as a virtual base. The classes do not refer to one another: the core does not hand out the
 * account manager or the message pool below it, so a test that needs them linked overrides the
 * core's getters. They declare no fields, so anything to be remembered belongs in the derived
 * fake.
 */
#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>

// Kernel services that answer nothing; test fakes derive from them and
// override what their test needs.
class CNullZylCore : public CSmartObjectEx<ISmartObject>, public virtual IZylCore
{
public:
    // The default argument makes this the default constructor too, so a derived fake may leave it
    // out and get no parent. Being explicit, it keeps a Ptr from turning into a core unasked.
    explicit CNullZylCore(Ptr<ISmartObject> const& a_parent = Ptr<ISmartObject>());

    Ptr<IAccountManager> accountManager() override;
    Ptr<IPluginManager> pluginManager() override;
    Ptr<IMessagePool> messagePool() override;
    Ptr<IImageRepository> imageRepository() override;
    void closeQuery(bool) override;
    void close(bool) override;
    QString zylStoragePath() const override;
    Ptr<IZylApplication> application() override;
    Ptr<IImagePathResolver const> imagePathResolver() const override;
    void loadStaticPlugins() override;
};

// Lookup, the active account and the factories are separate virtuals. A fake with one account
// overrides findZylAccountById(), activeZylAccount() and both zylAccounts() forms if its test
// reaches the account by each route.
class CNullAccountManager : public CSmartObjectEx<ISmartObject>, public virtual IAccountManager
{
public:
    Ptr<IIterator<IZylAccount>> zylAccounts() override;
    Ptr<IConstIterator<IZylAccount>> zylAccounts() const override;
    Ptr<IZylAccount> findZylAccountById(QString const&) override;
    Ptr<IZylAccount> activeZylAccount() override;
    bool setActiveZylAccount(Ptr<IZylAccount> const&) override;
    bool unsetActiveZylAccount() override;
    Ptr<IZylCore> core() override;
    Ptr<IZylAccountFactory> zylAccountFactory() override;
    Ptr<IAccountFactory> accountFactory() override;
    Ptr<IZylContactFactory> zylContactFactory() override;
    Ptr<IZylContactGroupFactory> groupFactory() override;
    Ptr<IContactFactory> contactFactory() override;
};

// Accepts reports, talkers and filters without keeping them; a fake that checks what was sent
// overrides onSent() or onSentFailed() and records the message itself.
class CNullMessagePool : public CSmartObjectEx<ISmartObject>, public virtual IMessagePool
{
public:
    Ptr<IConversationFactory> conversationFactory() override;
    Ptr<IMessageFactory> messageFactory() override;
    void onSent(MessagePtr const&) override;
    void onSentFailed(MessagePtr const&) override;
    void addTalkerToConversation(Ptr<IConversation> const&, Ptr<ITalker> const&) override;
    void addIncomingFilter(Ptr<IZylMessageFilter> const&) override;
    void addOutgoingFilter(Ptr<IZylMessageFilter> const&) override;
    void addArchiveFilter(Ptr<IZylMessageFilter> const&) override;
};

// Keeps neither messages nor state, so a fake that collects messages overrides addMessage()
// together with messagesIterator(), and finish() together with isFinished().
class CNullConversation : public CSmartObjectEx<ISmartObject>, public virtual IConversation
{
public:
    quint64 index(CacheIndexType) const override;
    void setIndex(CacheIndexType, quint64) override;
    Ptr<IIterator<IMessage>> messagesIterator() override;
    Ptr<IIterator<ITalker>> talkersIterator() override;
    Ptr<IConstIterator<ITalker>> talkersIterator() const override;
    QDateTime begin() const override;
    QDateTime end() const override;
    void finish() override;
    void addMessage(Ptr<IMessage> const&) override;
    bool isFinished() override;
    bool isArchived() const override;
};

// Sender, receiver and conversation each come in a const and a non-const form. Overriding one
// hides the other when called through the fake's own type, so override them in pairs.
class CNullMessage : public CSmartObjectEx<ISmartObject>, public virtual IMessage
{
public:
    quint64 index(CacheIndexType) const override;
    void setIndex(CacheIndexType, quint64) override;
    Ptr<IConversation> conversation() override;
    Ptr<IConversation const> conversation() const override;
    Ptr<ITalker> from() override;
    Ptr<ITalker const> from() const override;
    Ptr<ITalker> to() override;
    Ptr<ITalker const> to() const override;
    QString type() const override;
    QString text() const override;
    QString formattedtext() const override;
    QDateTime createdDate() const override;
    QDateTime deliveredDate() const override;
    bool isIncoming() const override;
    bool isOutgoing() const override;
    bool isArchived() const override;
    int size() const override;
    MessageFlags messageFlags() const override;
    bool delivered(bool) const override;
    QByteArray toMimeType(QString const&, QByteArray const&) override;
    bool isReaded() const override;
    void setReaded() override;
};
