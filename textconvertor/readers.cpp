/*
 * Free functions that wrap the plain-text reader and ConvertToInternal, building a new converter
 * for each call, so no state carries over between messages.
 */
#include "convert_to_internal.h"
#include "plain_parser.h"
#include <zyl/textconvertor/readers.h>

namespace textconvertor {

QString plainToInternal(QString const& a_plain, CSmileConvertor const* a_smiles)
{
    return convert<text::Internal, text::Plain>(text::Plain { a_plain }, a_smiles).value;
}

QString receivedToInternal(QByteArray const& a_bytes, QString const& a_mimeType, QByteArray const& a_charset,
    Ptr<ISmileTable const> const& a_table)
{
    return ConvertToInternal(a_mimeType, a_charset, a_table).convert(a_bytes);
}

QString detectReceivedMimeType(QByteArray const& a_bytes, QByteArray const& a_charset)
{
    // Detection gets the bytes and charset directly, so the MIME type stays empty and the smile
    // table null.
    return ConvertToInternal(QString(), a_charset, Ptr<ISmileTable const>()).detectMimeType(a_bytes, a_charset);
}

} // namespace textconvertor
