#include "filterkeys.h"

#include "kernellists.h"

#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>

namespace NContactList {

FilterKeys FilterKeys::of(IZylContact& a_zylContact)
{
    FilterKeys keys;
    keys.caption = a_zylContact.caption().toCaseFolded();
    for (Ptr<IContact> const& contact : kernelList(a_zylContact.contactsIterator()))
        keys.uins.append(contact->uin().toCaseFolded());
    keys.connected = a_zylContact.status().isConnected();
    keys.newMessages = a_zylContact.hasNewMessages();
    return keys;
}

bool FilterKeys::matches(QString const& a_foldedFilter) const
{
    if (a_foldedFilter.isEmpty() || caption.contains(a_foldedFilter))
        return true;
    for (QString const& uin : uins) {
        if (uin.contains(a_foldedFilter))
            return true;
    }
    return false;
}

} // namespace NContactList
