/*
 * Declares the concrete contact, joining the node, server-group and talker layers with the public
 * IContact interface. Kernel code uses the underscore-prefixed methods, which give concrete types,
 * while interface callers reach the account and merged contact as interface pointers. Group state
 * lives in the base layers; this class itself adds a message flag and an id.
 */
#pragma once

#include "contact/protocolcontact.h"
#include <zyl/kernel/icontact.h>
#include <zyl/zylutils/counter.h>
#include <zyl/zylutils/optim.h>

namespace NKernel {

// A contact of one protocol account: node, server groups and talker in one
// object. Its id is the network, "://", its uin, "#" and the account's uin.
class CContact : public CProtocolContact, public virtual IContact, public utils::Counter<CContact>
{
    Q_OBJECT
public:
    CContact(Ptr<CAccount> const& a_account, Uin const& a_uin);
    ~CContact() override;

    // Once; caches the contact by id in its Zyl account.
    void init();

    // Completes the pure virtuals of CContactNode. Node code may call them only while the whole
    // object exists, not from the constructors or destructors of the base layers.
    Ptr<CContact> _contact() override;
    Ptr<CContact const> _contact() const override;

    bool isInContactList() const override;
    bool isInZylAccount() const override;
    QString id() const override;
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;
    Ptr<defer::defer_base> remove() override;
    Ptr<IZylCore> core() override;
    Ptr<IZylCore const> core() const override;
    // softRemove() reads this to decide whether a contact leaving its merged contact goes back to
    // the incoming group.
    bool hasNewMessages() const override;

    QString uin() const override;
    QString resourceName() const override;
    Protocol protoId() const override;
    Network network() const override;
    QString protocolName() const override;
    double activity() const override;
    int messageCount() const override;
    Buddy buddy() const override;

    bool isInProtocolContactList() const override;
    // Gives a deferred, so the outcome can arrive later; the node's addGroup() in contrast changes
    // the local set before it returns.
    Ptr<defer::defer_base> addToGroup(Ptr<IZylContactGroup> const& a_group) override;
    Ptr<defer::defer_base> removeFromGroup(Ptr<IZylContactGroup> const& a_group) override;
    Ptr<defer::defer_base> move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to) override;
    bool isTemplate() const override;
    Ptr<defer::defer_base> sendAuthorizationRequest(QString const& a_text) override;
    bool isAuthorized() override;
    Ptr<IAccount> account() override;
    Ptr<IAccount> account() const override;
    Ptr<IZylContact> zylContact() override;
    Ptr<IZylContact> zylContact() const override;
    Ptr<IIterator<IZylContactGroup>> groups() override;
    Ptr<IConstIterator<IZylContactGroup>> groups() const override;
    Ptr<defer::defer_base> detach() override;
    QIcon* protocolIcon() override;
    void setPreloadGroup(QList<Ptr<IZylContactGroup>> const& a_groups) override;
    void autorize(bool a_granted) override;
    Ptr<defer::defer_base> sendMessage(Ptr<IMessage> const& a_message) override;
    void requestInfo() override;
    void allMessagesReaded() override;
    bool isTyping() override;
    bool sendFiles(QStringList const& a_files) override;

    std::shared_ptr<CAvatarsRepository> avatars() const override;
    void notifyChangePersonalInfo() override;
    void notifyContactListDataChange() override;
    Ptr<defer::defer_base> setInfo(QHash<VCardKey, QVariant> const& a_info) override;
    sequence::deferred_result<void> _requestAvatar() override;
    // Its account's queue sends the request.
    CTalker const* avatarSource() const override;

    void setHasNotReadedMessages(bool a_has);

private:
    Ptr<defer::defer_base> _removeFromAllGroups();

    bool m_hasNotReadedMessages;
    optim::CString<optim::KernelObjectIdHash, true, false> m_id;
};

} // namespace NKernel
