#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/izylcontactgroupfactory.h>

namespace NKernel {

class CAccountManager;
class CZylAccount;
class CZylContactGroup;

// Makes the contact-list groups of a Zyl account, one per caption.
class CZylContactGroupFactory : public CSmartObjectEx<CAccountManager>,
                                public CopyLogger,
                                public virtual IZylContactGroupFactory
{
public:
    explicit CZylContactGroupFactory(Ptr<CAccountManager> const& a_accountManager);
    ~CZylContactGroupFactory() override;

    Ptr<IZylContactGroup> create(
        QString const& a_caption, Ptr<IZylAccount> const& a_zylAccount, QString const& a_id) override;
    Ptr<IZylContactGroup> create(QString const& a_caption) override;
    void attache(Ptr<IZylContactGroup> const& a_group) override;

    // The Zyl account's ordinary group of the caption, else a new one; an
    // id, when given, is the caption.
    Ptr<CZylContactGroup> _create(QString const& a_caption, Ptr<CZylAccount> const& a_zylAccount, QString const& a_id);
    // Attaches the group to its Zyl account as an ordinary group.
    void _attache(Ptr<CZylContactGroup> const& a_group);
};

} // namespace NKernel
