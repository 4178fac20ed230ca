#pragma once

#include <QString>

// A text of the message window through Qt's translation, context "QObject".
QString translated(char const* a_text);
