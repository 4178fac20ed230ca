#pragma once

#include "coders/snaccoder.h"

namespace NZylNetwork::NOscar {

// Writes a file-transfer rendezvous (a proposal, a cancel or an accept) to
// a contact as a channel-2 ICBM.
class CSetupTransferCoder : public CSnacCoder
{
public:
    using CSnacCoder::CSnacCoder;

    qint64 write(QIODevice* a_device) override;

    void writeRendezvousData(QIODevice* a_device);
    void writeRequest(QIODevice* a_device);
    void writeCancel(QIODevice* a_device);
    void writeAccept(QIODevice* a_device);
    // The file list of a first proposal.
    void writeServiceData(QIODevice* a_device);
};

} // namespace NZylNetwork::NOscar
