#pragma once

#include <QString>

// Outside text (a nickname, a status text, a uin) in the form in which a tool
// tip shows it as text. Qt reads a tip that looks like rich text as HTML and
// loads the pictures it names; such a text goes escaped inside a paragraph
// that keeps its spaces and line breaks. Any other text stays as it is.
QString zylPlainToolTip(QString const& a_text);
