/*
 * Cuts a password to the length the server checks and hashes it with the server's key; the cut has
 * to come first, as loginHash takes the password as given.
 */
#include "loginhash.h"

#include <QCryptographicHash>

namespace NZylNetwork::NOscar {

namespace {

char const kHashSalt[] = "AOL Instant Messenger (SM)";

} // namespace

QString loginPassword(QString const& a_password, bool a_whole)
{
    return a_whole ? a_password : a_password.left(kMaxIcqPasswordLength);
}

QByteArray loginHash(QByteArray const& a_key, QString const& a_password)
{
    QByteArray const inner = QCryptographicHash::hash(a_password.toLatin1(), QCryptographicHash::Md5);
    QCryptographicHash outer(QCryptographicHash::Md5);
    outer.addData(a_key);
    outer.addData(inner);
    // The array's terminating zero is left out of the hash.
    outer.addData(kHashSalt, int(sizeof(kHashSalt) - 1));
    return outer.result();
}

} // namespace NZylNetwork::NOscar
