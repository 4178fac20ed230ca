#pragma once

#include "simple_html_policy.h"
#include <zyl/textconvertor/smile_type.h>

#include <QString>

class ISmileSet;

namespace textconvertor {
class CSmileConvertor;
}

// How the conversation page shows a message text: blanks kept, code blocks
// in fixed blanks, links that may be opened as anchors, smiles as the smile
// template's image of the current set or as their code. Every value that
// comes from the text is escaped exactly once. A message shows a bounded
// number of smiles, each two elements of the page; past it their codes stay
// text, so that a message made of smiles costs the page no more than text.
class ReplacmentForDisplayHtml
{
public:
    void setSmileConvertor(textconvertor::CSmileConvertor const* a_convertor) { m_convertor = a_convertor; }
    void setSmileSet(ISmileSet* a_set) { m_smileSet = a_set; }

    QString replaceSpace(bool a_inCode) const;
    QString replaceTab(bool a_inCode) const;
    QString replaceMM(bool a_open) const;
    QString replaceCode(bool a_open) const;
    QString replaceSmile(textconvertor::Type const& a_type, QString const& a_text);
    QString replaceLink(QString const& a_address) const;
    QString end(QString const& a_text) const;

private:
    QString smileFile(textconvertor::Type const& a_type) const;

    textconvertor::CSmileConvertor const* m_convertor = nullptr;
    ISmileSet* m_smileSet = nullptr;
    int m_smilesShown = 0;
    textconvertor::SimpleReplacmentForHtml m_paragraphs;
};

// The display HTML of a text in the internal format; empty for any other.
QString displayHtml(
    QString const& a_internal, textconvertor::CSmileConvertor const* a_convertor, ISmileSet* a_smileSet);
