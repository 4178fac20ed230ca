#pragma once

#include <weftline/reference/ptr.h>

#include <QString>

class IRequest;

// The names of a transfer's files ("files": paths or names from the
// network) as one plain text, "Файл(ы): a.txt, b.png"; empty without files.
QString requestFilesLine(Ptr<IRequest> const& a_request);

// The name a request's sender goes by: the caption of its Zyl contact,
// else the protocol side's "from"; empty without either.
QString requestSenderName(Ptr<IRequest> const& a_request);
