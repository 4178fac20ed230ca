#pragma once

#include <zyl/network/query.h>

namespace NZylNetwork {

// The base of message sending: the query knows the id of its message before
// it starts.
class CMessageSendQuery : public CQuery
{
    Q_OBJECT
public:
    explicit CMessageSendQuery(QObject* a_parent);

    quint64 msgId() const;
    void setId(quint64 a_id);

private:
    quint64 m_id = 0;
};

} // namespace NZylNetwork
