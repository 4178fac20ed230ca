#include "filetransferrequest.h"

#include "oscarconnection.h"

namespace NZylNetwork::NOscar {

namespace {

FileTransferFactory& transferFactory()
{
    static FileTransferFactory factory;
    return factory;
}

} // namespace

CFileTransferRequest::CFileTransferRequest(COscarConnection* a_session, RequestType a_type, QString const& a_peer)
    : CBaseRequest(a_session, a_type)
    , m_peer(a_peer)
{
}

void setFileTransferFactory(FileTransferFactory a_factory)
{
    transferFactory() = std::move(a_factory);
}

FileTransferFactory const& fileTransferFactory()
{
    return transferFactory();
}

} // namespace NZylNetwork::NOscar
