/*
 * Gives each method of null_contactlist.h a body that returns a fixed value: false, zero, a null
 * raw pointer or a default-constructed object, with an empty body where nothing is returned. No
 * argument is read, and these classes declare no fields, so a setter never shows in the matching
 * getter and calls may come in any order and number. No body calls another method, so a fake that
 * overrides one answer leaves the others as they are. The operations that return a deferred give
 * back an empty Ptr, not a deferred that has already finished; a test that waits for completion
 * has to supply one.
 */
#include "null_contactlist.h"

#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylcore.h>

// Neither this nor isInZylAccount() is worked out from the other or from any group, so a fake that
// should count as listed has to override each question its test asks.
bool CNullContactListItem::isInContactList() const
{
    return false;
}
bool CNullContactListItem::isInZylAccount() const
{
    return false;
}
QString CNullContactListItem::id() const
{
    return {};
}
QString CNullContactListItem::caption() const
{
    return {};
}
// The new caption is dropped: after setCaption("Ann"), caption() still returns an empty string.
Ptr<defer::defer_base> CNullContactListItem::setCaption(QString const&)
{
    return {};
}
Ptr<defer::defer_base> CNullContactListItem::remove()
{
    return {};
}
Ptr<IZylCore> CNullContactListItem::core()
{
    return {};
}
Ptr<IZylCore const> CNullContactListItem::core() const
{
    return {};
}

QString CNullPerson::firstName() const
{
    return {};
}
QString CNullPerson::secondName() const
{
    return {};
}
QString CNullPerson::middleName() const
{
    return {};
}
QString CNullPerson::nickName() const
{
    return {};
}
int CNullPerson::sex() const
{
    return 0;
}
QString CNullPerson::email() const
{
    return {};
}
QStringList CNullPerson::emails() const
{
    return {};
}
PersonCardPair CNullPerson::phoneNumber() const
{
    return {};
}
PersonCardPair CNullPerson::address() const
{
    return {};
}
QString CNullPerson::avatar() const
{
    return {};
}
// The empty braces leave the value to the defaults of ContactStatus itself. A test that depends on
// a particular status should override this and not rely on what the default happens to be.
ContactStatus CNullPerson::status() const
{
    return {};
}
int CNullPerson::statusIcon() const
{
    return 0;
}
QString CNullPerson::statusTextHeader() const
{
    return {};
}
QString CNullPerson::statusText() const
{
    return {};
}
// Reports false and leaves the node untouched, so nothing written here can be read back by
// loadVCard(), which ignores its node as well.
bool CNullPerson::saveVCard(NSerialize::CNodePtr const&) const
{
    return false;
}
void CNullPerson::loadVCard(NSerialize::CNodePtr const&) { }
QString CNullPerson::pureCaption() const
{
    return {};
}
void CNullPerson::setPureCaption(QString const&) { }
bool CNullPerson::hasNewMessages() const
{
    return false;
}
// Opens no batch. The setters below do not check whether this was called, and endSetInfo() has no
// collected changes to pass on: begin, setFirstName("Ann"), end leaves firstName() empty.
void CNullPerson::beginSetInfo() { }
Ptr<defer::defer_base> CNullPerson::endSetInfo()
{
    return {};
}
Ptr<defer::defer_base> CNullPerson::setFirstName(QString const&)
{
    return {};
}
Ptr<defer::defer_base> CNullPerson::setSecondName(QString const&)
{
    return {};
}
Ptr<defer::defer_base> CNullPerson::setMiddleName(QString const&)
{
    return {};
}
Ptr<defer::defer_base> CNullPerson::setNickName(QString const&)
{
    return {};
}

QString CNullTalker::uin() const
{
    return {};
}
QString CNullTalker::resourceName() const
{
    return {};
}
Protocol CNullTalker::protoId() const
{
    return {};
}
Network CNullTalker::network() const
{
    return {};
}
QString CNullTalker::protocolName() const
{
    return {};
}
double CNullTalker::activity() const
{
    return 0;
}
int CNullTalker::messageCount() const
{
    return 0;
}
// Built from the defaults of Buddy and not from uin(), protoId() or network(). A fake that
// overrides uin() should override this too, or the two will name different talkers.
Buddy CNullTalker::buddy() const
{
    return {};
}
bool CNullTalker::savePCard(NSerialize::CNodePtr const&) const
{
    return false;
}
void CNullTalker::loadPCard(NSerialize::CNodePtr const&) { }

