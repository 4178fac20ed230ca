/*
 * Gathers a frame's body in the buffer, then parses it from memory in one go.
 */
#include "parsers/flapbodyparser.h"

#include <QBuffer>

namespace NZylNetwork::NOscar {

qint64 CFlapBodyParser::parse(QIODevice* a_device)
{
    int const length = packet()->value<_FLAP_HEADER>(NValues::FlapHeader).length;
    // With length 10, 4 bytes buffered and 8 available, this takes 6 and leaves 2 for the next
    // frame.
    QByteArray const piece = a_device->read(qMin<qint64>(a_device->bytesAvailable(), length - buffer().size()));
    if (buffer().size() + piece.size() < length) {
        buffer().append(piece);
        return piece.size();
    }
    QByteArray body = buffer() + piece;
    buffer().clear();
    // Set before parseBody, so a reader that throws still leaves the packet complete.
    packet()->setCompleted();
    QBuffer device(&body);
    device.open(QIODevice::ReadOnly);
    parseBody(&device);
    return piece.size();
}

void CFlapBodyParser::parseBody(QIODevice*) { }

} // namespace NZylNetwork::NOscar
