#pragma once

#include "zylgroup/protocolgroup.h"
#include "zylgroup/zylgroupnode.h"
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/zylutils/counter.h>

#include <QString>

namespace NKernel {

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

    void init();

    bool isInContactList() const override;
    bool isInZylAccount() const override;
    QString id() const override;
    QString caption() const override;
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;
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

private:
    QString m_caption;
};

} // namespace NKernel
