#pragma once

// Registers the compiled-in skeleton and smile template; a static library's
// resources are not registered by themselves. Safe to call again.
void initMessageWindowResources();
