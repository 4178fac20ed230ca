#pragma once

#include "support/fakes/null_services.h"

// The application object as the kernel sees it, without a GUI core.
class CFakeApplication : public CNullZylApplication
{
};
