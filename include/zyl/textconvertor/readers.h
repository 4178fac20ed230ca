#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/textconvertor/smile_table.h>

#include <QByteArray>
#include <QString>

namespace textconvertor {

class CSmileConvertor;

// Plain text read into the internal format: links, codes and line breaks
// marked, everything else escaped; a null convertor recognises no smile.
QString plainToInternal(QString const& a_plain, CSmileConvertor const* a_smiles);
// Received bytes read into the internal format: an empty MIME type is
// detected from the bytes, and a charset that names no codec gives the
// internal form of the unsupported-format notice.
QString receivedToInternal(QByteArray const& a_bytes, QString const& a_mimeType, QByteArray const& a_charset,
    Ptr<ISmileTable const> const& a_table);
// "text/rtf", "text/html" or "text/plain"; null when the charset names no
// codec.
QString detectReceivedMimeType(QByteArray const& a_bytes, QByteArray const& a_charset);

} // namespace textconvertor
