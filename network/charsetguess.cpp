/*
 * Guesses an encoding from two signs: a small sum over every other leading byte, which suggests
 * UTF-16, and well-formed UTF-8 sequences. The two public functions try these signs in opposite
 * order and fall back to Windows-1251.
 */
#include "charsetguess.h"

namespace NZylNetwork {

namespace {

// Sums above this mean the sampled bytes carry text, not the zero half of
// UTF-16 code units.
constexpr int kZeroHalfLimit = 40;
// Both limits give five bytes at most: offsets 0, 2, 4, 6, 8 from an even start and 1, 3, 5, 7, 9
// from an odd one.
constexpr int kEvenSample = 10;
constexpr int kOddSample = 11;

int sampleSum(QByteArray const& a_bytes, int a_first, int a_sample)
{
    int const end = qMin(a_bytes.size(), a_sample);
    int sum = 0;
    for (int position = a_first; position < end; position += 2)
        sum += uchar(a_bytes.at(position));
    return sum;
}

// The range of the byte after a lead byte, and how many continuation bytes
// the lead announces; overlong forms, surrogates and code points past
// U+10FFFF fit no row, as decoders refuse them.
struct Utf8Lead
{
    uchar first;
    uchar last;
    uchar secondLow;
    uchar secondHigh;
    int continuations;
};

// The second byte's range does the narrowing: 0xED stops at 0x9F because ED A0 would begin the
// surrogate U+D800.
Utf8Lead const kUtf8Leads[] = {
    { 0xC2, 0xDF, 0x80, 0xBF, 1 },
    { 0xE0, 0xE0, 0xA0, 0xBF, 2 },
    { 0xE1, 0xEC, 0x80, 0xBF, 2 },
    { 0xED, 0xED, 0x80, 0x9F, 2 },
    { 0xEE, 0xEF, 0x80, 0xBF, 2 },
    { 0xF0, 0xF0, 0x90, 0xBF, 3 },
    { 0xF1, 0xF3, 0x80, 0xBF, 3 },
    { 0xF4, 0xF4, 0x80, 0x8F, 3 },
};

Utf8Lead const* utf8Lead(uchar a_byte)
{
    for (Utf8Lead const& lead : kUtf8Leads) {
        if (a_byte >= lead.first && a_byte <= lead.last)
            return &lead;
    }
    return nullptr;
}

bool isContinuation(uchar a_byte, uchar a_low = 0x80, uchar a_high = 0xBF)
{
    return a_byte >= a_low && a_byte <= a_high;
}

bool isUtf8(QByteArray const& a_bytes)
{
    int const size = a_bytes.size();
    int position = 0;
    while (position < size) {
        uchar const byte = uchar(a_bytes.at(position));
        if (byte < 0x80) {
            ++position;
            continue;
        }
        Utf8Lead const* const lead = utf8Lead(byte);
        // The length test comes first, so at() stays inside the array: E2 82 alone has 0 + 2 >= 2
        // and is refused as cut off.
        if (!lead || position + lead->continuations >= size
            || !isContinuation(uchar(a_bytes.at(position + 1)), lead->secondLow, lead->secondHigh))
            return false;
        for (int next = position + 2; next <= position + lead->continuations; ++next) {
            if (!isContinuation(uchar(a_bytes.at(next))))
                return false;
        }
        position += lead->continuations + 1;
    }
    // Plain ASCII and an empty array end up here too.
    return true;
}

} // namespace

QByteArray guessCharset(QByteArray const& a_bytes)
{
    if (a_bytes.size() % 2 == 0) {
        // Five Cyrillic letters in UTF-16BE have high bytes of 0x04, which sum to 20 and pass.
        // "Hi" gives 72 here and 105 below, so it goes on to the UTF-8 test.
        if (a_bytes.isEmpty() || sampleSum(a_bytes, 0, kEvenSample) <= kZeroHalfLimit)
            return QByteArrayLiteral("UTF-16BE");
        if (sampleSum(a_bytes, 1, kOddSample) <= kZeroHalfLimit)
            return QByteArrayLiteral("UTF-16LE");
    }
    return isUtf8(a_bytes) ? QByteArrayLiteral("UTF-8") : QByteArrayLiteral("Windows-1251");
}

QByteArray guessMessageCharset(QByteArray const& a_bytes)
{
    // The bytes 00 41 pass as two ASCII characters, where guessCharset() answers UTF-16BE;
    // readTextString() therefore sends text with a zero byte there instead.
    if (isUtf8(a_bytes))
        return QByteArrayLiteral("UTF-8");
    if (a_bytes.size() % 2 != 0)
        return QByteArrayLiteral("Windows-1251");
    // The array is never empty here, since isUtf8() accepts no bytes.
    if (sampleSum(a_bytes, 0, kEvenSample) <= kZeroHalfLimit)
        return QByteArrayLiteral("UTF-16BE");
    if (sampleSum(a_bytes, 1, kOddSample) <= kZeroHalfLimit)
        return QByteArrayLiteral("UTF-16LE");
    return QByteArrayLiteral("Windows-1251");
}

} // namespace NZylNetwork
