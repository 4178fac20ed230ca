/*
 * Builds the bodies of a file offer and of its acknowledgement from packet values. Each body is
 * assembled in memory and passed to writeMrimData(), whose result is returned. The offer nests a
 * further block: writeParamsString() encodes the lists through writeStringList(), and write()
 * embeds the bytes it returns. The order of the write calls is the format.
 */
#include "filetransfercoders.h"

#include "mrimconstants.h"

#include <QBuffer>
#include <QTextCodec>
#include <QTextEncoder>

#include <memory>

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kUnicodeBlockFollows = 1;

} // namespace

qint64 CFileTransferCoder::write(QIODevice* a_device)
{
    QString const peer = packet()->value<QString>(kMrimTransferPeerValue);
    quint32 const cookie = packet()->value<quint32>(kMrimTransferCookieValue);
    quint32 const size = packet()->value<quint32>(kMrimTransferSizeValue);
    // Built before anything reaches a_device, so an exception for a missing codec leaves no
    // half-written packet there.
    QByteArray const params = writeParamsString();
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    writeMrimString(&buffer, peer, false);
    writeInteger(&buffer, cookie, false);
    writeInteger(&buffer, size, false);
    writeMrimBytes(&buffer, params);
    buffer.close();
    return writeMrimData(a_device, body);
}

QByteArray CFileTransferCoder::writeParamsString()
{
    QStringList const files = packet()->value<QStringList>(kMrimTransferFilesValue);
    QStringList const addresses = packet()->value<QStringList>(kMrimTransferAddressesValue);
    // The names go out twice, as Windows-1251 can't hold every character; this copy keeps them
    // whole.
    QByteArray unicode;
    QBuffer unicodeBuffer(&unicode);
    unicodeBuffer.open(QIODevice::WriteOnly);
    writeInteger(&unicodeBuffer, kUnicodeBlockFollows, false);
    writeStringList(&unicodeBuffer, files, "UTF-16LE");
    unicodeBuffer.close();

    QByteArray params;
    QBuffer buffer(&params);
    buffer.open(QIODevice::WriteOnly);
    writeStringList(&buffer, files, "Windows-1251");
    writeMrimBytes(&buffer, unicode);
    writeStringList(&buffer, addresses, "UTF-8");
    buffer.close();
    return params;
}

void CFileTransferCoder::writeStringList(QIODevice* a_device, QStringList const& a_list, char const* a_codec)
{
    QTextCodec* const codec = QTextCodec::codecForName(a_codec);
    if (!codec)
        throw CInvalidValueTypeException();
    std::unique_ptr<QTextEncoder> const encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    QByteArray bytes;
    // The separator also ends the last element: "a.txt;10" and "b.txt;20" become
    // "a.txt;10;b.txt;20;", 18 bytes in Windows-1251 and 36 in UTF-16LE. An empty list gives an
    // empty block.
    for (QString const& element : a_list)
        bytes += encoder->fromUnicode(element + QLatin1Char(';'));
    writeMrimBytes(a_device, bytes);
}

qint64 CAcceptFileCoder::write(QIODevice* a_device)
{
    quint32 const status = packet()->value<quint32>(kMrimTransferStatusValue);
    QString const peer = packet()->value<QString>(kMrimTransferPeerValue);
    quint32 const cookie = packet()->value<quint32>(kMrimTransferCookieValue);
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    writeInteger(&buffer, status, false);
    writeMrimString(&buffer, peer, false);
    writeInteger(&buffer, cookie, false);
    writeMrimString(&buffer, QString(), false);
    buffer.close();
    return writeMrimData(a_device, body);
}

} // namespace NZylNetwork::NMailRu
