#pragma once

#include <QString>

// The display word of a person's sex as the profile stores it: 1 female,
// 2 male, anything else "not given".
QString zylGenderText(int a_sex);
