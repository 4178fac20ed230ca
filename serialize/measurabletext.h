#pragma once

#include <QByteArray>
#include <QString>

namespace NSerialize {

// The text of XML bytes as the DOM parser decodes it: by the encoding its
// declaration names, else by its byte order mark, else as UTF-8.
QString decodedXml(QByteArray const& a_text);

// The text with each character that the DOM parser takes and the stream
// reader refuses put as "?": the control characters other than blanks and
// the references to what is no XML character, each "?" for a character of
// the reference. The stream reader then measures what the DOM parser reads,
// at the same places. A text without them is returned as it is.
QString measurableXml(QString const& a_text);

} // namespace NSerialize
