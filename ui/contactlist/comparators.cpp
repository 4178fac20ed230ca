/*
 * Supplies the orders by which the contact list sorts its groups, contacts and separators. Ties
 * answer false both ways, as a strict weak ordering demands.
 */
#include "comparators.h"

#include "items/separatoritem.h"
#include "model.h"

namespace NContactList {

CGroupComp::CGroupComp(CModel* a_model, bool a_byOrder)
    : m_model(a_model)
    , m_byOrder(a_byOrder)
{
}

bool CGroupComp::operator()(Ptr<IZylContactGroup> const& a_left, Ptr<IZylContactGroup> const& a_right) const
{
    // Two groups that are not user groups compare as equal, and so does null with them; their
    // mutual places therefore hold only under a stable sort.
    if (!a_left || !a_left->isUserGroup())
        return false;
    if (!a_right || !a_right->isUserGroup())
        return true;
    if (m_byOrder)
        return m_model->order(a_left) < m_model->order(a_right);
    return a_left->caption() < a_right->caption();
}

CZylContactComp::Key CZylContactComp::keyOf(CItem const* a_item)
{
    // The item must stand for a Zyl contact, as the pointer is used untested.
    Ptr<IZylContact> const zylContact = itemObjectAs<IZylContact>(a_item);
    return { zylContact->status().value(), zylContact->caption() };
}

bool CZylContactComp::operator()(Key const& a_left, Key const& a_right) const
{
    if (a_left.status != a_right.status)
        return a_left.status > a_right.status;
    return a_left.caption < a_right.caption;
}

bool CContactComp::operator()(Ptr<IContact> const& a_left, Ptr<IContact> const& a_right) const
{
    int const left = a_left->status().value();
    int const right = a_right->status().value();
    // Status 5 goes before status 2; the uin decides only between equal statuses.
    if (left != right)
        return left > right;
    return a_left->uin() < a_right->uin();
}

bool CSeparatorComp::operator()(CSeparatorItem const* a_left, CSeparatorItem const* a_right) const
{
    return a_left->type() < a_right->type();
}

} // namespace NContactList
