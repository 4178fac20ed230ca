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
    // The folded caption and the uins are made at the first filter that
    // asks for them, and kept in step from then on: a list that is never
    // filtered never needs them, and a folded copy of each caption took
    // a block of its own.
    bool textsRead = false;

    // Reads the keys afresh from the contact, the folded texts only with
    // a_texts set or once they were read. They are folded again only when
    // they changed: every deferred pass reads every contact's keys, and
    // most have not changed. Answers whether the caption or a uin did.
    bool read(IZylContact& a_zylContact, bool a_texts);
    // Folds the caption read last and reads the uins; answers whether a
    // uin changed.
    bool readTexts(IZylContact& a_zylContact);
    // Whether the caption or one uin contains the case-folded filter; an
    // empty filter matches everything.
    bool matches(QString const& a_foldedFilter) const;

private:
    // The caption as the kernel gave it, shared with it.
    QString m_readCaption;
};

} // namespace NContactList
