#pragma once

#include "zylaccountserailizator.h"

#include <QList>
#include <QMultiHash>
#include <QUuid>

namespace NAccountsPlugins {

// The long lists of a load, read a slice of their children a step.
struct CZylAccountSerailizator::LoadWalk
{
    enum List
    {
        // Indexed before the Zyl contacts are made.
        ZylContactProperties,
        // Zyl contacts exist before the contacts that name them are read.
        ZylContacts,
        Contacts,
        ListCount,
    };

    CNodePtr root;
    // Null when the node is not such a list, or no tree was placed: it is
    // skipped, as logged.
    CNodePtr lists[ListCount];
    int list = 0;
    int next = 0;
    // The items of the Zyl contacts' property tree by id; a later item of
    // an id is read after an earlier one.
    QMultiHash<QUuid, int> zylContactProperties;
    // The groups the file does not name, as they were before the walk: they
    // go at its end when empty. One made amid a stepped walk is the user's.
    QList<Ptr<IZylContactGroup>> unnamedGroups;
};

} // namespace NAccountsPlugins
