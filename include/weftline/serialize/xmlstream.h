#pragma once

#include <weftline/serialize/flattree.h>

#include <QByteArray>
class QIODevice;

namespace NSerialize {

// Writes the tree as the UTF-8 text that toXml gives it with an indent of
// one space (QDomDocument::toByteArray(1)), byte for byte, in parts of a
// few kilobytes: the whole text is never held in memory. False when the
// device refused a part.
bool writeXml(QIODevice& a_device, CFlatTree const& a_tree);

// The same bytes whole, exactly sized: the text of a large list is half
// the size it has as UTF-16.
QByteArray xmlUtf8(CFlatTree const& a_tree);

// Writes every byte: a device that fills (a disk) takes part of a write
// without an error, so the rest is written again and the refusal gives its
// reason. False when a part was refused.
bool writeAll(QIODevice& a_device, QByteArray const& a_bytes);

} // namespace NSerialize
