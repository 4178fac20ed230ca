/*
 * Copies from a merged contact what the filter needs and compares it with the last reading. read
 * refreshes the flags and the caption, readTexts the uins, and matches then works on the copies
 * alone.
 */
#include "filterkeys.h"

#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>

namespace NContactList {

bool FilterKeys::read(IZylContact& a_zylContact, bool a_texts)
{
    bool changed = false;
    QString const readCaption = a_zylContact.caption();
    if (readCaption != m_readCaption) {
        m_readCaption = readCaption;
        if (textsRead)
            caption = readCaption.toCaseFolded();
        changed = true;
    }
    connected = a_zylContact.status().isConnected();
    newMessages = a_zylContact.hasNewMessages();
    // Read ahead of the return, so that a changed caption does not skip the uins. The two flags
    // above do not count as a change.
    bool const uinsChanged = a_texts && readTexts(a_zylContact);
    return changed || uinsChanged;
}

// Compares by position and reuses the list. With 111, 222, 333 held and 111, 444 read, the second
// is overwritten, the third erased, and the answer is true. A null iterator empties the list.
bool FilterKeys::readTexts(IZylContact& a_zylContact)
{
    if (!textsRead)
        caption = m_readCaption.toCaseFolded();
    bool changed = false;
    int count = 0;
    for (Ptr<IIterator<IContact>> contacts = a_zylContact.contactsIterator(); contacts && contacts->isValid();
         contacts->next(), ++count) {
        // Uins are digits or addresses in small letters: folding one that
        // needs no change allocates nothing.
        QString const uin = contacts->value()->uin().toCaseFolded();
        if (count < uins.size()) {
            if (uins.at(count) == uin)
                continue;
            uins[count] = uin;
        } else {
            uins.append(uin);
        }
        changed = true;
    }
    if (count < uins.size()) {
        uins.erase(uins.begin() + count, uins.end());
        changed = true;
    }
    textsRead = true;
    return changed;
}

// Needs readTexts to have run, as caption and uins are empty before it. A part is enough: 23 finds
// the uin 12345.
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
