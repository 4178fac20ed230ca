#pragma once

#include "spaced_writer.h"
#include <zyl/textconvertor/smile_type.h>

namespace textconvertor {

// Writes an internal text as RTF; characters from U+0100 go out as "\u"
// escapes, code spans as "{\zylcode ...}".
class ConvertToRtfHelper : public SpacedWriter
{
public:
    void beginParse();
    void endParse();
    void message(bool) { }
    void paragraph(bool a_open);
    void code(bool a_open);
    void breaklinke();
    void tab();
    void text(QString const& a_text);
    void smile(Type const& a_type, QString const& a_alt);
    void link(QString const& a_address);
};

// Backslash and braces escaped, U+0000 and characters from U+0100 as "\u"
// with the signed 16-bit value readers expect and "?" as fallback.
QString rtfEscaped(QString const& a_text);

} // namespace textconvertor
