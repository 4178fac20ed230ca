/*
 * Carries a connection's request, its type and named parameters, to whoever answers it. accept(),
 * reject() and ignore() only emit signals and leave the request alive; release() ends it. The
 * connection is the QObject parent, so deleting it deletes the request too.
 */
#include <zyl/network/baserequest.h>

#include <zyl/network/baseconnection.h>

namespace NZylNetwork {

CBaseRequest::CBaseRequest(CBaseConnection* a_connection, RequestType a_type)
    : QObject(a_connection)
    , m_type(a_type)
{
}

QObject* CBaseRequest::getQObject()
{
    return this;
}

void CBaseRequest::accept(QString const& a_reason)
{
    emit accepted(a_reason);
}

void CBaseRequest::reject(QString const& a_reason)
{
    emit rejected(a_reason);
}

void CBaseRequest::ignore()
{
    emit ignored();
}

IConnectionRequest::RequestType CBaseRequest::type() const
{
    return m_type;
}

QHash<QString, QVariant> CBaseRequest::params() const
{
    return m_params;
}

void CBaseRequest::setParams(QHash<QString, QVariant> const& a_params)
{
    m_params = a_params;
}

QVariant CBaseRequest::parameterValue(QString const& a_key) const
{
    // An unknown key gives an invalid QVariant.
    return m_params.value(a_key);
}

void CBaseRequest::setParameterValue(QString const& a_key, QVariant const& a_value)
{
    m_params.insert(a_key, a_value);
}

CBaseConnection* CBaseRequest::parentConnection() const
{
    return qobject_cast<CBaseConnection*>(parent());
}

void CBaseRequest::release()
{
    // Direct receivers still find the request whole, as deleteLater() leaves the deletion to the
    // event loop.
    emit complete();
    deleteLater();
}

} // namespace NZylNetwork
