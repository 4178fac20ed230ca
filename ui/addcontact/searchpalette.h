#pragma once

#include <QPalette>

// The fixed palette of the search window's kind chooser, table and Search
// button.
QPalette searchWindowPalette();
