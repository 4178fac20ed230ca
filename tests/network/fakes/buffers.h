#pragma once

#include <QBuffer>
#include <QByteArray>

// Hex fixtures, blanks allowed for readability: "2A 02 00 01".
inline QByteArray hex(char const* a_text)
{
    return QByteArray::fromHex(a_text);
}

// A buffer open for reading over its own copy of the bytes.
class CReadBuffer
{
public:
    explicit CReadBuffer(QByteArray const& a_bytes)
        : m_bytes(a_bytes)
        , m_device(&m_bytes)
    {
        m_device.open(QIODevice::ReadOnly);
    }

    QBuffer* device() { return &m_device; }

private:
    QByteArray m_bytes;
    QBuffer m_device;
};

// A buffer open for writing; bytes() is what was written.
class CWriteBuffer
{
public:
    CWriteBuffer()
        : m_device(&m_bytes)
    {
        m_device.open(QIODevice::WriteOnly);
    }

    QBuffer* device() { return &m_device; }
    QByteArray const& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QBuffer m_device;
};
