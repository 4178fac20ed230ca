#pragma once

#include <QString>

namespace NZylNetwork::NMailRu {

// What an offline message's mail-like text says: its sender and its text.
struct MrimOfflineText
{
    // The "From" header, trimmed; empty without one.
    QString sender;
    // The first body part decoded in the charset the headers name; the body
    // undecoded when no codec has that name or nothing comes out of it.
    QString text;
};

// Decodes the single-part layout (headers, an empty line, the Base64 of the
// text) and the multipart one (its first part). Lines end at U+000A, with
// or without U+000D before it.
MrimOfflineText decodeOfflineText(QString const& a_text);

} // namespace NZylNetwork::NMailRu
