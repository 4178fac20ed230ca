#pragma once

#include <QByteArray>

namespace NSandbox {

// A world file for measurements: the demo ICQ account 100100 (password
// "demo100") with a_contacts contacts in three groups, of every status, the
// echo bot first.
QByteArray generatedWorld(int a_contacts);

} // namespace NSandbox