bool CNullAccountBase::IsConnected() const
{
    return false;
}
// The flag is discarded, so enable(true) followed by isEnabled() still gives false.
void CNullAccountBase::enable(bool) { }
bool CNullAccountBase::isEnabled() const
{
    return false;
}
Ptr<defer::defer_base> CNullAccountBase::setAvatar(QByteArray const&)
{
    return {};
}

QList<QString> CNullAccount::settings(bool) const
{
    return {};
}
AccountSettings CNullAccount::settingsHash() const
{
    return {};
}
// Returns an invalid QVariant whatever key is asked for, also after setSetting() with that key.
// Conversions of it give the target type's default: toInt() is 0, toBool() is false and toString()
// is empty.
QVariant CNullAccount::setting(QString const&) const
{
    return {};
}
void CNullAccount::setSetting(QString const&, QVariant const&, bool) { }
void CNullAccount::setSettingsHash(AccountSettings const&) { }
// The pointer itself is empty; it is not an iterator over an empty range. Code under test that
// walks the contacts without testing the pointer first needs a fake that returns a real iterator.
// The same holds for the other iterator methods of these classes.
Ptr<IIterator<IContact>> CNullAccount::contactsIterator()
{
    return {};
}
Ptr<IConstIterator<IContact>> CNullAccount::contactsIterator() const
{
    return {};
}
IProtocol* CNullAccount::protocol()
{
    return nullptr;
}
Ptr<IZylAccount> CNullAccount::zylAccount()
{
    return {};
}
Ptr<IZylAccount const> CNullAccount::zylAccount() const
{
    return {};
}
bool CNullAccount::isContactListLoaded() const
{
    return false;
}
QString CNullAccount::password() const
{
    return {};
}
void CNullAccount::setPassword(QString const&) { }
// The requested status goes nowhere. Neither this nor tryStatus() or syncStatus() affects
// status(), which the account inherits from CNullPerson.
Ptr<defer::defer_base> CNullAccount::setStatus(ContactStatus const&)
{
    return {};
}
Ptr<defer::defer_base> CNullAccount::tryStatus(ContactStatus const&)
{
    return {};
}
Ptr<defer::defer_base> CNullAccount::syncStatus()
{
    return {};
}
AccountBuddy CNullAccount::abuddy() const
{
    return {};
}
AccountTalker CNullAccount::atalker() const
{
    return {};
}
void CNullAccount::sendZylServerAuthorizeRequest(Uin const&) { }

bool CNullContact::isInProtocolContactList() const
{
    return false;
}
Ptr<defer::defer_base> CNullContact::addToGroup(Ptr<IZylContactGroup> const&)
{
    return {};
}
Ptr<defer::defer_base> CNullContact::removeFromGroup(Ptr<IZylContactGroup> const&)
{
    return {};
}
// Does not go through addToGroup() and removeFromGroup(), so a fake that records those two sees
// nothing of a move and has to override this method as well.
Ptr<defer::defer_base> CNullContact::move(Ptr<IZylContactGroup> const&, Ptr<IZylContactGroup> const&)
{
    return {};
}
bool CNullContact::isTemplate() const
{
    return false;
}
Ptr<defer::defer_base> CNullContact::sendAuthorizationRequest(QString const&)
{
    return {};
}
bool CNullContact::isAuthorized()
{
    return false;
}
Ptr<IAccount> CNullContact::account()
{
    return {};
}
Ptr<IAccount> CNullContact::account() const
{
    return {};
}
Ptr<IZylContact> CNullContact::zylContact()
{
    return {};
}
Ptr<IZylContact> CNullContact::zylContact() const
{
    return {};
}
Ptr<IIterator<IZylContactGroup>> CNullContact::groups()
{
    return {};
}
Ptr<IConstIterator<IZylContactGroup>> CNullContact::groups() const
{
    return {};
}
Ptr<defer::defer_base> CNullContact::detach()
{
    return {};
}
QIcon* CNullContact::protocolIcon()
{
    return nullptr;
}
void CNullContact::setPreloadGroup(QList<Ptr<IZylContactGroup>> const&) { }
void CNullContact::autorize(bool) { }
// The message is neither kept nor counted: messageCount(), inherited from CNullTalker, is still 0
// afterwards.
Ptr<defer::defer_base> CNullContact::sendMessage(Ptr<IMessage> const&)
{
    return {};
}
void CNullContact::requestInfo() { }
void CNullContact::allMessagesReaded() { }
bool CNullContact::isTyping()
{
    return false;
}
// Answers false for an empty list just as for a full one, so the result says nothing about the
// files passed.
bool CNullContact::sendFiles(QStringList const&)
{
    return false;
}

