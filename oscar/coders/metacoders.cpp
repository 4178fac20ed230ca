/*
 * Builds two ICQ meta requests as nested envelopes, from the innermost value outwards, because a
 * layer's length precedes its content. In both classes write calls down through the other methods,
 * which gather their inner part in memory before adding their own header. The envelope's numbers
 * are little-endian while those of the directory query within it are big-endian, so the flag
 * passed to the writers matters at each step.
 */
#include "coders/metacoders.h"

#include "oscarconstants.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kMetaRequestTlv = 0x0001;
constexpr unsigned short kMetaRequestType = 2000;
constexpr unsigned short kMetaSearchWord = 0x0001;
constexpr unsigned short kMetaInfoListTlv = 0x0003;
constexpr unsigned short kMetaInfoEntry = 0x0055;

// What opens the body of a directory query and of an own-information update.
QByteArray const kMetaQueryPrefix = QByteArray::fromHex("05b900028000000000000006000100020002000004e3000000020002");
QByteArray const kMetaSetInfoPrefix = QByteArray::fromHex("05b900038000000000000006000100020002000004e300000002");

// The keys an update writes.
QStringList const kMetaInfoKeys = { PROPERTIES::Email, PROPERTIES::Affilation, PROPERTIES::NickName, PROPERTIES::Family,
    PROPERTIES::Name, PROPERTIES::About };

// The account's number as the envelope carries it; 0 when it is no number.
quint32 metaOwnNumber(QString const& a_uin)
{
    bool number = false;
    // toUInt also fails above 4294967295 and on an empty text, so both give 0. Base 10 reads
    // leading zeros as decimal: "0123" gives 123.
    quint32 const value = a_uin.toUInt(&number, 10);
    return number ? value : 0;
}

// a_bytes after their little-endian 16-bit length.
qint64 writeMetaLengthPrefixed(QIODevice* a_device, QByteArray const& a_bytes)
{
    return CCoder::writeInteger(a_device, quint16(a_bytes.size()), false) + a_device->write(a_bytes);
}

} // namespace

qint64 CInfoRequestCoder::write(QIODevice* a_device)
{
    QByteArray const body = gather([this](QIODevice* a_body) { writeSearchData(a_body); });
    return writeSnacData(a_device, body);
}

qint64 CInfoRequestCoder::writeSearchData(QIODevice* a_device)
{
    QByteArray const request = gather([this](QIODevice* a_body) { writeRequestData(a_body); });
    return writeTlvRawData(a_device, kMetaRequestTlv, request);
}

// The fixed fields take 10 bytes, 4 + 2 + 2 + 2, and the length counts them together with the
// parameters. An e-mail lookup for a 4-byte text has 6 bytes of parameters with their own length
// word, so this length is 16 and the TLV value 18 bytes.
qint64 CInfoRequestCoder::writeRequestData(QIODevice* a_device)
{
    unsigned short const sequence = packet()->value<unsigned short>(NValues::RequestCode);
    unsigned short const subtype = packet()->value<unsigned short>(NValues::Type);
    QString const uin = packet()->value<QString>(NValues::Uin);
    QByteArray const request = gather([&](QIODevice* a_body) {
        writeInteger(a_body, metaOwnNumber(uin), false);
        writeInteger(a_body, kMetaRequestType, false);
        writeInteger(a_body, sequence, false);
        writeInteger(a_body, subtype, false);
        writeRequestParams(a_body);
    });
    return writeMetaLengthPrefixed(a_device, request);
}

qint64 CInfoRequestCoder::writeRequestParams(QIODevice* a_device)
{
    QString const text = packet()->value<QString>(NValues::Params);
    unsigned short const subtype = packet()->value<unsigned short>(NValues::Type);
    QByteArray params;
    // Only the e-mail lookup sends the text as it is; any other subtype takes the directory form.
    if (subtype == kMetaEmailLookup) {
        params = text.toUtf8();
    } else {
        unsigned short const page = packet()->value<unsigned short>(NValues::SearchOption);
        QByteArray const search = gather([&](QIODevice* a_body) { writeSearchParam(a_body, text); });
        params = gather([&](QIODevice* a_body) {
            a_body->write(kMetaQueryPrefix);
            writeInteger(a_body, page, true);
            writeInteger(a_body, kMetaSearchWord, true);
            // search holds the field, the text's length and the text: a 5-byte text makes it 9
            // bytes.
            writeInteger(a_body, quint16(search.size()), true);
            a_body->write(search);
        });
    }
    return writeMetaLengthPrefixed(a_device, params);
}

qint64 CInfoRequestCoder::writeSearchParam(QIODevice* a_device, QString const& a_text)
{
    unsigned short const field = packet()->value<unsigned short>(NValues::SearchKey);
    QByteArray const text = a_text.toUtf8();
    return writeInteger(a_device, field, true) + writeInteger(a_device, quint16(text.size()), true)
        + a_device->write(text);
}

qint64 CSetInfoCoder::write(QIODevice* a_device)
{
    packet()->value<QHash<QString, QVariant>>(NValues::Params);
    QByteArray const body = gather([this](QIODevice* a_body) { writeParams(a_body); });
    return writeSnacData(a_device, body);
}

qint64 CSetInfoCoder::writeParams(QIODevice* a_device)
{
    QByteArray const metadata = gather([this](QIODevice* a_body) { writeMetadata(a_body); });
    return writeTlvRawData(a_device, kMetaRequestTlv, metadata);
}

qint64 CSetInfoCoder::writeMetadata(QIODevice* a_device)
{
    QString const uin = packet()->value<QString>(NValues::Uin);
    unsigned short const sequence = packet()->value<unsigned short>(NValues::RequestCode);
    QByteArray const icqData = gather([this](QIODevice* a_body) { writeIcqData(a_body); });
    QByteArray const metadata = gather([&](QIODevice* a_body) {
        writeInteger(a_body, metaOwnNumber(uin), false);
        writeInteger(a_body, kMetaRequestType, false);
        writeInteger(a_body, sequence, false);
        // Type and length of a little-endian TLV take the same bytes as the subtype and the
        // parameters' length word in CInfoRequestCoder, so both requests share one envelope
        // layout.
        writeTlvRawData(a_body, kMetaSetInfo, icqData, false);
    });
    return writeMetaLengthPrefixed(a_device, metadata);
}

qint64 CSetInfoCoder::writeIcqData(QIODevice* a_device)
{
    QByteArray const entries = gather([this](QIODevice* a_body) { writeInfoData(a_body); });
    return a_device->write(kMetaSetInfoPrefix) + writeTlvRawData(a_device, kMetaInfoListTlv, entries, false);
}

qint64 CSetInfoCoder::writeInfoData(QIODevice* a_device)
{
    QHash<QString, QVariant> const info = packet()->value<QHash<QString, QVariant>>(NValues::Params);
    QStringList keys = info.keys();
    keys.sort();
    qint64 written = 0;
    for (QString const& key : keys) {
        QByteArray const text = info.value(key).toString().toUtf8();
        // Unknown keys are dropped without an error. A value that QVariant cannot turn into a
        // string comes out empty and is skipped as well, so the update then says nothing of that
        // field.
        if (kMetaInfoKeys.contains(key) && !text.isEmpty())
            written += writeTlvRawData(a_device, kMetaInfoEntry, text, false);
    }
    // 0 when no key qualifies; writeIcqData then still writes its prefix and a list TLV without
    // entries.
    return written;
}

} // namespace NZylNetwork::NOscar
