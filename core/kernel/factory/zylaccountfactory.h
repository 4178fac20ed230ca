/*
 * Declares the kernel's maker of Zyl accounts, which has the account manager both as its parent
 * and as the source of its logger.
 */
#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/izylaccountfactory.h>

namespace NKernel {

class CAccountManager;

// Makes Zyl accounts; every call makes a new one.
class CZylAccountFactory : public CSmartObjectEx<CAccountManager>, public CopyLogger, public virtual IZylAccountFactory
{
public:
    explicit CZylAccountFactory(Ptr<CAccountManager> const& a_accountManager);
    ~CZylAccountFactory() override;

    Ptr<IZylAccount> create(QString const& a_id) override;
    // Fails an assertion whatever the node and reason, so callers need the id overload.
    Ptr<IZylAccount> create(QDomNode const& a_node, EFabricationReason a_reason) override;
};

} // namespace NKernel
