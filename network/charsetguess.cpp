#include "charsetguess.h"

namespace NZylNetwork {

namespace {

// Sums above this mean the sampled bytes carry text, not the zero half of
// UTF-16 code units.
constexpr int kZeroHalfLimit = 40;
constexpr int kEvenSample = 10;
constexpr int kOddSample = 11;
constexpr int kLongestSequenceTail = 5;

int sampleSum(QByteArray const& a_bytes, int a_first, int a_sample)
{
    int const end = qMin(a_bytes.size(), a_sample);
    int sum = 0;
    for (int position = a_first; position < end; position += 2)
        sum += uchar(a_bytes.at(position));
    return sum;
}

// The continuation bytes that a lead byte announces: the 1 bits after its top bit.
int continuationCount(uchar a_lead)
{
    int count = 0;
    for (uchar mask = 0x40; mask != 0 && (a_lead & mask); mask >>= 1)
        ++count;
    return count;
}

bool isUtf8(QByteArray const& a_bytes)
{
    int const size = a_bytes.size();
    int position = 0;
    while (position < size) {
        uchar const lead = uchar(a_bytes.at(position));
        if (lead < 0x80) {
            ++position;
            continue;
        }
        int const count = continuationCount(lead);
        if (count == 0 || count > kLongestSequenceTail || position + count >= size)
            return false;
        for (int next = position + 1; next <= position + count; ++next) {
            if ((uchar(a_bytes.at(next)) & 0xC0) != 0x80)
                return false;
        }
        position += count + 1;
    }
    return true;
}

} // namespace

QByteArray guessCharset(QByteArray const& a_bytes)
{
    if (a_bytes.size() % 2 == 0) {
        if (a_bytes.isEmpty() || sampleSum(a_bytes, 0, kEvenSample) <= kZeroHalfLimit)
            return QByteArrayLiteral("UTF-16BE");
        if (sampleSum(a_bytes, 1, kOddSample) <= kZeroHalfLimit)
            return QByteArrayLiteral("UTF-16LE");
    }
    return isUtf8(a_bytes) ? QByteArrayLiteral("UTF-8") : QByteArrayLiteral("Windows-1251");
}

QByteArray guessMessageCharset(QByteArray const& a_bytes)
{
    if (isUtf8(a_bytes))
        return QByteArrayLiteral("UTF-8");
    if (a_bytes.size() % 2 != 0)
        return QByteArrayLiteral("Windows-1251");
    if (sampleSum(a_bytes, 0, kEvenSample) <= kZeroHalfLimit)
        return QByteArrayLiteral("UTF-16BE");
    if (sampleSum(a_bytes, 1, kOddSample) <= kZeroHalfLimit)
        return QByteArrayLiteral("UTF-16LE");
    return QByteArrayLiteral("Windows-1251");
}

} // namespace NZylNetwork
