#include "xmlcodec.h"

#include <QTextCodec>
#include <QXmlStreamReader>

namespace NSerialize {

QTextCodec* leadingXmlCodec(QByteArray const& a_head)
{
    struct Lead
    {
        char const* bytes;
        int size;
        char const* codec;
    };
    // Longer marks first: that of UTF-32LE begins as UTF-16LE's does.
    static Lead const kLeads[] = {
        { "\x00\x00\xFE\xFF", 4, "UTF-32" },
        { "\xFF\xFE\x00\x00", 4, "UTF-32" },
        { "<\x00\x00\x00", 4, "UTF-32LE" },
        { "\x00\x00\x00<", 4, "UTF-32BE" },
        { "\xFE\xFF", 2, "UTF-16" },
        { "\xFF\xFE", 2, "UTF-16" },
        { "<\x00", 2, "UTF-16LE" },
        { "\x00<", 2, "UTF-16BE" },
    };
    if (a_head.size() >= 4) {
        for (Lead const& lead : kLeads) {
            if (a_head.startsWith(QByteArray::fromRawData(lead.bytes, lead.size)))
                return QTextCodec::codecForName(lead.codec);
        }
    }
    return QTextCodec::codecForMib(106);
}

QTextCodec* declaredXmlCodec(QByteArray const& a_head, bool* a_read)
{
    QXmlStreamReader declaration(a_head);
    bool const read = declaration.readNext() == QXmlStreamReader::StartDocument;
    if (a_read)
        *a_read = read;
    QByteArray const name = declaration.documentEncoding().toLatin1();
    return name.isEmpty() ? nullptr : QTextCodec::codecForName(name);
}

} // namespace NSerialize