Ptr<IIterator<ITalker>> CNullZylTalker::talkersIterator()
{
    return {};
}
Ptr<IConstIterator<ITalker>> CNullZylTalker::talkersIterator() const
{
    return {};
}
// The flag makes no difference, and the answer is not taken from talkersIterator(). A fake that
// has talkers must override both for the default child to be one of those it lists.
Ptr<ITalker const> CNullZylTalker::defaultChild(bool) const
{
    return {};
}
Ptr<ITalker> CNullZylTalker::defaultChild(bool)
{
    return {};
}

Ptr<IZylAccount> CNullZylContact::zylAccount()
{
    return {};
}
Ptr<IIterator<IZylContactGroup>> CNullZylContact::groups()
{
    return {};
}
Ptr<IConstIterator<IZylContactGroup>> CNullZylContact::groups() const
{
    return {};
}
Ptr<defer::defer_base> CNullZylContact::addToGroup(Ptr<IZylContactGroup> const&)
{
    return {};
}
Ptr<defer::defer_base> CNullZylContact::removeFromGroup(Ptr<IZylContactGroup> const&)
{
    return {};
}
Ptr<defer::defer_base> CNullZylContact::move(Ptr<IZylContactGroup> const&, Ptr<IZylContactGroup> const&)
{
    return {};
}
Ptr<defer::defer_base> CNullZylContact::merge(Ptr<IZylContact> const&, Ptr<IZylContactGroup> const&)
{
    return {};
}
// The same 0 comes back for any argument, so two requests cannot be told apart by it:
// fileTransferRequest(1) and fileTransferRequest(2) both give 0. A fake that matches replies to
// requests needs its own numbering.
int CNullZylContact::fileTransferRequest(int)
{
    return 0;
}
void CNullZylContact::replyFileTransferRequest(int, int) { }
Ptr<IIterator<IContact>> CNullZylContact::contactsIterator()
{
    return {};
}
Ptr<IConstIterator<IContact>> CNullZylContact::contactsIterator() const
{
    return {};
}
// Still empty after setDefaultConversation(), which stores nothing. A test that sets a
// conversation and reads it back has to override the pair over one field.
Ptr<IConversation> CNullZylContact::defaultConversation()
{
    return {};
}
void CNullZylContact::setDefaultConversation(Ptr<IConversation> const&) { }
void CNullZylContact::sendAuthorizationRequest(QString const&) { }
bool CNullZylContact::isAuthorized()
{
    return false;
}
void CNullZylContact::requestXStatus() const { }
void CNullZylContact::setTypeNotification(bool) { }
void CNullZylContact::allMessagesReaded() { }
bool CNullZylContact::isTyping()
{
    return false;
}
void CNullZylContact::setAvatar(QString const&) { }

