#include "allowancedevice.h"

#include <algorithm>

namespace NAccountsPlugins {

CAllowanceDevice::CAllowanceDevice(QIODevice& a_source)
    : m_source(a_source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 CAllowanceDevice::readData(char* a_data, qint64 a_size)
{
    qint64 const wanted = std::min(a_size, m_allowance);
    if (wanted <= 0)
        return 0;
    qint64 const read = m_source.read(a_data, wanted);
    m_sourceShort = read < wanted;
    if (read > 0)
        m_allowance -= read;
    return read;
}

qint64 CAllowanceDevice::writeData(char const*, qint64)
{
    return -1;
}

} // namespace NAccountsPlugins
