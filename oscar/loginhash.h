#pragma once

#include <QByteArray>
#include <QString>

namespace NZylNetwork::NOscar {

// An ICQ server checks no more of a password than its first 8 characters;
// an AIM server checks all of it.
constexpr int kMaxIcqPasswordLength = 8;

// The password as sign-on uses it: all of it when a_whole, else its first
// kMaxIcqPasswordLength characters.
QString loginPassword(QString const& a_password, bool a_whole);

// The MD5 login hash of a_key for a_password, as loginPassword gave it: MD5
// over the key, the MD5 of the password in Latin-1 (a character beyond it
// counts as '?'), and the client string of the method; 16 raw bytes.
QByteArray loginHash(QByteArray const& a_key, QString const& a_password);

} // namespace NZylNetwork::NOscar