Ptr<IAccountManager> CNullZylAccount::accountManager()
{
    return {};
}
// A failed lookup creates nothing, and a name given to createNewGroup() earlier is not found
// either.
Ptr<IZylContactGroup> CNullZylAccount::group(QString const&)
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::group(QString const&) const
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::nullGroup()
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::nullGroup() const
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::incomGroup()
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::incomGroup() const
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::defaultGroup()
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::defaultGroup() const
{
    return {};
}
Ptr<IIterator<IZylContactGroup>> CNullZylAccount::groupsIterator(bool)
{
    return {};
}
Ptr<IConstIterator<IZylContactGroup>> CNullZylAccount::groupsIterator(bool) const
{
    return {};
}
Ptr<IAccount> CNullZylAccount::account(AccountBuddy const&)
{
    return {};
}
Ptr<IAccount> CNullZylAccount::account(AccountBuddy const&) const
{
    return {};
}
Ptr<IIterator<IAccount>> CNullZylAccount::accountsIterator()
{
    return {};
}
Ptr<IConstIterator<IAccount>> CNullZylAccount::accountsIterator() const
{
    return {};
}
Ptr<IIterator<IZylContact>> CNullZylAccount::zylContacts()
{
    return {};
}
Ptr<IConstIterator<IZylContact>> CNullZylAccount::zylContacts() const
{
    return {};
}
// Returns an empty pointer, not a CNullSearchResults. For a search that runs and finds nothing, a
// fake can override this to return such an object.
Ptr<ISearchResults> CNullZylAccount::search(QString const&)
{
    return {};
}
Ptr<ISearchResults> CNullZylAccount::search(QHash<QString, QVariant> const&)
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::createNewGroup(QString const&)
{
    return {};
}
void CNullZylAccount::setStatus(ContactStatus const&) { }
void CNullZylAccount::setXStatus(int, QString const&, QString const&) { }
ContactStatus CNullZylAccount::targetStatus() const
{
    return {};
}
int CNullZylAccount::targetXStatusIcon() const
{
    return 0;
}
QString CNullZylAccount::targetXStatusText() const
{
    return {};
}
QString CNullZylAccount::targetXStatusHeader() const
{
    return {};
}
// Changes no state: IsConnected(), which comes from CNullAccountBase, answers false before and
// after.
Ptr<defer::defer_base> CNullZylAccount::connect()
{
    return {};
}
Ptr<defer::defer_base> CNullZylAccount::disconnect()
{
    return {};
}
int CNullZylAccount::xStatusIcon() const
{
    return 0;
}
QString CNullZylAccount::xStatusText() const
{
    return {};
}
QString CNullZylAccount::xStatusHeader() const
{
    return {};
}
QString CNullZylAccount::storagePath() const
{
    return {};
}
Ptr<ITalker> CNullZylAccount::talker(Buddy const&, Buddy const&)
{
    return {};
}
QString CNullZylAccount::profile() const
{
    return {};
}
void CNullZylAccount::setProfile(QString const&) { }
// The lookups by id do not search what the iterators list. A fake with one account overrides
// accountById() as well as accountsIterator() if its test uses both ways.
Ptr<IAccount> CNullZylAccount::accountById(QString const&)
{
    return {};
}
Ptr<IZylContactGroup> CNullZylAccount::groupById(QString const&)
{
    return {};
}
Ptr<IZylContact> CNullZylAccount::zylContactById(QString const&)
{
    return {};
}
Ptr<IContact> CNullZylAccount::contactById(QString const&)
{
    return {};
}
void CNullZylAccount::finishSlicedWork() { }

// The return type needs its IZylAccount:: prefix here because it stands before the class name,
// where the class scope is not yet open; inside the class the short name is enough.
IZylAccount::ListChange CNullZylAccount::listChange() const
{
    return {};
}

Ptr<IIterator<IZylContact>> CNullZylContactGroup::zylContactsIterator()
{
    return {};
}
Ptr<IConstIterator<IZylContact>> CNullZylContactGroup::zylContactsIterator() const
{
    return {};
}
Ptr<IZylAccount> CNullZylContactGroup::zylAccount()
{
    return {};
}
Ptr<IZylAccount> CNullZylContactGroup::zylAccount() const
{
    return {};
}
// Fixed, not counted from zylContactsIterator(). A fake group with three contacts, two of them
// online, has to return 3 here and 2 from onlineZylContactsCount() itself.
int CNullZylContactGroup::zylContactsCount() const
{
    return 0;
}
int CNullZylContactGroup::onlineZylContactsCount() const
{
    return 0;
}
// The five flags are answered one by one. In particular isUserGroup() is not the negation of the
// others, so by default the group claims to be of none of these kinds.
bool CNullZylContactGroup::isTemporary()
{
    return false;
}
bool CNullZylContactGroup::isIncoming()
{
    return false;
}
bool CNullZylContactGroup::isDefault()
{
    return false;
}
bool CNullZylContactGroup::isIgnored()
{
    return false;
}
bool CNullZylContactGroup::isUserGroup() const
{
    return false;
}

QList<QPair<Ptr<IAccount>, QVariant>> CNullZylContactGroup::serverGroupIds() const
{
    return {};
}

// The pair is discarded and does not turn up in serverGroupIds().
void CNullZylContactGroup::addFormerServerGroupId(Ptr<IAccount> const&, QVariant const&) { }

Ptr<IZylAccount> CNullSearchResults::zylAccount()
{
    return {};
}
// Empty to go with a count() of 0: a caller that looks at the count first never needs the
// iterator.
Ptr<IIterator<IContact>> CNullSearchResults::contacts()
{
    return {};
}
Ptr<defer::defer_base> CNullSearchResults::result() const
{
    return {};
}
int CNullSearchResults::count()
{
    return 0;
}
