#pragma once

#include "spaced_writer.h"
#include <zyl/textconvertor/smile_type.h>

namespace textconvertor {

// Writes an internal text as plain text: paragraphs on lines of their own,
// links set off by blanks, code spans as "{{{" and "}}}", smiles as codes.
class ConvertToPlainHelper : public SpacedWriter
{
public:
    void beginParse() { beginSpacing(); }
    void endParse() { }
    void message(bool) { }
    void paragraph(bool a_open);
    void code(bool a_open);
    void breaklinke();
    void tab();
    void text(QString const& a_text);
    void smile(Type const& a_type, QString const& a_alt);
    void link(QString const& a_address);
};

} // namespace textconvertor
