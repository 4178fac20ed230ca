#pragma once

#include <QHash>
#include <QString>

namespace textconvertor {

// The identity of a smile or of one of its variants; `text` (the code as
// typed) rides along but takes no part in hashing or comparison.
struct Type
{
    QString name;
    QString variant;
    QString text;
};

inline bool operator==(Type const& a_left, Type const& a_right)
{
    return a_left.name == a_right.name && a_left.variant == a_right.variant;
}

inline bool operator!=(Type const& a_left, Type const& a_right)
{
    return !(a_left == a_right);
}

inline uint qHash(Type const& a_type, uint a_seed = 0)
{
    return ::qHash(a_type.name, a_seed) + ::qHash(a_type.variant, a_seed);
}

} // namespace textconvertor
