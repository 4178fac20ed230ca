#pragma once

#include "parsers/mailruparser.h"

#include <zyl/network/ximsocket.h>

namespace NZylNetwork::NMailRu {

// The socket of an MRIM connection. A fault that leaves the stream unsure
// (a body that cannot be read, a body past the bound) ends the connection at
// once, so that no later byte is taken as the rest of the broken body.
class CMrimSocket : public XIMSocket<CMailRuParser>
{
public:
    using XIMSocket<CMailRuParser>::XIMSocket;

    void onDataReady() override;
    // Ends the connection on a reading fault, with its warning.
    void endOnFault();

    // Whether the connection ended on a reading fault.
    bool endedByFault() const { return m_fault; }

private:
    bool m_fault = false;
};

} // namespace NZylNetwork::NMailRu
