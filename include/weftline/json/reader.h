#pragma once

#include <QString>
#include <QVariant>

namespace json {

// JSON text to a QVariant tree: objects as QVariantMap, arrays as
// QVariantList, strings as QString, true and false as bool, null as an
// invalid QVariant, integers as 64-bit integers (unsigned only beyond the
// signed range), other numbers as double.
class CReader
{
public:
    // Text that does not parse, holds a 0 byte or nests arrays and objects
    // deeper than kMaxDepth throws a new std::logic_error by pointer whose
    // message tells the parse error and where; the catcher owns it.
    QVariant read(QString const& a_text);
};

} // namespace json
