/*
 * Records what a pop-up does to a request as plain strings on the protocol side, so a test can
 * compare the whole history at once. The request message forwards each answer through a guarded
 * pointer and drops it silently once that side is destroyed.
 */
#include "request_fakes.h"

#include <utility>

CScriptedConnectionRequest::CScriptedConnectionRequest(RequestType a_type, QHash<QString, QVariant> a_params)
    : m_type(a_type)
    , m_params(std::move(a_params))
{
}

void CScriptedConnectionRequest::accept(QString const& a_text)
{
    answers.append(QStringLiteral("accept:") + a_text);
}

void CScriptedConnectionRequest::reject(QString const& a_text)
{
    answers.append(QStringLiteral("reject:") + a_text);
}

void CScriptedConnectionRequest::ignore()
{
    answers.append(QStringLiteral("ignore"));
}

void CScriptedConnectionRequest::setParameterValue(QString const& a_key, QVariant const& a_value)
{
    m_params.insert(a_key, a_value);
}

CFakeRequest::CFakeRequest(Ptr<ITalker> a_from, CScriptedConnectionRequest* a_request)
    : CFakeMessage(std::move(a_from), QString())
    , m_request(a_request)
{
}

void CFakeRequest::accept(QString const& a_text)
{
    if (m_request)
        m_request->accept(a_text);
}

void CFakeRequest::reject(QString const& a_text)
{
    if (m_request)
        m_request->reject(a_text);
}

void CFakeRequest::ignore()
{
    if (m_request)
        m_request->ignore();
}

void CPopupHostGuiCore::showPopup(CPopupWindow* a_popup)
{
    // Recorded before the pool acts, so the guarded pointer is taken while the pop-up surely
    // exists and a refused one is listed too.
    shown.append(a_popup);
    host.showPopup(a_popup);
}
