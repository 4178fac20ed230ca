#pragma once

#include <QString>

namespace textconvertor {

class CSmileConvertor;

// What the plain and RTF writers share: paragraph separators and the blanks
// that set a link off from the words around it.
class SpacedWriter
{
public:
    void setSmiles(CSmileConvertor const* a_smiles) { m_smiles = a_smiles; }
    QString const& result() const { return m_result; }

protected:
    void beginSpacing();
    // True when the opening paragraph needs a separator written before it.
    bool openParagraph();
    void closeParagraph();
    // Output that is not text: breaks, tabulators, control words.
    void writeMark(QString const& a_written);
    // Text, given as read (for the blank rule) and as written.
    void writeText(QString const& a_text, QString const& a_written);
    void writeLink(QString const& a_written);

    CSmileConvertor const* m_smiles = nullptr;
    bool m_paragraphStart = true;
    bool m_pendingBlank = false;
    QString m_result;
};

} // namespace textconvertor
