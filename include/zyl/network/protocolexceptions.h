#pragma once

#include <QString>

#include <utility>

namespace NZylNetwork {

// Faults of the protocol code, thrown by value and caught by reference.
// Warnings drop the packet or step concerned; after a fatal fault the byte
// stream cannot be trusted.
class CProtocolException
{
public:
    virtual ~CProtocolException() = default;
};

class CProtocolWarningException : public CProtocolException
{
};

// A packet has no value of the name asked for.
class CInvalidValueException : public CProtocolWarningException
{
};

// A packet's value has another type than the one asked for.
class CInvalidValueTypeException : public CProtocolWarningException
{
};

class CParsePacketException : public CProtocolWarningException
{
};

class CProtocolFatalException : public CProtocolException
{
};

// Fewer bytes are available than a read needs.
class CInsufficientDataException : public CProtocolFatalException
{
};

// A frame that cannot be read or written as it stands.
class CInvalidPacketException : public CProtocolFatalException
{
public:
    explicit CInvalidPacketException(QString a_message)
        : m_message(std::move(a_message))
    {
    }

    QString const& message() const { return m_message; }

private:
    QString m_message;
};

// Code that finds its own contract broken.
class CInvalidImplementationException : public CProtocolFatalException
{
};

} // namespace NZylNetwork
