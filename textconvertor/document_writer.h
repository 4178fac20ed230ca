#pragma once

#include <zyl/textconvertor/smile_type.h>

#include <QString>
#include <QTextCursor>

#include <functional>

namespace textconvertor {

// Whether a picture name ("name[:variant]") is one the view can show.
using SmileFilter = std::function<bool(QString const&)>;

// Writes an internal text into a rich-text document at a cursor: links as
// anchors, smiles as images named "name[:variant]", code spans in a fixed
// font between "{{{" and "}}}" so that the document reads back the same.
class ConvertToQTextDocumentHelper
{
public:
    void setCursor(QTextCursor const& a_cursor) { m_cursor = a_cursor; }
    void setSmileFilter(SmileFilter a_filter) { m_knownSmile = std::move(a_filter); }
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
    SmileFilter m_knownSmile;
};

// Inserts a whole internal text at the cursor. With a filter, a smile whose
// picture name it refuses is written as text (the code typed for it, else
// its name between "*"): a stored or received name never reaches the
// document as a picture that it would try to load.
void insertInternal(QTextCursor const& a_cursor, QString const& a_internal, SmileFilter const& a_knownSmile = {});

} // namespace textconvertor
