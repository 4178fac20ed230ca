#pragma once

#include "core/application/zylapplication.h"

// The application object the test program made in its main.
CZylApplication* runningApplication();
