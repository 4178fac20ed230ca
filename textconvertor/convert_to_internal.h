#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/textconvertor/smile_table.h>

#include <QByteArray>
#include <QString>

namespace textconvertor {

// The entrance of every received text: decodes the bytes with their
// charset, detects the format when none was given and reads it into the
// internal format with the sender's smile table.
class ConvertToInternal
{
public:
    ConvertToInternal(QString const& a_mimeType, QByteArray const& a_charset, Ptr<ISmileTable const> const& a_table);

    QString convert(QByteArray const& a_bytes) const;
    // "text/rtf", "text/html" or "text/plain"; null when the charset names no codec.
    QString detectMimeType(QByteArray const& a_bytes, QByteArray const& a_charset) const;

private:
    QString m_mimeType;
    QByteArray m_charset;
    Ptr<ISmileTable const> m_table;
};

} // namespace textconvertor

bool isRtfString(QString const& a_text);
bool isHtmlString(QString const& a_text);
