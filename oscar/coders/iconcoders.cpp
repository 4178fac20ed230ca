/*
 * Turns the avatar packets' values into SNAC bodies. Both write methods gather the body in memory
 * first and hand it whole to writeSnacData, and their integers go out high byte first.
 */
#include "coders/iconcoders.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned char kIconRequestCount = 0x01;
constexpr unsigned short kIconType = 0x0001;
constexpr unsigned char kIconFlags = 0x01;

} // namespace

qint64 CAvatarRequestCoder::write(QIODevice* a_device)
{
    QByteArray const uin = packet()->value<QString>(NValues::Uin).toUtf8();
    QByteArray const hash = packet()->value<QByteArray>(NValues::Data);
    QByteArray const body = gather([&](QIODevice* a_body) {
        writeInteger(a_body, quint8(uin.size()), true);
        a_body->write(uin);
        writeInteger(a_body, kIconRequestCount, true);
        writeInteger(a_body, kIconType, true);
        writeInteger(a_body, kIconFlags, true);
        writeInteger(a_body, quint8(hash.size()), true);
        a_body->write(hash);
    });
    return writeSnacData(a_device, body);
}

qint64 CUploadAvatarCoder::write(QIODevice* a_device)
{
    QByteArray const picture = packet()->value<QByteArray>(NValues::Data);
    QByteArray const body = gather([&](QIODevice* a_body) {
        writeInteger(a_body, kIconType, true);
        // This word and the type are the 4 bytes kMaxPictureBytes leaves room for: 0xFFFF - 10 - 4
        // = 65521, so a picture within that limit cannot wrap the 16-bit length.
        writeInteger(a_body, quint16(picture.size()), true);
        a_body->write(picture);
    });
    return writeSnacData(a_device, body);
}

} // namespace NZylNetwork::NOscar
