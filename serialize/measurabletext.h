#pragma once

#include <QString>

namespace NSerialize {

// The text with each character that the DOM parser takes and the stream
// reader refuses put as "?": the control characters other than blanks and
// the references to what is no XML character, each "?" for a character of
// the reference. The stream reader then measures what the DOM parser reads,
// at the same places. A text without them is returned as it is.
QString measurableXml(QString const& a_text);

} // namespace NSerialize
