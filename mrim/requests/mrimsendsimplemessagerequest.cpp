/*
 * Wraps one wire-level send in a query that has a message cookie as its id. The setters only
 * store, so they must be called before start(), which copies the values into an inner query and
 * passes that query's ending on as its own.
 */
#include "requests/mrimsendsimplemessagerequest.h"

#include "mailruconnection.h"
#include "requests/sendmessagerequest.h"
#include <zyl/network/queryerror.h>

namespace NZylNetwork::NMailRu {

CMrimSendSimpleMessageRequest::CMrimSendSimpleMessageRequest(CMailRuConnection* a_session)
    : CMessageSendQuery(a_session)
{
    // The session is dereferenced here, so it must not be null.
    setId(a_session->nextMessageCookie());
}

void CMrimSendSimpleMessageRequest::setUin(QString const& a_uin)
{
    m_uin = a_uin;
}

void CMrimSendSimpleMessageRequest::setMessageData(QHash<QString, QVariant> const& a_data)
{
    m_data = a_data;
}

CMailRuConnection* CMrimSendSimpleMessageRequest::session() const
{
    return qobject_cast<CMailRuConnection*>(parent());
}

void CMrimSendSimpleMessageRequest::start()
{
    CMailRuConnection* const owner = session();
    if (owner && owner->socket()) {
        auto* const inner = new CSendMessageRequest(owner);
        inner->setMessageData(m_data);
        inner->setUin(m_uin);
        // Connected before launch(), since an inner query that ends during the launch would
        // otherwise go unheard.
        QObject::connect(inner, &CQuery::complete, this, &CQuery::complete);
        QObject::connect(inner, &CQuery::failed, this, &CQuery::failed);
        m_inner = inner;
        inner->launch();
        return;
    }
    auto* const refusal = new CQueryError(this, NErrors::NotConnected);
    QObject::connect(refusal, &CQuery::failed, this, &CQuery::failed);
    m_inner = refusal;
    refusal->start();
}

} // namespace NZylNetwork::NMailRu
