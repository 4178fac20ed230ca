/*
 * Compares two identifiers through a case-folded key without spaces, so that "Ab C1" and "abc1"
 * match.
 */
#include "samecontact.h"

namespace NZylNetwork::NOscar {

namespace {

QString contactKey(QString const& a_uin)
{
    QString key = a_uin.toCaseFolded();
    key.remove(QLatin1Char(' '));
    return key;
}

} // namespace

bool isSameContact(QString const& a_left, QString const& a_right)
{
    return contactKey(a_left) == contactKey(a_right);
}

} // namespace NZylNetwork::NOscar
