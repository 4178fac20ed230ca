#pragma once

#include "items/item.h"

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
    bool operator()(Ptr<IZylContact> const& a_left, Ptr<IZylContact> const& a_right) const;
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
        return m_comparator(dyn_cast<Interface>(a_left->link()), dyn_cast<Interface>(a_right->link()));
    }

private:
    Comparator m_comparator;
};

} // namespace NContactList
