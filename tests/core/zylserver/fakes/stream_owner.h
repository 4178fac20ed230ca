#pragma once

#include "zylserverstreamowner.h"

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/weak.h>

// Stands in for the connection that owns a stream: its logger and tags,
// and the endpoint it was given.
class CStreamOwner : public NReference::weak_target, public CopyLogger, public virtual NZylServer::IZylServerStreamOwner
{
public:
    explicit CStreamOwner(NZylServer::Endpoint a_endpoint)
        : m_endpoint(std::move(a_endpoint))
    {
    }

    NZylServer::Endpoint endpoint() const override { return m_endpoint; }

private:
    NZylServer::Endpoint m_endpoint;
};
