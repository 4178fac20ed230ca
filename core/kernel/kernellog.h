#pragma once

#include <weftline/logger/log_qt.h>
#include <zyl/protocol/protocolrecords.h>

#include <QSet>
#include <QVariant>

#include <ostream>

namespace NKernel {

// Protocol values in the kernel's log records, as Qt's debug stream shows
// them.
inline std::wostream& operator<<(std::wostream& a_stream, QVariant const& a_value)
{
    return mlog::log_qt_type(a_stream, a_value);
}

inline std::wostream& operator<<(std::wostream& a_stream, QSet<CGroupId> const& a_ids)
{
    a_stream << L"{ ";
    for (CGroupId const& id : a_ids)
        a_stream << id.value() << L" ";
    return a_stream << L"}";
}

} // namespace NKernel
