#pragma once

#include <zyl/network/protocolexceptions.h>
#include <zyl/network/values.h>

#include <QtGlobal>

#include <memory>
#include <unordered_map>
#include <utility>

class QIODevice;

namespace NZylNetwork {

// A protocol packet in memory: at most one typed value per name, and, for
// incoming packets, the top reader P of the stream that fills it. The packet
// owns both.
template <class P> class XPacket
{
public:
    XPacket() = default;
    virtual ~XPacket() = default;
    XPacket(XPacket const&) = delete;
    XPacket& operator=(XPacket const&) = delete;

    // The value stored under a_name; CInvalidValueException when there is
    // none, CInvalidValueTypeException when it is not exactly a T.
    template <class T> T value(NValues::ValueName a_name) const
    {
        auto const found = m_values.find(a_name);
        if (found == m_values.end())
            throw CInvalidValueException();
        auto const* typed = dynamic_cast<NValues::XValue<T> const*>(found->second.get());
        if (!typed)
            throw CInvalidValueTypeException();
        return typed->value();
    }

    // Stores a_value under a_name, replacing a value of any type stored there.
    template <class T> void appendValue(T a_value, NValues::ValueName a_name)
    {
        m_values.erase(a_name);
        m_values.emplace(a_name, std::make_unique<NValues::XValue<T>>(a_name, std::move(a_value)));
    }

    bool contains(NValues::ValueName a_name) const { return m_values.count(a_name) != 0; }

    // Writes the packet with a writer of kind C made for it; returns the
    // byte count the writer reports.
    template <class C> qint64 write(QIODevice* a_device)
    {
        C coder(this);
        return coder.write(a_device);
    }

    P* parser() const { return m_parser.get(); }
    void setParser(std::unique_ptr<P> a_parser) { m_parser = std::move(a_parser); }

    // Set by the reading chain once the packet's last byte has been read.
    bool isCompleted() const { return m_completed; }
    void setCompleted() { m_completed = true; }

private:
    // Declared first so that the values go before the reader.
    std::unique_ptr<P> m_parser;
    std::unordered_map<NValues::ValueName, std::unique_ptr<NValues::XNamedObject>> m_values;
    bool m_completed = false;
};

} // namespace NZylNetwork
