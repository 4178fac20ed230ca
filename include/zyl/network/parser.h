#pragma once

#include <zyl/network/protocolexceptions.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <memory>
#include <type_traits>

namespace NZylNetwork {

// Base of every reader. Readers form a tree: each has a first sub-reader and
// a next reader on its own level, both owned, and parsing a reader runs its
// own part, then the child, then the next one.
class CParser
{
public:
    CParser() = default;
    virtual ~CParser();
    CParser(CParser const&) = delete;
    CParser& operator=(CParser const&) = delete;

    // The bytes consumed; the base runs the child, then the next reader.
    virtual qint64 parse(QIODevice* a_device);

    // Adds a_reader after the last sub-reader.
    void appendChild(std::unique_ptr<CParser> a_reader);

    // One unsigned integer; CInsufficientDataException, consuming nothing,
    // when fewer bytes are available.
    template <class T> static T read(QIODevice* a_device, bool a_bigEndian)
    {
        static_assert(std::is_integral_v<T> && std::is_unsigned_v<T>, "reads unsigned integers");
        uchar bytes[sizeof(T)];
        if (a_device->bytesAvailable() < qint64(sizeof(T))
            || a_device->read(reinterpret_cast<char*>(bytes), sizeof(T)) != qint64(sizeof(T)))
            throw CInsufficientDataException();
        return a_bigEndian ? qFromBigEndian<T>(bytes) : qFromLittleEndian<T>(bytes);
    }

    // Exactly a_length bytes, or CInsufficientDataException consuming nothing.
    static QByteArray readRawData(QIODevice* a_device, qint64 a_length);

    // a_length bytes decoded in the character set their bytes suggest
    // (UTF-16BE, UTF-16LE, UTF-8 or Windows-1251).
    static QString readString(QIODevice* a_device, qint64 a_length);
    // a_length bytes of a field its protocol defines as UTF-8: no guess,
    // which takes short names of small bytes for UTF-16.
    static QString readUtf8String(QIODevice* a_device, qint64 a_length);
    // a_length bytes of a text that nothing names the encoding of, which
    // peers write as UTF-8: UTF-8 when they are whole well-formed UTF-8
    // sequences without a zero byte, else decoded as readString guesses.
    static QString readTextString(QIODevice* a_device, qint64 a_length);

protected:
    // The bytes of a frame received so far, for readers that collect one.
    QByteArray& buffer() { return m_buffer; }

private:
    std::unique_ptr<CParser> m_next;
    std::unique_ptr<CParser> m_child;
    QByteArray m_buffer;
};

} // namespace NZylNetwork
