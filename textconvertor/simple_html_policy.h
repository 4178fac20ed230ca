#pragma once

#include <zyl/textconvertor/smile_type.h>

#include <QString>

namespace textconvertor {

class CSmileConvertor;

// The HTML that protocols receive: smiles as their codes, links as anchors,
// paragraphs and line breaks as "<br>".
class SimpleReplacmentForHtml
{
public:
    void setSmiles(CSmileConvertor const* a_smiles) { m_smiles = a_smiles; }

    QString replaceSpace(bool a_inCode) const;
    QString replaceTab(bool a_inCode) const;
    QString replaceMM(bool a_open) const;
    QString replaceCode(bool a_open) const;
    QString replaceSmile(Type const& a_type, QString const& a_alt) const;
    QString replaceLink(QString const& a_address) const;
    QString end(QString const& a_text) const;

private:
    CSmileConvertor const* m_smiles = nullptr;
};

} // namespace textconvertor
