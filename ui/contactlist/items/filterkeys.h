#pragma once

#include <QString>
#include <QStringList>

class IZylContact;

namespace NContactList {

// What the name filter and the offline rule ask of a merged contact, kept
// by its entry so that a keystroke matches without calling into the kernel:
// the caption and uins case-folded, the presence and the unread flag.
struct FilterKeys
{
    QString caption;
    QStringList uins;
    bool connected = false;
    bool newMessages = false;
    // The uins are read at the first filter that asks for them: a list
    // that is never filtered never needs them.
    bool uinsRead = false;

    // Reads the keys afresh from the contact, the uins only with a_uins set.
    // The texts are folded again only when they changed: every deferred
    // pass reads every contact's keys, and most have not changed. Answers
    // whether the caption or a uin did.
    bool read(IZylContact& a_zylContact, bool a_uins);
    // Reads the uins alone; answers whether one changed.
    bool readUins(IZylContact& a_zylContact);
    // Whether the caption or one uin contains the case-folded filter; an
    // empty filter matches everything.
    bool matches(QString const& a_foldedFilter) const;

private:
    // The caption as the kernel gave it, shared with it.
    QString m_readCaption;
};

} // namespace NContactList
