#pragma once

#include <zyl/textconvertor/smile_records.h>

#include <QDomElement>
#include <QString>

// Reading a smile-table file: only direct child elements are read, and a
// missing "name", "main" or "alt" reads as empty text.
namespace NSmiles {

// The document element of the file; raises smileTableReadError,
// smileTableXmlParseError or smileTableInvalieError.
QDomElement loadSmilesSchema(QString const& a_path);

textconvertor::Smile loadSmile(QDomElement const& a_element);
textconvertor::Specify loadSpecify(QDomElement const& a_element);
// Only a "reg_exp" of exactly "1" makes the code a pattern.
textconvertor::Instance loadInstance(QDomElement const& a_element);

} // namespace NSmiles
