#pragma once

#include "grouppass.h"
#include "item.h"

#include <memory>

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
    // The group's entries are brought in line with its members from the
    // next turn on, a slice a turn; a change meanwhile brings one more pass
    // after it.
    void requestPass();
    // A pass as above, the first of a list opened on a whole profile: the
    // model hears when it has brought the group's entries in, however many
    // reports ask for more passes meanwhile.
    void requestOpeningPass();
    // One slice of the pass under way, of up to a_budget members taken from
    // it; true once no pass is under way or asked for.
    bool continueUpdate(int& a_budget);

protected:
    void childrenChanged() override;
    void propertiesChanged() override;

private:
    // The opening pass is over, or the item has gone before its end.
    void endOpening();

    enum class Opening
    {
        None,
        Asked,
        Walking
    };

    // The link as its interface; the link keeps it alive.
    IZylContactGroup* m_typed;
    // A pass over the members is asked for and not yet run.
    bool m_updatePending = false;
    // The pass under way, in turns of the event loop.
    std::unique_ptr<GroupPass> m_pass;
    // Walking once the opening pass has taken its snapshot: a pass already
    // under way when it was asked for does not count as it.
    Opening m_opening = Opening::None;
};

} // namespace NContactList
