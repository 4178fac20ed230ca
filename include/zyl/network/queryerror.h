#pragma once

#include <zyl/network/messagesendquery.h>
#include <zyl/network/query.h>

namespace NZylNetwork {

// A query that only fails, with its code, inside start(): what a request
// factory returns for an operation that cannot run.
template <class Query> class XQueryError : public Query
{
public:
    XQueryError(QObject* a_parent, NErrors::ProtocolErrors a_code)
        : Query(a_parent)
    {
        this->addError(a_code);
    }

    void start() override { emit this->failed(); }
};

using CQueryError = XQueryError<CQuery>;
// The same for a factory that must answer a message query.
using CMessageSendError = XQueryError<CMessageSendQuery>;

} // namespace NZylNetwork
