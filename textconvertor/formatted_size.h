#pragma once

namespace textconvertor {

// The longest HTML or RTF text that the readers read as formatted text, in
// UTF-16 code units; a longer one is read as plain text. Qt's HTML import
// takes time superlinear in the markup, and no real message comes near
// this: an ICQ message travels in one SNAC of at most 8,000 bytes.
constexpr int kMaxFormattedLength = 16 * 1024;

} // namespace textconvertor
