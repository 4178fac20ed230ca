#pragma once

#include "items/contactitem.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/zylcontactitem.h"

#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>

namespace NContactList {

class CModel;
class CSeparatorItem;

// Each answers whether a goes before b. Captions and uins compare as UTF-16
// code units, without a locale; statuses as numbers, highest first.

// User groups first, by stored order or by caption; the others keep their
// places after them.
class CGroupComp
{
public:
    CGroupComp(CModel* a_model, bool a_byOrder);
    bool operator()(Ptr<IZylContactGroup> const& a_left, Ptr<IZylContactGroup> const& a_right) const;

private:
    CModel* m_model;
    bool m_byOrder;
};

class CZylContactComp
{
public:
    // What the order reads of a Zyl contact, taken once per sort.
    struct Key
    {
        int status;
        QString caption;
    };
    static Key keyOf(CItem const* a_item);
    bool operator()(Key const& a_left, Key const& a_right) const;
};

class CContactComp
{
public:
    bool operator()(Ptr<IContact> const& a_left, Ptr<IContact> const& a_right) const;
};

class CSeparatorComp
{
public:
    bool operator()(CSeparatorItem const* a_left, CSeparatorItem const* a_right) const;
};

// An item's object as the interface; the items of the tree's kinds answer
// without a dynamic cast, which a sort of thousands of items would repeat.
template <class Interface> Ptr<Interface> itemObjectAs(CItem const* a_item)
{
    return dyn_cast<Interface>(a_item->link());
}
template <> inline Ptr<IZylContactGroup> itemObjectAs<IZylContactGroup>(CItem const* a_item)
{
    auto const* const groupItem = qobject_cast<CGroupItem const*>(a_item);
    return groupItem ? groupItem->group() : dyn_cast<IZylContactGroup>(a_item->link());
}
template <> inline Ptr<IZylContact> itemObjectAs<IZylContact>(CItem const* a_item)
{
    auto const* const zylContactItem = a_item->asZylContactItem();
    return zylContactItem ? zylContactItem->zylContact() : dyn_cast<IZylContact>(a_item->link());
}
template <> inline Ptr<IContact> itemObjectAs<IContact>(CItem const* a_item)
{
    auto const* const contactItem = qobject_cast<CContactItem const*>(a_item);
    return contactItem ? contactItem->contact() : dyn_cast<IContact>(a_item->link());
}

// Compares two items by their objects seen as the interface.
template <class Comparator, class Interface> class CItem2PtrComp
{
public:
    explicit CItem2PtrComp(Comparator a_comparator = Comparator())
        : m_comparator(a_comparator)
    {
    }
    bool operator()(CItem const* a_left, CItem const* a_right) const
    {
        return m_comparator(itemObjectAs<Interface>(a_left), itemObjectAs<Interface>(a_right));
    }

private:
    Comparator m_comparator;
};

} // namespace NContactList
