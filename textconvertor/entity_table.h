#pragma once

#include <QString>

namespace textconvertor {

// The code unit of a named character reference, or 0 when the name is unknown.
ushort namedEntity(QString const& a_name);

// Numeric references 128 to 159 read as Windows-1252 bytes; others unchanged.
uint windows1252(uint a_value);

} // namespace textconvertor
