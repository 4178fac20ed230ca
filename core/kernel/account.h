#pragma once

#include "account/connectionwriter.h"
#include <weftline/notification/notification_error.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/zylutils/counter.h>

#include <chrono>
#include <memory>
#include <optional>

class IGuiCore;
class IMessage;
class QIcon;

namespace NKernel {

class CZylContactGroup;

// One of the user's protocol accounts: node, reader, writer and talker in
// one object. A template account has no uin and no connection.
class CAccount : public CConnectionWriter, public virtual IAccount, public utils::Counter<CAccount>
{
    Q_OBJECT
public:
    CAccount(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount, AccountUin const& a_uin,
        Protocol const& a_protocol, Network const& a_network);
    // The template account of a protocol.
    CAccount(Ptr<CZylAccount> const& a_zylAccount, Protocol const& a_protocol, Network const& a_network);
    ~CAccount() override;

    // Once; a null protocol leaves the account without a connection.
    void init(IProtocol* a_protocol);

    bool isInContactList() const override;
    bool isInZylAccount() const override;
    QString id() const override;
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;
    Ptr<defer::defer_base> remove() override;
    Ptr<IZylCore> core() override;
    Ptr<IZylCore const> core() const override;
    bool hasNewMessages() const override;

    QString uin() const override;
    QString resourceName() const override;
    Protocol protoId() const override;
    Network network() const override;
    QString protocolName() const override;
    double activity() const override;
    int messageCount() const override;
    Buddy buddy() const override;

    bool IsConnected() const override;
    void enable(bool a_enabled) override;
    bool isEnabled() const override;
    Ptr<defer::defer_base> setAvatar(QByteArray const& a_image) override;

    Ptr<IIterator<IContact>> contactsIterator() override;
    Ptr<IConstIterator<IContact>> contactsIterator() const override;
    IProtocol* protocol() override;
    Ptr<IZylAccount> zylAccount() override;
    Ptr<IZylAccount const> zylAccount() const override;
    bool isContactListLoaded() const override;
    QString password() const override;
    void setPassword(QString const& a_password) override;
    Ptr<defer::defer_base> setStatus(ContactStatus const& a_status) override;
    Ptr<defer::defer_base> tryStatus(ContactStatus const& a_status) override;
    Ptr<defer::defer_base> syncStatus() override;
    AccountBuddy abuddy() const override;
    AccountTalker atalker() const override;
    void sendZylServerAuthorizeRequest(Uin const& a_uin) override;

    void setResourceName(QString const& a_name) override;

    Ptr<CAccount> _account() override;
    Ptr<CAccount const> _account() const override;
    void onConnected() override;
    void onDisconnected(bool a_wasConnected) override;
    std::shared_ptr<CAvatarsRepository> avatars() const override;
    void notifyChangePersonalInfo() override;
    void notifyContactListDataChange() override;
    void storedPropertiesChanged() override;
    Ptr<defer::defer_base> setInfo(QHash<VCardKey, QVariant> const& a_info) override;
    sequence::deferred_result<void> _requestAvatar() override;

    // How long a dropped account waits before it applies its status again.
    static constexpr std::chrono::milliseconds kStatusRetryInterval { 8000 };

    // Owned by the protocol; null when there is none.
    QIcon* protocolIcon();
    Ptr<defer::defer_base> sendMessage(Ptr<IMessage> const& a_message);
    // The account's own status when it has one, else its Zyl account's.
    ContactStatus expectedStatus() const;
    sequence::deferred_result<void> addGroup(Ptr<CZylContactGroup> const& a_group);
    Ptr<defer::defer_base> renameGroup(Ptr<CZylContactGroup> const& a_group, QString const& a_caption);
    Ptr<defer::defer_base> removeGroup(Ptr<CZylContactGroup> const& a_group);
    // A contact stands in one group at most on a server list.
    Ptr<defer::defer_base> addContact(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group);
    Ptr<defer::defer_base> removeContact(Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_group);
    Ptr<defer::defer_base> moveContact(
        Ptr<CContact> const& a_contact, Ptr<CZylContactGroup> const& a_from, Ptr<CZylContactGroup> const& a_to);

    bool isKeepExpectedStatus() const;
    bool isWaitPassword() const;

protected:
    void timerEvent(QTimerEvent* a_event) override;

private:
    // Builds the layers of either kind of account.
    struct Layers
    {
    };
    CAccount(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount, AccountUin const& a_uin,
        Protocol const& a_protocol, Network const& a_network, Layers);

    void removeContinueOnSuccessDisconnect(Ptr<defer::defer_base> const& a_result);

    void setKeepExpectedStatus(bool a_keep);
    void applayExpectedStatus(bool a_force);
    // Each takes the status result its apply was made for, and does nothing
    // once that result is superseded.
    void onApplyDone(Ptr<defer::defer_base> const& a_result);
    void applayExpectedStatusError(Ptr<defer::defer_base> const& a_result, notification::CError const& a_error);
    void applayOfflineError(Ptr<defer::defer_base> const& a_result, notification::CError const& a_error);
    bool isCurrentStatusDefer(Ptr<defer::defer_base> const& a_result) const;
    // Posts the error unless the last one shown came from its definition.
    void showApplyError(notification::CError const& a_error);
    void keepStatus();
    Ptr<defer::defer_base> createStatusDefer();
    void statusDeferToDone();
    void statusDeferToError(notification::CError const& a_error);
    void requestPassword(notification::CError const& a_error);
    // Null outside an application with a GUI.
    Ptr<IGuiCore> guiCore() const;
    void askAccountPasswordAccept(QString const& a_password);
    void askAccountPasswordReject();

    bool m_enabled;
    QString m_resourceName;
    ContactStatus m_expectedStatus;
    // The status an account kept when it was switched off, which it takes
    // again when switched on.
    std::optional<ContactStatus> m_statusBeforeDisable;
    bool m_keepExpectedStatus;
    int m_keepStatusTimer;
    // Ticked again while a sign-on was being given up: it signs on as soon
    // as that is down, not a retry interval later.
    bool m_signOnWhenDown = false;
    Ptr<defer::defer_base> m_statusDefer;
    bool m_waitPassword;
    std::unique_ptr<notification::CError> m_applyStatusError;
};

} // namespace NKernel
