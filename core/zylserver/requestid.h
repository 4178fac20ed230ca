#pragma once

#include <QString>

namespace NZylServer {

// Numbers the requests of one stream.
class SimpleRequestIdGenerator
{
protected:
    int m_requestCounter = 238;
};

// "<prefix>_<number>": the prefix is the connection's client id, once known.
class AdvancedRequestIdGenerator : public SimpleRequestIdGenerator
{
public:
    void setIdPrefix(int a_prefix) { m_idPrefix = a_prefix; }

protected:
    QString nextRequestId()
    {
        return QString::number(m_idPrefix) + QLatin1Char('_') + QString::number(++m_requestCounter);
    }

    int m_idPrefix = 0;
};

} // namespace NZylServer
