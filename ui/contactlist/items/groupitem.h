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

protected:
    void childrenChanged() override;
    void propertiesChanged() override;

private:
    // The link as its interface; the link keeps it alive.
    IZylContactGroup* m_typed;
    // A pass over the members is asked for and not yet run.
    bool m_updatePending = false;
};

} // namespace NContactList
