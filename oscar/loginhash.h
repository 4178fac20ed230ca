#pragma once

#include <QByteArray>
#include <QString>

namespace NZylNetwork::NOscar {

// An OSCAR server checks no more of a password than its first 8 characters.
constexpr int kMaxPasswordLength = 8;

// The password as sign-on uses it: its first kMaxPasswordLength characters.
QString loginPassword(QString const& a_password);

// The MD5 login hash of a_key for a_password: MD5 over the key, the MD5 of
// the password's login form in Latin-1 (a character beyond it counts as
// '?'), and the client string of the method; 16 raw bytes.
QByteArray loginHash(QByteArray const& a_key, QString const& a_password);

} // namespace NZylNetwork::NOscar
