#pragma once

#include "item.h"

#include <zyl/protocol/protocolrecords.h>

class IContact;

namespace NContactList {

class CContactGraphicsItem;

// A protocol contact under the expanded Zyl contact.
class CContactItem : public CItem
{
    Q_OBJECT
public:
    CContactItem(CModel* a_model, Ptr<IContact> const& a_contact);

    void fillGraphicsItem() override;
    void setUin(QString const& a_uin);
    void setStatus(ContactStatus a_status);

    CContactGraphicsItem* contactGraphicsItem() const;
    Ptr<IContact> contact() const;

protected:
    void propertiesChanged() override;

private:
    // The link as its interface; the link keeps it alive.
    IContact* m_typed;
};

} // namespace NContactList
