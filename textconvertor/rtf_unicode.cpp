/*
 * Converts between UTF-16 units and RTF's signed numbers: U+FFFF becomes -1, and -1 becomes U+FFFF
 * again.
 */
#include "rtf_unicode.h"

namespace textconvertor {
namespace {

constexpr int kSigned16Limit = 32768;
constexpr int kUnitRange = 65536;

} // namespace

int rtfUnicodeValue(QChar a_unit)
{
    int const code = a_unit.unicode();
    return code < kSigned16Limit ? code : code - kUnitRange;
}

QChar fromRtfUnicodeValue(int a_value)
{
    // The remainder of a negative value is negative, so the range is added before the second one
    // is taken: -1 gives 65535.
    return QChar(ushort(((a_value % kUnitRange) + kUnitRange) % kUnitRange));
}

} // namespace textconvertor
