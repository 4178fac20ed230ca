/*
 * Declares the contact that stands for one person over several protocol contacts, joining the link
 * bookkeeping of CZylContactNode with the person data of CZylAggregator. The two bases meet in
 * allTalkers() and soleTalker(), which hand the node's contacts to the aggregator, and in the sign
 * and unsign overrides, which make it recount when a member comes or goes. Operations that depend
 * on the members' answers return a defer, so a caller may learn the outcome later.
 */
#pragma once

#include "zylaggregator.h"
#include "zylcontact/zylcontactnode.h"
#include <weftline/notification/notification_error.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/zylutils/counter.h>
#include <zyl/zylutils/optim.h>

#include <QUuid>

namespace NKernel {

class CConversation;

// One person of the merged contact list over protocol contacts of one Zyl
// account; its id is its uuid's text.
class CZylContact : public CZylContactNode,
                    public CZylAggregator,
                    public virtual IZylContact,
                    public utils::Counter<CZylContact>
{
    Q_OBJECT
public:
    // a_zylAccount must not be null, as the node's constructor asserts. Call init() before
    // attaching contacts.
    CZylContact(Ptr<CZylAccount> const& a_zylAccount, QUuid const& a_uuid);
    ~CZylContact() override;

    // Once; caches the contact by id in its Zyl account.
    void init();

    Ptr<CZylContact> thisZylContact() override;
    Ptr<CZylContact> _zylContact() override;
    void signContactUpdateProperties(Ptr<CContact> const& a_contact) override;
    void unsignContactUpdateProperties(Ptr<CContact> const& a_contact) override;
    QSet<Ptr<CTalker>> allTalkers() const override;
    // Replaces the base's null answer, so that status questions to a contact with one member skip
    // building the QSet.
    Ptr<CTalker> soleTalker() const override;

    bool isInContactList() const override;
    bool isInZylAccount() const override;
    QString id() const override;
    // Throws on an empty caption; a state that cannot take one is reported through the defer.
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;
    void setPureCaption(QString const& a_caption) override;
    Ptr<defer::defer_base> remove() override;
    Ptr<IZylCore> core() override;
    Ptr<IZylCore const> core() const override;
    bool hasNewMessages() const override;

    Ptr<IIterator<ITalker>> talkersIterator() override;
    Ptr<IConstIterator<ITalker>> talkersIterator() const override;

    Ptr<IZylAccount> zylAccount() override;
    Ptr<IIterator<IZylContactGroup>> groups() override;
    Ptr<IConstIterator<IZylContactGroup>> groups() const override;
    Ptr<defer::defer_base> addToGroup(Ptr<IZylContactGroup> const& a_group) override;
    Ptr<defer::defer_base> removeFromGroup(Ptr<IZylContactGroup> const& a_group) override;
    Ptr<defer::defer_base> move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to) override;
    Ptr<defer::defer_base> merge(Ptr<IZylContact> const& a_other, Ptr<IZylContactGroup> const& a_group) override;
    int fileTransferRequest(int a_request) override;
    void replyFileTransferRequest(int a_request, int a_answer) override;
    Ptr<IIterator<IContact>> contactsIterator() override;
    Ptr<IConstIterator<IContact>> contactsIterator() const override;
    // Forgets a finished conversation when asked, so null is a normal answer;
    // _defaultConversation() returns the stored one even if finished.
    Ptr<IConversation> defaultConversation() override;
    void setDefaultConversation(Ptr<IConversation> const& a_conv) override;
    void sendAuthorizationRequest(QString const& a_text) override;
    bool isAuthorized() override;
    void requestXStatus() const override;
    void setTypeNotification(bool a_typing) override;
    void allMessagesReaded() override;
    bool isTyping() override;
    void setAvatar(QString const& a_path) override;
    // A set the property file stores is a change of the list.
    void storedPropertiesChanged() override;

    std::shared_ptr<CAvatarsRepository> avatars() const override;
    void notifyChangePersonalInfo() override;
    void notifyContactListDataChange() override;
    Ptr<defer::defer_base> setInfo(QHash<VCardKey, QVariant> const& a_info) override;

    QUuid uuid() const;
    bool isInZylContactList() const;
    int messageCount() const;
    void setUserStatus(QString const& a_status);
    void setUserStatusText(QString const& a_text);
    void requestAutorize();
    // The stored one; none is made here.
    Ptr<CConversation> _defaultConversation() const;
    // Returns success without doing anything when a_other is this contact. Members that a_group
    // has to take in first follow later.
    Ptr<defer::defer_base> _merge(Ptr<CZylContact> const& a_other, Ptr<CZylContactGroup> const& a_group);
    void removeFromAllGroupsSuccess(Ptr<defer::defer_base> const& a_result);
    void removeFromAllGroupsFailed(Ptr<defer::defer_base> const& a_result);

public slots:
    // Found by its text signature in contactUpdatePropertiesSlot(), so a new name or parameter has
    // to be changed there too.
    void contactUpdateProperties();

private:
    // Null until setDefaultConversation() is called, which finishes the one stored before.
    Ptr<IConversation> m_defaultConversation;
    QUuid m_uuid;
    // The text of m_uuid, set once in the constructor. init() uses it as the key in the Zyl
    // account's cache, so it must not change afterwards.
    optim::CString<optim::KernelObjectIdHash, true, false> m_id;
};

} // namespace NKernel
