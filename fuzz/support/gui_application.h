#pragma once

namespace fuzz {

// Makes the Qt GUI application that rich-text documents need, once per
// process, on the offscreen platform unless another one is chosen.
void ensureGuiApplication();

} // namespace fuzz
