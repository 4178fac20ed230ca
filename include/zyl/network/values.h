#pragma once

#include <zyl/network/valuename.h>

#include <memory>
#include <utility>

namespace NZylNetwork::NValues {

// One named value of a packet, whatever its type.
class XNamedObject
{
public:
    explicit XNamedObject(ValueName a_name)
        : m_name(a_name)
    {
    }
    virtual ~XNamedObject() = default;
    XNamedObject(XNamedObject const&) = delete;
    XNamedObject& operator=(XNamedObject const&) = delete;

    ValueName name() const { return m_name; }

    // An independent object of the same type, name and value.
    virtual std::unique_ptr<XNamedObject> clone() const = 0;

private:
    ValueName m_name;
};

// A value of type T stored under its name.
template <class T> class XValue final : public XNamedObject
{
public:
    XValue(ValueName a_name, T a_value)
        : XNamedObject(a_name)
        , m_value(std::move(a_value))
    {
    }

    T const& value() const { return m_value; }

    std::unique_ptr<XNamedObject> clone() const override { return std::make_unique<XValue>(name(), m_value); }

private:
    T m_value;
};

} // namespace NZylNetwork::NValues
