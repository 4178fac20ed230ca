#include "oscarconnection.h"

#include <zyl/network/baseprotocol.h>
#include <zyl/network/queryerror.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iprotocolplugin.h>

namespace NZylNetwork::NOscar {

COscarConnection::COscarConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol)
    : CBaseConnection(a_account, a_protocol)
{
}

COscarConnection::~COscarConnection()
{
    detachQueries();
}

bool COscarConnection::isValidUin(QString const& a_uin) const
{
    IProtocol const* const owner = protocol();
    IProtocolPlugin const* const plugin = owner ? owner->plugin() : nullptr;
    return plugin && plugin->isSupportedUin(a_uin);
}

void COscarConnection::requestAutorization(QString const&, QString const&) { }

CQuery* COscarConnection::connect()
{
    return notConnected();
}

void COscarConnection::disconnect(quint64 a_cookie)
{
    if (IAccountInternal* const account = parentAccount())
        account->onError(a_cookie, NErrors::NotConnected);
}

CQuery* COscarConnection::createChangeStatusRequest()
{
    return notConnected();
}

CQuery* COscarConnection::createChangeExStatusRequest()
{
    return notConnected();
}

CQuery* COscarConnection::createAddGroupRequest(QString const&)
{
    return notConnected();
}

CQuery* COscarConnection::createRenameGroupRequest(QVariant const&, QString const&, QString const&)
{
    return notConnected();
}

CQuery* COscarConnection::createRemoveGroupRequest(QVariant const&)
{
    return notConnected();
}

CQuery* COscarConnection::createAddContactRequest(QString const&, QVariant const&, QString const&)
{
    return notConnected();
}

CQuery* COscarConnection::createModifyContactRequest(QString const&, QHash<QString, QVariant> const&)
{
    return notConnected();
}

CQuery* COscarConnection::createMoveContactRequest(QString const&, QVariant const&, QVariant const&)
{
    return notConnected();
}

CQuery* COscarConnection::createRemoveContactRequest(QString const&, QVariant const&)
{
    return notConnected();
}

CMessageSendQuery* COscarConnection::createSendMessageRequest(QString const&, QHash<QString, QVariant> const&)
{
    return new CMessageSendError(this, NErrors::NotConnected);
}

CBaseRequest* COscarConnection::createSendFilesRequest(QString const&, QStringList const&)
{
    return nullptr;
}

CQuery* COscarConnection::createSearchRequest(QHash<QString, QVariant> const&, quint16)
{
    return notConnected();
}

CQuery* COscarConnection::createAvatarRequest(QString const&)
{
    return notConnected();
}

CQuery* COscarConnection::createUploadAvatarRequest(QByteArray const&)
{
    return notConnected();
}

CQuery* COscarConnection::createSetInfoRequest(QHash<QString, QVariant> const&)
{
    return notConnected();
}

void COscarConnection::authorizeContact(QString const&, bool, QString const&) { }

CQuery* COscarConnection::notConnected()
{
    return new CQueryError(this, NErrors::NotConnected);
}

} // namespace NZylNetwork::NOscar
