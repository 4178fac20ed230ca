#pragma once

#include "packedtree.h"

#include <weftline/serialize/packedbytes.h>

#include <QString>

namespace NSerialize {

// A packed list read one child at a time, each child whole: where its bytes
// are, and whether it is an item of the list (its tag the item tag), with,
// of an item, its text and its first id child's text.
class CPackedListReader
{
public:
    struct Child
    {
        int from = 0;
        int to = 0;
        bool isItem = false;
        QString text;
        QString id;
        bool hasChildren = false;
        // Where its own subtree begins.
        int subtree = 0;
    };

    // The bytes must not be empty.
    CPackedListReader(CPackedBytes const& a_bytes, QString const& a_itemTag, QString const& a_idTag);

    int topCount() const { return m_reader.topCount(); }
    bool atEnd() const { return !m_more; }
    // Reads the next child into a_child; false, leaving it as it was, once
    // every one is read.
    bool next(Child& a_child);

private:
    // A tag known by number is always packed by number.
    bool tagIs(int a_number, QString const& a_tag) const;

    CPackedBytes m_bytes;
    CPackedReader m_reader;
    bool m_more = false;
    int m_itemTagNumber;
    QString m_itemTag;
    int m_idTagNumber;
    QString m_idTag;
};

} // namespace NSerialize
