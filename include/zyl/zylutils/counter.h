#pragma once

#include <QMap>
#include <QString>

#include <typeinfo>

namespace utils {

// A type's key in the live-object registry; ordered by the platform's own
// order of run-time type records.
class TypeInfo
{
public:
    explicit TypeInfo(std::type_info const& a_type)
        : m_type(&a_type)
    {
    }
    std::type_info const& type() const { return *m_type; }
    bool operator<(TypeInfo const& a_other) const { return m_type->before(*a_other.m_type); }

private:
    std::type_info const* m_type;
};

void countObject(std::type_info const& a_type, int a_delta);

// A class counts its live objects by listing Counter<itself> among its bases.
template <class T> class Counter
{
public:
    Counter() { countObject(typeid(T), 1); }
    Counter(Counter const&) { countObject(typeid(T), 1); }
    Counter& operator=(Counter const&) = default;
    virtual ~Counter() { countObject(typeid(T), -1); }
};

// One line per type that ever had a counted object: format's %1 the type's
// encoded name, %2 the count; lines joined by "\n".
QString obj_counter(QString const& a_format);

} // namespace utils
