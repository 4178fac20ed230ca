#pragma once

#include <QString>

// The addresses the search window searches by: the expression a whole text
// must match, case-sensitive.
QString searchEmailPattern();
