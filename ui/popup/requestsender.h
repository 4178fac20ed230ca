#pragma once

#include <weftline/reference/ptr.h>

#include <QString>

class IRequest;

// The name a request's sender goes by: the caption of its Zyl contact,
// else the protocol side's "from"; empty without either.
QString requestSenderName(Ptr<IRequest> const& a_request);
