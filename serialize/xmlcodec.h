#pragma once

#include <QByteArray>

class QTextCodec;

namespace NSerialize {

// The codec of XML bytes by their first four, as the stream reader takes
// it before a declaration: a byte order mark of UTF-8, -16 or -32, or the
// zero bytes beside a leading '<' of UTF-16 or -32 without one; else UTF-8.
QTextCodec* leadingXmlCodec(QByteArray const& a_head);

// The codec the declaration at the start of a_head names; null when it names
// none or one unknown. a_read, when given, tells whether a_head's start was
// read: a declaration cut short leaves it false.
QTextCodec* declaredXmlCodec(QByteArray const& a_head, bool* a_read = nullptr);

} // namespace NSerialize
