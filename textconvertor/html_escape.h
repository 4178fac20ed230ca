#pragma once

#include <QString>
#include <QStringRef>

namespace textconvertor {

// Appends the text with "<", ">", "&" and the double quote escaped, as
// QString::toHtmlEscaped does, without building a temporary per piece.
void appendHtmlEscaped(QString& a_target, QStringRef a_text);

} // namespace textconvertor
