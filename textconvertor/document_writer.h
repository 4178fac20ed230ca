#pragma once

#include <zyl/textconvertor/smile_type.h>

#include <QString>
#include <QTextCursor>

namespace textconvertor {

// Writes an internal text into a rich-text document at a cursor: links as
// anchors, smiles as images named "name[:variant]", code spans in a fixed
// font between "{{{" and "}}}" so that the document reads back the same.
class ConvertToQTextDocumentHelper
{
public:
    void setCursor(QTextCursor const& a_cursor) { m_cursor = a_cursor; }
    QTextCursor const& cursor() const { return m_cursor; }

    void beginParse();
    void endParse() { }
    void message(bool) { }
    void paragraph(bool a_open);
    void code(bool a_open);
    void breaklinke();
    void tab();
    void text(QString const& a_text);
    void smile(Type const& a_type, QString const& a_alt);
    void link(QString const& a_address);

private:
    bool m_paragraphStart = true;
    int m_codeDepth = 0;
    QTextCursor m_cursor;
    QString m_savedFamily;
    bool m_savedFixedPitch = false;
};

// Inserts a whole internal text at the cursor.
void insertInternal(QTextCursor const& a_cursor, QString const& a_internal);

} // namespace textconvertor
