/*
 * Writes each element of an internal text as plain characters, leaving the spacing between them to
 * the SpacedWriter base.
 */
#include "plain_writer.h"

#include "smile_code.h"

namespace textconvertor {

void ConvertToPlainHelper::paragraph(bool a_open)
{
    if (!a_open)
        closeParagraph();
    else if (openParagraph())
        m_result += QLatin1Char('\n');
}

void ConvertToPlainHelper::code(bool a_open)
{
    // Goes through text, so the braces are spaced like any other text.
    text(a_open ? QStringLiteral("{{{") : QStringLiteral("}}}"));
}

void ConvertToPlainHelper::breaklinke()
{
    writeMark(QStringLiteral("\n"));
}

void ConvertToPlainHelper::tab()
{
    writeMark(QStringLiteral("\t"));
}

void ConvertToPlainHelper::text(QString const& a_text)
{
    writeText(a_text, a_text);
}

void ConvertToPlainHelper::smile(Type const& a_type, QString const&)
{
    // The alternative text is ignored; the code comes from the smile's type.
    text(smileCode(m_smiles, a_type));
}

void ConvertToPlainHelper::link(QString const& a_address)
{
    writeLink(a_address);
}

} // namespace textconvertor
