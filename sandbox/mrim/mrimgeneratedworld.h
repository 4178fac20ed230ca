#pragma once

#include "mrimworld.h"

namespace NSandbox::NMrim {

// A world for measurements: the user demo@mail.ru (password "demo") whose
// list holds a_contacts contacts c<n>@mail.ru, spread over three groups.
MrimWorld generatedMrimWorld(int a_contacts);

} // namespace NSandbox::NMrim
