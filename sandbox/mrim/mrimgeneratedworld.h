#pragma once

#include "mrimworld.h"

namespace NSandbox::NMrim {

// A world for measurements: the user demo@mail.ru (password "demo") whose
// list holds a_contacts contacts c<n>@mail.ru, spread over three groups.
MrimWorld generatedMrimWorld(int a_contacts);
// The same user added to a_world, unless it knows demo@mail.ru already.
void addGeneratedMrimUser(MrimWorld& a_world, int a_contacts);

} // namespace NSandbox::NMrim
