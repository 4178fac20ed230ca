#pragma once

namespace NContactList {

// How Zyl contacts are drawn: with avatar and user status, or one line each.
enum EViewType
{
    FullView = 0,
    BriefView = 1,
};

} // namespace NContactList
