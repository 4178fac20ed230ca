#pragma once

#include <QLoggingCategory>
#include <QString>

namespace NZylNetwork {

// The protocol plug-ins' own log: failed checks and dropped input.
Q_DECLARE_LOGGING_CATEGORY(networkLog)

// "file:line", for the texts of protocol exceptions.
QString sourceLocation(char const* a_file, int a_line);

} // namespace NZylNetwork

// A failed check in a protocol plug-in is logged and the code goes on.
#define ZYL_NETWORK_CHECK(a_condition)                                                                                 \
    do {                                                                                                               \
        if (!(a_condition))                                                                                            \
            qCDebug(NZylNetwork::networkLog)                                                                           \
                << "DEBUG_BREAK(" << #a_condition << ") in" << __FILE__ << ", " << __LINE__;                           \
    } while (false)

#define ZYL_NETWORK_HERE NZylNetwork::sourceLocation(__FILE__, __LINE__)
