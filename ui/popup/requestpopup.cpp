/*
 * Turns a request into a question pop-up and carries the user's answer back to it. create() picks
 * the class by the type of the protocol side. The base class emits accepted, rejected or ignored,
 * and the slots connected here pass the answer to the request and close the window. Closing
 * deletes the pop-up, and the destructor marks the request as read whichever way it ended.
 */
#include <zyl/popup/requestpopup.h>

#include "autorizepopup.h"
#include "checkmailpopup.h"
#include "filetransferpopup.h"
#include "incomfiletransferpopup.h"
#include "requestsender.h"
#include <weftline/reference/asserter.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/irequest.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/protocol/iconnectionrequest.h>

CRequestPopup::CRequestPopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore)
    : CQuestionPopup(QString(), QString(), a_guiCore, RightBottom,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore, false, false)
    , m_request(a_request)
{
    ZYL_ASSERT(connect(this, SIGNAL(accepted()), this, SLOT(onRequestAccept())));
    ZYL_ASSERT(connect(this, SIGNAL(rejected()), this, SLOT(onRequestReject())));
    ZYL_ASSERT(connect(this, SIGNAL(ignored()), this, SLOT(onRequestIgnored())));
}

CRequestPopup::~CRequestPopup()
{
    if (m_request)
        m_request->setReaded();
}

// Returns null for a null request, for one without a protocol side and for a type not listed in
// the switch, so callers have to check the result.
CQuestionPopup* CRequestPopup::create(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore)
{
    IConnectionRequest const* const protocolSide = a_request ? a_request->request() : nullptr;
    if (!protocolSide)
        return nullptr;
    CRequestPopup* popup = nullptr;
    switch (protocolSide->type()) {
    case IConnectionRequest::Authorization:
        popup = new CAutorizePopup(a_request, a_guiCore);
        break;
    case IConnectionRequest::IncomingFiles:
        popup = new CIncomFileTransferPopup(a_request, a_guiCore);
        break;
    case IConnectionRequest::OutgoingFiles:
        // This branch returns at once and so skips the showMessage() call below.
        return new CFileTransferPopup(a_request, a_guiCore, QString());
    case IConnectionRequest::NewMail:
        popup = new CCheckMailPopup(a_request, a_guiCore);
        break;
    default:
        return nullptr;
    }
    // The text is set once the concrete pop-up is fully built, because a virtual call from the
    // CRequestPopup constructor would not reach that class's overrides.
    popup->showMessage();
    return popup;
}

IConnectionRequest* CRequestPopup::request() const
{
    return m_request ? m_request->request() : nullptr;
}

Ptr<IContact> CRequestPopup::contact() const
{
    return m_request ? dyn_cast<IContact>(m_request->from()) : Ptr<IContact>();
}

Ptr<IZylContact> CRequestPopup::zylContact() const
{
    Ptr<IContact> const sender = contact();
    return sender ? sender->zylContact() : Ptr<IZylContact>();
}

void CRequestPopup::onRequestAccept()
{
    if (m_request)
        m_request->accept(confirmMessage());
    // The pop-up was built without closing on click, so the slot closes it, and only after the
    // request has its answer.
    close();
}

void CRequestPopup::onRequestReject()
{
    if (m_request)
        m_request->reject(rejectMessage());
    close();
}

void CRequestPopup::onRequestIgnored()
{
    if (m_request)
        m_request->ignore();
    close();
}

void CRequestPopup::showMessage()
{
    setMessage(message(), messageFormat());
}

QVariant CRequestPopup::parameter(QString const& a_key) const
{
    IConnectionRequest const* const protocolSide = request();
    // Without a protocol side the result is an invalid QVariant, which converts to an empty string
    // or 0.
    return protocolSide ? protocolSide->parameterValue(a_key) : QVariant();
}

QString CRequestPopup::senderName() const
{
    return requestSenderName(m_request);
}

void CRequestPopup::openSenderInfo() const
{
    Ptr<IContact> const sender = contact();
    Ptr<IGuiCore> const gui = guiCore();
    if (sender && gui)
        gui->openInfo(sender);
}
