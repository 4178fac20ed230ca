#include <weftline/serialize/xml.h>

#include <QXmlStreamReader>

namespace NSerialize {

namespace {

// The stream reader keeps its open elements on the heap, so it measures the
// depth of any text; what it cannot parse is left to the DOM parser to
// report.
template <typename Text> bool nestsWithinLimit(Text const& a_text, QString* a_error, int* a_line = nullptr)
{
    QXmlStreamReader reader(a_text);
    int depth = 0;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth) {
            if (a_error) {
                *a_error = QStringLiteral("elements nested deeper than %1 levels at line %2")
                               .arg(kMaxXmlDepth)
                               .arg(reader.lineNumber());
            }
            if (a_line)
                *a_line = int(reader.lineNumber());
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

template <typename Text>
bool setContentWithin(
    QDomDocument& a_document, Text const& a_text, QString* a_error, int* a_line = nullptr, int* a_column = nullptr)
{
    if (!nestsWithinLimit(a_text, a_error, a_line)) {
        a_document.clear();
        return false;
    }
    return a_document.setContent(a_text, false, a_error, a_line, a_column);
}

} // namespace

bool setBoundedContent(QDomDocument& a_document, QByteArray const& a_text, QString* a_error, int* a_line, int* a_column)
{
    return setContentWithin(a_document, a_text, a_error, a_line, a_column);
}

bool setBoundedContent(QDomDocument& a_document, QByteArray const& a_text, QString* a_error)
{
    return setContentWithin(a_document, a_text, a_error);
}

bool setBoundedContent(QDomDocument& a_document, QString const& a_text, QString* a_error)
{
    return setContentWithin(a_document, a_text, a_error);
}

} // namespace NSerialize
