#pragma once

namespace json {

// The deepest nesting of arrays and objects the reader accepts and the
// writer writes. Far beyond any real answer, and shallow enough that the
// recursive conversion of a tree that deep stays well within the stack.
constexpr int kMaxDepth = 512;

} // namespace json
