/*
 * Defines the network log category and formats a source position as file:line.
 */
#include <zyl/network/check.h>

namespace NZylNetwork {

Q_LOGGING_CATEGORY(networkLog, "zyl.network")

QString sourceLocation(char const* a_file, int a_line)
{
    return QString::fromUtf8(a_file) + QLatin1Char(':') + QString::number(a_line);
}

} // namespace NZylNetwork
