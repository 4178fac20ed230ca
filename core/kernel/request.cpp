#include "request.h"

#include "account.h"
#include "contact.h"
#include <zyl/protocol/iconnectionrequest.h>
#include <zyl/textconvertor/readers.h>

namespace NKernel {

// The peer's text is plain: the formatted text is read from it, so that no
// markup of the peer reaches a window; the plain text stays the peer's.
CRequest::CRequest(Ptr<CMessagePool> const& a_pool, QString const& a_text, Ptr<CContact> const& a_contact,
    bool a_delivered, IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created,
    QDateTime const& a_deliveredDate)
    : CMessage(a_pool, a_contact, a_contact ? a_contact->_account() : Ptr<CAccount>(), a_created, a_delivered,
        a_immediately, a_deliveredDate, textconvertor::plainToInternal(a_text, nullptr), a_text)
    , m_watched(a_request ? a_request->getQObject() : nullptr)
    , m_request(a_request)
{
}

CRequest::~CRequest()
{
    if (IConnectionRequest* const request = unanswered())
        request->ignore();
}

void CRequest::accept(QString const& a_text)
{
    if (IConnectionRequest* const request = unanswered()) {
        m_answered = true;
        request->accept(a_text);
    }
}

void CRequest::reject(QString const& a_text)
{
    if (IConnectionRequest* const request = unanswered()) {
        m_answered = true;
        request->reject(a_text);
    }
}

void CRequest::ignore()
{
    if (IConnectionRequest* const request = unanswered()) {
        m_answered = true;
        request->ignore();
    }
}

IConnectionRequest* CRequest::request() const
{
    return m_watched ? m_request : nullptr;
}

IConnectionRequest* CRequest::unanswered() const
{
    return m_answered ? nullptr : request();
}

} // namespace NKernel
