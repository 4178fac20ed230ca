#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/logger/object_with_logger.h>
#include <zyl/kernel/imutableperson.h>

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

namespace NKernel {

class CAvatarsRepository;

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

// The kernel's card of one person: caption, names, presence, extended status,
// avatar and what the protocol reported. The concrete class says where the
// avatars live and how changes are announced.
class CPerson : public virtual IObjectWithLogger, public virtual IPerson
{
public:
    CPerson();
    ~CPerson() override;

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
    bool saveVCard(NSerialize::CNodePtr const& a_node) const override;
    void loadVCard(NSerialize::CNodePtr const& a_node) override;
    QString pureCaption() const override;
    void setPureCaption(QString const& a_caption) override;

    // Where this person's picture lives.
    virtual std::shared_ptr<CAvatarsRepository> avatars() const = 0;
    // The card's shown data changed.
    virtual void notifyChangePersonalInfo() = 0;
    // Data the stored contact list holds changed.
    virtual void notifyContactListDataChange() = 0;

    QString get(VCardKey a_key) const;
    // A copy of every property of the card.
    QHash<QString, QVariant> info() const;
    void updateProtocolStatus(ContactStatus const& a_status);
    // The protocol's report of the person.
    void updateProtocolInfo(QHash<QString, QVariant> const& a_info);
    void cleanProtocolInfo();
    // Takes over another person's whole card.
    void copyAll(CPerson const& a_other);

protected:
    void _setCaption(QString const& a_caption);
    // A pinned value is kept when a stored vCard is loaded.
    Ptr<defer::defer_base> setInfo(QHash<VCardKey, QVariant> const& a_info, bool a_pinned);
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
    Ptr<defer::defer_base> setFirstName(QString const& a_name) override;
    Ptr<defer::defer_base> setSecondName(QString const& a_name) override;
    Ptr<defer::defer_base> setMiddleName(QString const& a_name) override;
    Ptr<defer::defer_base> setNickName(QString const& a_name) override;

    // Where a committed change of the card goes.
    virtual Ptr<defer::defer_base> setInfo(QHash<VCardKey, QVariant> const& a_info) = 0;

    bool isInTransaction() const;

protected:
    Ptr<defer::defer_base> setSomeInfo(VCardKey a_key, QVariant const& a_value);
};

} // namespace NKernel
