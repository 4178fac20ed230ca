/*
 * Gives the kernel services fixed answers: pointers, strings and dates come back
 * default-constructed, numbers are 0 and flags are false. Actions and setters have empty bodies,
 * so no call changes what a later call returns. Apart from the core's constructor, which hands its
 * parent to the smart-object base, no method uses its arguments. A fake that overrides one method
 * therefore changes just that answer, because no method here calls another.
 */
#include "null_kernel.h"

#include <zyl/kernel/italker.h>

#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/icontactfactory.h>
#include <zyl/kernel/iconversationfactory.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/italker.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylaccountfactory.h>
#include <zyl/kernel/izylcontactfactory.h>
#include <zyl/kernel/izylcontactgroupfactory.h>
#include <zyl/plugin/ipluginmanager.h>

CNullZylCore::CNullZylCore(Ptr<ISmartObject> const& a_parent)
    : CSmartObjectEx<ISmartObject>(a_parent)
{
}
// The includes above supply the service interfaces that these Ptr return types name.
Ptr<IAccountManager> CNullZylCore::accountManager()
{
    return {};
}
Ptr<IPluginManager> CNullZylCore::pluginManager()
{
    return {};
}
Ptr<IMessagePool> CNullZylCore::messagePool()
{
    return {};
}
Ptr<IImageRepository> CNullZylCore::imageRepository()
{
    return {};
}
void CNullZylCore::closeQuery(bool) { }
void CNullZylCore::close(bool) { }
QString CNullZylCore::zylStoragePath() const
{
    return {};
}
Ptr<IZylApplication> CNullZylCore::application()
{
    return {};
}
Ptr<IImagePathResolver const> CNullZylCore::imagePathResolver() const
{
    return {};
}
void CNullZylCore::loadStaticPlugins() { }

// No iterator object is created, not even one over an empty list. A test whose code walks the
// accounts overrides this and the const form.
Ptr<IIterator<IZylAccount>> CNullAccountManager::zylAccounts()
{
    return {};
}
Ptr<IConstIterator<IZylAccount>> CNullAccountManager::zylAccounts() const
{
    return {};
}
Ptr<IZylAccount> CNullAccountManager::findZylAccountById(QString const&)
{
    return {};
}
Ptr<IZylAccount> CNullAccountManager::activeZylAccount()
{
    return {};
}
// Reports that nothing was made active, which agrees with activeZylAccount() returning a
// default-constructed Ptr whatever was passed in.
bool CNullAccountManager::setActiveZylAccount(Ptr<IZylAccount> const&)
{
    return false;
}
bool CNullAccountManager::unsetActiveZylAccount()
{
    return false;
}
Ptr<IZylCore> CNullAccountManager::core()
{
    return {};
}
Ptr<IZylAccountFactory> CNullAccountManager::zylAccountFactory()
{
    return {};
}
Ptr<IAccountFactory> CNullAccountManager::accountFactory()
{
    return {};
}
Ptr<IZylContactFactory> CNullAccountManager::zylContactFactory()
{
    return {};
}
Ptr<IZylContactGroupFactory> CNullAccountManager::groupFactory()
{
    return {};
}
Ptr<IContactFactory> CNullAccountManager::contactFactory()
{
    return {};
}

Ptr<IConversationFactory> CNullMessagePool::conversationFactory()
{
    return {};
}
Ptr<IMessageFactory> CNullMessagePool::messageFactory()
{
    return {};
}
// Delivery reports end here; the message is neither marked nor passed on.
void CNullMessagePool::onSent(MessagePtr const&) { }
void CNullMessagePool::onSentFailed(MessagePtr const&) { }
void CNullMessagePool::addTalkerToConversation(Ptr<IConversation> const&, Ptr<ITalker> const&) { }
// The filter is not kept, so it never sees a message through this pool.
void CNullMessagePool::addIncomingFilter(Ptr<IZylMessageFilter> const&) { }
void CNullMessagePool::addOutgoingFilter(Ptr<IZylMessageFilter> const&) { }
void CNullMessagePool::addArchiveFilter(Ptr<IZylMessageFilter> const&) { }

quint64 CNullConversation::index(CacheIndexType) const
{
    return 0;
}
// Discards the value: after setIndex(type, 42), index(type) still returns 0, for any type.
void CNullConversation::setIndex(CacheIndexType, quint64) { }
Ptr<IIterator<IMessage>> CNullConversation::messagesIterator()
{
    return {};
}
Ptr<IIterator<ITalker>> CNullConversation::talkersIterator()
{
    return {};
}
Ptr<IConstIterator<ITalker>> CNullConversation::talkersIterator() const
{
    return {};
}
// A default QDateTime is invalid, so begin().secsTo(end()) gives 0 and not a real length.
QDateTime CNullConversation::begin() const
{
    return {};
}
QDateTime CNullConversation::end() const
{
    return {};
}
// Leaves isFinished() at false, so code that waits for a finished conversation needs both
// overridden.
void CNullConversation::finish() { }
// Drops the message; messagesIterator() will not show it.
void CNullConversation::addMessage(Ptr<IMessage> const&) { }
bool CNullConversation::isFinished()
{
    return false;
}
bool CNullConversation::isArchived() const
{
    return false;
}

quint64 CNullMessage::index(CacheIndexType) const
{
    return 0;
}
void CNullMessage::setIndex(CacheIndexType, quint64) { }
Ptr<IConversation> CNullMessage::conversation()
{
    return {};
}
Ptr<IConversation const> CNullMessage::conversation() const
{
    return {};
}
// A fake with a sender overrides the const form below too, or readers that hold a const message
// still get no talker. The same goes for to() and conversation().
Ptr<ITalker> CNullMessage::from()
{
    return {};
}
Ptr<ITalker const> CNullMessage::from() const
{
    return {};
}
Ptr<ITalker> CNullMessage::to()
{
    return {};
}
Ptr<ITalker const> CNullMessage::to() const
{
    return {};
}
QString CNullMessage::type() const
{
    return {};
}
// A null QString, for which isNull() and isEmpty() are both true; it agrees with size() being 0.
QString CNullMessage::text() const
{
    return {};
}
QString CNullMessage::formattedtext() const
{
    return {};
}
QDateTime CNullMessage::createdDate() const
{
    return {};
}
QDateTime CNullMessage::deliveredDate() const
{
    return {};
}
// False here and in isOutgoing(), so the message has no direction at all. A test that branches on
// direction sets both.
bool CNullMessage::isIncoming() const
{
    return false;
}
bool CNullMessage::isOutgoing() const
{
    return false;
}
bool CNullMessage::isArchived() const
{
    return false;
}
int CNullMessage::size() const
{
    return 0;
}
// The return type needs its IMessage:: prefix because it stands before the class name that opens
// the member scope.
IMessage::MessageFlags CNullMessage::messageFlags() const
{
    return {};
}
// The argument makes no difference; both values give false.
bool CNullMessage::delivered(bool) const
{
    return false;
}
QByteArray CNullMessage::toMimeType(QString const&, QByteArray const&)
{
    return {};
}
bool CNullMessage::isReaded() const
{
    return false;
}
// Does not affect isReaded(), which stays false afterwards.
void CNullMessage::setReaded() { }
