#pragma once

#include <QString>

// True for a Qt run-time version text older than 4.5.0 or without any part:
// such a library cannot group messages into blocks.
bool isOldQtVersion(QString const& a_version);
