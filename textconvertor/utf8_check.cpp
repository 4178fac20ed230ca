/*
 * Checks that bytes have the form of UTF-8 and hold no unwanted control characters, and repairs
 * strings by that same check. The string functions encode to UTF-8 first and leave the verdict to
 * the byte scan.
 */
#include <zyl/textconvertor/utf8_check.h>

#include <weftline/reference/asserter.h>

namespace {

// Besides printable ASCII, only 0x07 to 0x0A, form feed, carriage return and escape pass; vertical
// tab (0x0B) and delete (0x7F) do not.
bool isAcceptableAscii(uchar a_byte)
{
    return (a_byte >= 0x07 && a_byte <= 0x0A) || a_byte == 0x0C || a_byte == 0x0D || a_byte == 0x1B
        || (a_byte >= 0x20 && a_byte <= 0x7E);
}

// Continuation bytes a lead byte announces; -1 for a byte that cannot lead.
int continuationCount(uchar a_byte)
{
    if (a_byte < 0xC0)
        return -1;
    if (a_byte < 0xE0)
        return 1;
    if (a_byte < 0xF0)
        return 2;
    if (a_byte < 0xF8)
        return 3;
    if (a_byte < 0xFC)
        return 4;
    if (a_byte < 0xFE)
        return 5;
    return -1;
}

bool isContinuation(uchar a_byte)
{
    return a_byte >= 0x80 && a_byte <= 0xBF;
}

} // namespace

bool isUtf8Correct(QByteArray const& a_bytes)
{
    int const size = a_bytes.size();
    int at = 0;
    while (at < size) {
        uchar const byte = uchar(a_bytes.at(at));
        // A zero byte ends the scan as it would end a C string; the bytes behind it are not looked
        // at.
        if (byte == 0)
            return true;
        if (byte < 0x80) {
            if (!isAcceptableAscii(byte))
                return false;
            ++at;
            continue;
        }
        int const following = continuationCount(byte);
        // The last continuation byte must lie inside the array: a lead 0xE2 at index 1 needs
        // indexes 2 and 3, so a size of 3 fails.
        if (following < 0 || at + following >= size)
            return false;
        for (int i = 1; i <= following; ++i) {
            if (!isContinuation(uchar(a_bytes.at(at + i))))
                return false;
        }
        at += following + 1;
    }
    return true;
}

bool isStringCorrect(QString const& a_text)
{
    return isUtf8Correct(a_text.toUtf8());
}

QString correctString(QString const& a_text, QString const& a_replacement)
{
    // The replacement goes into the result unchecked, so it has to pass the check itself.
    ZYL_ASSERT(isStringCorrect(a_replacement));
    QString result;
    result.reserve(a_text.size());
    for (QChar const unit : a_text) {
        if (isStringCorrect(QString(unit)))
            result += unit;
        else
            result += a_replacement;
    }
    return result;
}
