/*
 * Turns HTML into internal text by letting Qt build a document of it and walking that document;
 * HTML over either limit goes to the plain-text reader instead, which keeps its markup as visible,
 * escaped characters.
 */
#include "html_reader.h"

#include "document_reader.h"
#include "formatted_size.h"
#include "plain_parser.h"

namespace textconvertor {

template <>
text::Internal convert<text::Internal, text::Html>(text::Html const& a_source, CSmileConvertor const* a_smiles)
{
    if (a_source.value.size() > kMaxHtmlLength
        || a_source.value.count(QLatin1String("<img"), Qt::CaseInsensitive) > kMaxHtmlImages)
        return convert<text::Internal, text::Plain>(text::Plain { a_source.value }, a_smiles);
    ParseHtml reader(a_source.value, a_smiles);
    reader.parse();
    return text::Internal { reader.result() };
}

ParseHtml::ParseHtml(QString const& a_html, CSmileConvertor const* a_smiles)
    : m_smiles(a_smiles)
{
    // Loaded here, so parse only has to walk the finished document.
    m_document.setHtml(a_html);
}

void ParseHtml::parse()
{
    ParseQTextDocument reader(m_smiles, &m_document, true);
    reader.parse();
    m_result = reader.result();
}

} // namespace textconvertor
