#pragma once

#include <QString>

// File and folder names made from outside text (a uin, an account id), kept
// inside the folder they are put in.
namespace paths {

// "." or "..".
bool isDotName(QString const& a_name);
// Path separators become "_".
QString withoutSeparators(QString const& a_name);
// Also the characters a file name cannot hold become "_", and "." or ".."
// cannot name the folder or its parent.
QString safeName(QString const& a_name);

} // namespace paths
