#pragma once

#include <zyl/application/zylapplication.h>

// The application object the test program made in its main.
CZylApplication* runningApplication();
