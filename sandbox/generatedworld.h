#pragma once

#include <QByteArray>

namespace NSandbox {

// As many contacts as the generated world's three groups number with their
// 16-bit item ids, the echo bot besides.
constexpr int kMaxGeneratedContacts = 3 * 0xFFFE;

// A world file for measurements: the demo ICQ account 100100 (password
// "demo100") with a_contacts contacts in three groups, of every status, the
// echo bot first.
QByteArray generatedWorld(int a_contacts);

} // namespace NSandbox
