#pragma once

#include "item.h"

class IZylContactGroup;

namespace NContactList {

class CGroupGraphicsItem;

// A group at the top of the tree, over its Zyl contacts.
class CGroupItem : public CItem
{
    Q_OBJECT
public:
    CGroupItem(CModel* a_model, Ptr<IZylContactGroup> const& a_group);
    ~CGroupItem() override;

    void fillGraphicsItem() override;
    CGroupGraphicsItem* groupGraphicsItem() const;
    Ptr<IZylContactGroup> group() const;

public slots:
    void onUpdateChildren() override;
    void onUpdateProperties() override;

private:
    // The link as its interface; the link keeps it alive.
    IZylContactGroup* m_typed;
};

} // namespace NContactList
