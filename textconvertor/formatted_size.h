#pragma once

namespace textconvertor {

// The longest received HTML and RTF texts read as formatted text, in UTF-16
// code units; a longer one is read as plain text, so that one message costs
// bounded time. Qt's HTML import takes time superlinear in the markup
// (quadratic in the number of images), and HTML arrives over ICQ alone, in
// one message SNAC of at most 8,000 bytes, which never decode to more than
// 8,000 code units. The RTF reader is linear, and RTF written by a client
// spends up to eight characters on one letter (\u escapes), so its bound
// leaves room for the longest messages people send.
constexpr int kMaxHtmlLength = 8000;
// Within that length Qt's import is still quadratic in the number of images;
// more images than this in one message are read as plain text.
constexpr int kMaxHtmlImages = 200;
constexpr int kMaxRtfLength = 256 * 1024;

} // namespace textconvertor
