#pragma once

#include "texts.h"

#include <QString>

class QTextBlock;
class QTextDocument;

namespace textconvertor {

class CSmileConvertor;

// Reads a rich-text document into the internal format: one paragraph per
// block, image objects as smile elements, "{{{" ... "}}}" as code spans,
// every plain piece through the plain-text reader's fragment mode.
class ParseQTextDocument
{
public:
    ParseQTextDocument(CSmileConvertor const* a_smiles, QTextDocument const* a_document, bool a_keepCodes);

    void parse();
    QString const& result() const { return m_result; }

private:
    void parseTextBlock(QTextBlock const& a_block);
    void parseText(QString a_text);
    void appendSmile(QString const& a_imageName, int a_count);
    void appendPart();
    void openParagraph();
    void closeParagraph();
    void openCode();
    void closeCode();

    CSmileConvertor const* m_smiles = nullptr;
    QTextDocument const* m_document = nullptr;
    bool m_keepCodes = false;
    QString m_result;
    QString m_part;
    bool m_paragraphOpen = false;
    bool m_codeOpen = false;
};

} // namespace textconvertor
