#pragma once

#include "resourceless_document.h"
#include "texts.h"

#include <QString>

namespace textconvertor {

class CSmileConvertor;

template <>
text::Internal convert<text::Internal, text::Html>(text::Html const& a_source, CSmileConvertor const* a_smiles);

// Reads HTML through a rich-text document that Qt builds of it, so that no
// tag reaches the internal text. HTML longer than kMaxHtmlLength is
// read as plain text by convert.
class ParseHtml
{
public:
    ParseHtml(QString const& a_html, CSmileConvertor const* a_smiles);

    void parse();
    QString const& result() const { return m_result; }

private:
    CResourcelessDocument m_document;
    QString m_result;
    CSmileConvertor const* m_smiles = nullptr;
};

} // namespace textconvertor
