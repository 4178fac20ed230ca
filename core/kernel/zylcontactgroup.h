#pragma once

#include "zylgroup/protocolgroup.h"
#include "zylgroup/zylgroupnode.h"
#include <weftline/notification/notification_error.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/zylutils/counter.h>

#include <QString>

namespace NKernel {

// %1 the group's caption.
ZYL_DECLARE_ERROR(removeGroupFromAllAccountError);
ZYL_DECLARE_ERROR(deleteNonUserGroupError);
// The answer of setCaption() for a special group.
ZYL_DECLARE_ERROR(removeNonUserGroupError);

// A rename to a caption that an ordinary group has already, in any case.
class GroupNameExistException : public CCheckException
{
public:
    explicit GroupNameExistException(QString const& a_caption);
};

// A group of the Zyl account's contact list; its caption is its id for
// life.
class CZylContactGroup : public CZylGroupNode,
                         public CProtocolGroup,
                         public virtual IZylContactGroup,
                         public utils::Counter<CZylContactGroup>
{
public:
    CZylContactGroup(Ptr<CZylAccount> const& a_zylAccount, QString const& a_caption);
    ~CZylContactGroup() override;

    // Needs a holding Ptr and a group that is not attached yet.
    void init();

    bool isInContactList() const override;
    bool isInZylAccount() const override;
    QString id() const override;
    QString caption() const override;
    // Throws on an empty or taken caption; other refusals come through the defer.
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;
    // The defer ends once contacts and accounts have let go of the group, or at the first step
    // that fails.
    Ptr<defer::defer_base> remove() override;
    Ptr<IZylCore> core() override;
    Ptr<IZylCore const> core() const override;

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
    QList<QPair<Ptr<IAccount>, QVariant>> serverGroupIds() const override;
    void addFormerServerGroupId(Ptr<IAccount> const& a_account, QVariant const& a_id) override;

    // The steps of remove(), each ending or passing on a_result.
    void removeAllZylContactSuccess(Ptr<defer::defer_base> const& a_result);
    void removeAllZylContactFailed(Ptr<defer::defer_base> const& a_result);
    // Fails a_result after all when an account still has a record of the group.
    void removeFromAllAccountSuccess(Ptr<defer::defer_base> const& a_result);
    void removeFromAllAccountFailed(Ptr<defer::defer_base> const& a_result);

    // A set switched to the property file is a change of the list; a write
    // to one tells it through updateProperties.
    void storedPropertiesChanged() override;

private:
    void protocolIdsChanged() override;
    void announceListDataChange();

    // Set by the constructor and not changed afterwards, because lookups by id depend on it.
    QString m_caption;
};

} // namespace NKernel
