#include "request.h"

#include "account.h"
#include "contact.h"
#include "notbuilt.h"
#include <zyl/protocol/iconnectionrequest.h>

namespace NKernel {

CRequest::CRequest(Ptr<CMessagePool> const& a_pool, QString const& a_text, Ptr<CContact> const& a_contact,
    bool a_delivered, IConnectionRequest* a_request, bool a_immediately, QDateTime const& a_created,
    QDateTime const& a_deliveredDate)
    : CMessage(a_pool, a_contact, a_contact ? a_contact->_account() : Ptr<CAccount>(), a_created, a_delivered,
        a_immediately, a_deliveredDate, a_text, a_text)
    , m_watched(a_request ? a_request->getQObject() : nullptr)
    , m_request(a_request)
{
}

CRequest::~CRequest() = default;

void CRequest::accept(QString const&)
{
    ZYL_NOT_BUILT();
}

void CRequest::reject(QString const&)
{
    ZYL_NOT_BUILT();
}

void CRequest::ignore()
{
    ZYL_NOT_BUILT();
}

IConnectionRequest* CRequest::request() const
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
