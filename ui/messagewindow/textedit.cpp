#include "textedit.h"

#include <weftline/reference/asserter.h>
#include <zyl/gui/iguiplugin.h>

#include <QTextCursor>
#include <QTextImageFormat>

CTextEdit::CTextEdit(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent)
    : QTextEdit(a_parent)
    , m_plugin(a_plugin)
{
    ZYL_ASSERT(connect(this, &QTextEdit::textChanged, this, &CTextEdit::editTextChanged));
}

void CTextEdit::clearMessage()
{
    document()->clear();
}

bool CTextEdit::isEmpty() const
{
    return document()->toPlainText().trimmed().isEmpty();
}

void CTextEdit::insertSmile(QString const& a_smile)
{
    QTextImageFormat format;
    format.setName(a_smile);
    textCursor().insertText(QString(QChar::ObjectReplacementCharacter), format);
}

void CTextEdit::insertText(QString const& a_text)
{
    textCursor().insertText(a_text);
}

void CTextEdit::focusInEvent(QFocusEvent* a_event)
{
    QTextEdit::focusInEvent(a_event);
    emit focused();
}

void CTextEdit::editTextChanged()
{
    emit textExists(!isEmpty());
}
