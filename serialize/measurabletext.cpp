#include "measurabletext.h"
#include "xmlcodec.h"

#include <weftline/serialize/xml.h>

#include <QTextCodec>

namespace NSerialize {

namespace {

// The longest reference a text may need: "&#x10FFFF;" and leading zeros.
constexpr int kMaxReference = 16;

bool isXmlCharacter(uint a_code)
{
    return a_code == 0x9 || a_code == 0xA || a_code == 0xD || (a_code >= 0x20 && a_code <= 0xD7FF)
        || (a_code >= 0xE000 && a_code <= 0xFFFD) || (a_code >= 0x10000 && a_code <= 0x10FFFF);
}

// The length of the character reference at a_at when it names what is no
// XML character; 0 for any other text.
int badReferenceLength(QString const& a_text, int a_at)
{
    int const size = a_text.size();
    if (a_at + 3 >= size || a_text.at(a_at + 1) != QLatin1Char('#'))
        return 0;
    bool const hex = a_text.at(a_at + 2) == QLatin1Char('x');
    int const digitsFrom = a_at + (hex ? 3 : 2);
    int end = digitsFrom;
    while (end < size && end - a_at < kMaxReference && a_text.at(end) != QLatin1Char(';'))
        ++end;
    if (end >= size || a_text.at(end) != QLatin1Char(';') || end == digitsFrom)
        return 0;
    // What is no number is left to the stream reader to refuse.
    bool number = false;
    uint const code = a_text.midRef(digitsFrom, end - digitsFrom).toUInt(&number, hex ? 16 : 10);
    return number && !isXmlCharacter(code) ? end + 1 - a_at : 0;
}

} // namespace

QString decodedXml(QByteArray const& a_text)
{
    QTextCodec* const declared = declaredXmlCodec(a_text);
    return (declared ? declared : leadingXmlCodec(a_text))->toUnicode(a_text);
}

QString measurableXml(QString const& a_text)
{
    QString result = a_text;
    int const size = a_text.size();
    QChar const* const text = a_text.constData();
    for (int at = 0; at < size; ++at) {
        ushort const code = text[at].unicode();
        if (code < 0x20 && !isXmlCharacter(code)) {
            result[at] = QLatin1Char('?');
        } else if (code == '&') {
            int const length = badReferenceLength(a_text, at);
            for (int in = at; in < at + length; ++in)
                result[in] = QLatin1Char('?');
        }
    }
    return result;
}

} // namespace NSerialize
