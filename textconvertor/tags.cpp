/*
 * Defines the tag strings of the internal format, each once for the whole program.
 */
#include "tags.h"

namespace textconvertor {

QString const openMessageTag = QStringLiteral("<mm>");
QString const closeMessageTag = QStringLiteral("</mm>");
QString const openParagraphTag = QStringLiteral("<p>");
QString const closePagaraphTag = QStringLiteral("</p>");
QString const breakLineTag = QStringLiteral("<br>");
QString const tabTag = QStringLiteral("<tab>");
QString const openCodeTag = QStringLiteral("<code>");
QString const closeCodeTag = QStringLiteral("</code>");
QString const openLinkTag = QStringLiteral("<link>");
QString const closeLinkTag = QStringLiteral("</link>");
// A template for QString::arg, which puts the address in place of %1.
QString const linkTag = QStringLiteral("<link>%1</link>");
QString const openSmileTag = QStringLiteral("<sm>");
// Lacks the closing bracket, so as a prefix it also matches an opening tag that carries more than
// its name.
QString const openSmileTagPart = QStringLiteral("<sm");
QString const closeSmileTag = QStringLiteral("</sm>");

} // namespace textconvertor
