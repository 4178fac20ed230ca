#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylclassfactory.h>

#include <QString>

class IZylAccount;
class QDomNode;

// Why a Zyl account is built from an XML node.
enum EFabricationReason
{
    // The local contact list.
    localClReason = 0,
};

// Makes Zyl accounts; every call makes a new one.
class IZylAccountFactory : public virtual IZylClassFactory
{
public:
    virtual Ptr<IZylAccount> create(QString const& a_id) = 0;
    virtual Ptr<IZylAccount> create(QDomNode const& a_node, EFabricationReason a_reason) = 0;
};
