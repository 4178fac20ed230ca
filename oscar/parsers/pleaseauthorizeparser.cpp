/*
 * Reads a name with a one-byte length, then a text with a two-byte one.
 */
#include "parsers/pleaseauthorizeparser.h"

namespace NZylNetwork::NOscar {

qint64 CPleaseAuthorizeParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    packet()->appendValue(readString(a_body, read<unsigned char>(a_body, true)), NValues::Uin);
    QString text;
    // Keeps a body without a text from failing on the missing length.
    if (a_body->bytesAvailable() > 0)
        text = readTextString(a_body, read<unsigned short>(a_body, true));
    packet()->appendValue(text, NValues::MessageText);
    return before - a_body->bytesAvailable();
}

} // namespace NZylNetwork::NOscar
