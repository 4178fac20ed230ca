#pragma once

#include <weftline/serialize/flatcursor.h>
#include <weftline/serialize/flattree.h>

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

namespace NSerialize {

// The text that toXml gives a flat tree with an indent of one space
// (QDomDocument::toString(1)), made a part of a few kilobytes at a time as
// it is asked for. Each part ends after markup, never inside a text, so
// that it converts to UTF-8 as its share of the whole. The tree must
// outlive the parts and not change.
class CXmlParts
{
public:
    explicit CXmlParts(CFlatTree const& a_tree);

    // The next part; null once the text is complete.
    QString next();

private:
    struct Open
    {
        QString tag;
        int depth = 0;
    };

    void writeNode(FlatNode const& a_node, bool a_hasChildren);
    // Ends the open elements at a_depth and deeper.
    void close(int a_depth);

    CFlatCursor m_cursor;
    std::vector<Open> m_open;
    bool m_afterText = false;
    bool m_done = false;
    QString m_part;
};

// Writes the tree's text as UTF-8 (QDomDocument::toByteArray(1)), byte for
// byte, a part at a time: the whole text is never held in memory. False
// when the device refused a part.
bool writeXml(QIODevice& a_device, CFlatTree const& a_tree);

// The same bytes whole, exactly sized: the text of a large list is half
// the size it has as UTF-16.
QByteArray xmlUtf8(CFlatTree const& a_tree);

// Writes every byte: a device that fills (a disk) takes part of a write
// without an error, so the rest is written again and the refusal gives its
// reason. False when a part was refused.
bool writeAll(QIODevice& a_device, QByteArray const& a_bytes);

} // namespace NSerialize
