#pragma once

#include <QChar>

namespace textconvertor {

// RTF carries a UTF-16 unit in "\\u" as a signed 16-bit value: units above
// 32767 are written negative.
int rtfUnicodeValue(QChar a_unit);
QChar fromRtfUnicodeValue(int a_value);

} // namespace textconvertor
