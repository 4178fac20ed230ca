#pragma once

#include <weftline/reference/ptr.h>

#include <QString>

class IZylCore;
class QTextCursor;
class QTextDocument;

// The input editor's clipboard text: smiles travel as their codes in the
// default smile table. Without a smiles plug-in or table a smile goes out as
// its name and no code is read back, after one warning.
namespace clipboardtext {

QString documentToPlain(Ptr<IZylCore> const& a_core, QTextDocument const& a_document);
// Writes the plain text at the cursor with its smile codes, links and code
// blocks recognised.
void insertPlain(Ptr<IZylCore> const& a_core, QTextCursor const& a_cursor, QString const& a_plain);

} // namespace clipboardtext
