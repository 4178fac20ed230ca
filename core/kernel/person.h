#pragma once

#include "avatarsrepository.h"
#include "smallmap.h"
#include <weftline/defer/defer_base.h>
#include <weftline/logger/object_with_logger.h>
#include <zyl/kernel/imutableperson.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

namespace NKernel {

// One item of a person's card; 0 stands for a protocol property without one.
enum VCardKey
{
    NoKey = 0,
    Caption = 1,
    FirstName = 2,
    SecondName = 3,
    MiddleName = 4,
    NickName = 5,
    Avatar = 6,
    StatusIcon = 7,
    StatusText = 8,
    StatusTextHeader = 9,
};

// One item of the card in the properties table.
struct property
{
    QVariant value;
    // Came from the protocol or an explicit set: a stored vCard does not
    // replace it.
    bool pinned = false;
};

// The extended status (x-status) of a person.
struct ExtendedStatus
{
    // -1: no icon.
    int icon = -1;
    QString header;
    QString text;
};

// The kernel's card of one person: caption, names, presence, extended status,
// avatar and what the protocol reported. The concrete class says where the
// avatars live and how changes are announced; the person emits nothing.
class CPerson : public virtual IObjectWithLogger, public virtual IPerson
{
public:
    CPerson();
    ~CPerson() override;

    // The caption item, also when empty; without one the nickname.
    QString caption() const override;
    QString firstName() const override;
    QString secondName() const override;
    QString middleName() const override;
    QString nickName() const override;
    int sex() const override;
    QString email() const override;
    QStringList emails() const override;
    PersonCardPair phoneNumber() const override;
    PersonCardPair address() const override;
    QString avatar() const override;
    ContactStatus status() const override;
    int statusIcon() const override;
    QString statusTextHeader() const override;
    QString statusText() const override;
    // True when the node changed.
    bool saveVCard(NSerialize::CNodePtr const& a_node) const override;
    // Pinned items stay; the avatar id is always taken.
    void loadVCard(NSerialize::CNodePtr const& a_node) override;
    QString pureCaption() const override;
    void setPureCaption(QString const& a_caption) override;

    // Where this person's picture lives.
    virtual std::shared_ptr<CAvatarsRepository> avatars() const = 0;
    // The card's shown data changed.
    virtual void notifyChangePersonalInfo() = 0;
    // Data the stored contact list holds changed.
    virtual void notifyContactListDataChange() = 0;

    // The item as text; for Avatar the avatar id.
    QString get(VCardKey a_key) const;
    // What the protocol reported, one value per key.
    QHash<QString, QVariant> info() const;
    bool hasKey(VCardKey a_key) const;
    bool hasAnyKeys(QSet<VCardKey> const& a_keys) const;
    static QSet<VCardKey> nameKeys();
    // Avatar always; other items when absent or not pinned.
    bool isKeyLoadable(VCardKey a_key) const;
    bool saveKey(NSerialize::CNodePtr const& a_node, VCardKey a_key) const;
    void loadKey(NSerialize::CNodePtr const& a_node, VCardKey a_key);

    void updateProtocolStatus(ContactStatus const& a_status);
    void updateProtocolExtStatus(ExtendedStatus const& a_status);
    // The protocol's report of the person.
    void updateProtocolInfo(QHash<QString, QVariant> const& a_info);
    // Unknown status, no extended status; the card stays.
    void cleanProtocolInfo();
    // Takes over another person's card items and avatar.
    void copyAll(CPerson const& a_other);

    // Points the avatar at a stored picture; notifies nothing.
    void _setAvatar(QString const& a_id);
    // Stores a new picture and shows it.
    void setAvavtar(QByteArray const& a_picture);

protected:
    void _setCaption(QString const& a_caption);
    // A pinned value is kept when a stored vCard is loaded. Applied at once:
    // the answer has already succeeded.
    Ptr<defer::defer_base> setInfo(QHash<VCardKey, QVariant> const& a_info, bool a_pinned);

private:
    CSmallMap<QString, QVariant> m_info;
    CSmallMap<VCardKey, property> m_properties;
    ContactStatus m_status;
    ExtendedStatus m_extStatus;
    AvatarId m_avatar;
};

// The write side of the card: changes collected between beginSetInfo() and
// endSetInfo() reach the concrete class's setInfo together.
class CMutablePerson : public CPerson, public virtual IMutablePerson
{
public:
    CMutablePerson();
    ~CMutablePerson() override;

    void beginSetInfo() override;
    Ptr<defer::defer_base> endSetInfo() override;
    // Inside a transaction these answer a failed deferred at once.
    Ptr<defer::defer_base> setFirstName(QString const& a_name) override;
    Ptr<defer::defer_base> setSecondName(QString const& a_name) override;
    Ptr<defer::defer_base> setMiddleName(QString const& a_name) override;
    Ptr<defer::defer_base> setNickName(QString const& a_name) override;

    // Where a committed change of the card goes.
    virtual Ptr<defer::defer_base> setInfo(QHash<VCardKey, QVariant> const& a_info) = 0;

    bool isInTransaction() const;

protected:
    Ptr<defer::defer_base> setSomeInfo(VCardKey a_key, QVariant const& a_value);

private:
    bool m_inTransaction = false;
    QHash<VCardKey, QVariant> m_pendingInfo;
};

} // namespace NKernel
