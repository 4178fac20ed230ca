#include "requestdesk.h"

#include <weftline/reference/asserter.h>
#include <zyl/guicore/guicore.h>
#include <zyl/kernel/irequest.h>
#include <zyl/popup/requestpopup.h>
#include <zyl/popup/waitingrequestspopup.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <algorithm>

namespace {

QString pendingKey(Ptr<IRequest> const& a_request)
{
    Ptr<ITalker> const sender = a_request->from();
    IConnectionRequest const* const protocolSide = a_request->request();
    return (sender ? sender->id() : QString()) + QLatin1Char('\n')
        + QString::number(protocolSide ? int(protocolSide->type()) : -1);
}

template <class List> auto findKey(List& a_list, QString const& a_key)
{
    return std::find_if(a_list.begin(), a_list.end(), [&](auto const& a_entry) { return a_entry.key == a_key; });
}

} // namespace

CRequestDesk::CRequestDesk(CGuiCore& a_guiCore)
    : m_guiCore(a_guiCore)
{
}

CRequestDesk::~CRequestDesk() = default;

bool CRequestDesk::offer(Ptr<IRequest> const& a_request)
{
    QString const key = pendingKey(a_request);
    IConnectionRequest const* const protocolSide = a_request->request();
    bool const repeats = protocolSide && protocolSide->type() == IConnectionRequest::Authorization;
    if (repeats && replaceRepeat(key, a_request))
        return true;
    // A file offer is one the sender makes once: it is answered by the user.
    if (!repeats && pendingOf(key) >= kOffersPerSender) {
        a_request->ignore();
        return false;
    }
    if (m_open.size() < kOpenRequests) {
        this->open(key, a_request, m_open.size());
        return true;
    }
    if (m_waiting.size() >= kWaitingRequests) {
        a_request->ignore();
        return false;
    }
    m_waiting.append({ key, a_request, nullptr });
    showCount();
    return true;
}

// A repeated request asks what the pending one asks: it takes its place.
bool CRequestDesk::replaceRepeat(QString const& a_key, Ptr<IRequest> const& a_request)
{
    auto const open = findKey(m_open, a_key);
    if (open != m_open.end()) {
        int const at = int(open - m_open.begin());
        Pending const replaced = m_open.takeAt(at);
        replaced.request->ignore();
        if (replaced.popup) {
            disconnect(replaced.popup, nullptr, this, nullptr);
            replaced.popup->close();
        }
        this->open(a_key, a_request, at);
        return true;
    }
    auto const waiting = findKey(m_waiting, a_key);
    if (waiting != m_waiting.end()) {
        waiting->request->ignore();
        waiting->request = a_request;
        return true;
    }
    return false;
}

int CRequestDesk::pendingOf(QString const& a_key) const
{
    auto const sameKey = [&](Pending const& a_entry) { return a_entry.key == a_key; };
    return int(std::count_if(m_open.begin(), m_open.end(), sameKey)
        + std::count_if(m_waiting.begin(), m_waiting.end(), sameKey));
}

void CRequestDesk::open(QString const& a_key, Ptr<IRequest> const& a_request, int a_at)
{
    CPopupWindow* const popup = CRequestPopup::create(a_request, _this_ptr<IGuiCore>(&m_guiCore));
    if (!popup)
        return;
    m_open.insert(a_at, { a_key, a_request, popup });
    ZYL_ASSERT(connect(popup, &CPopupWindow::beforeClose, this, &CRequestDesk::onClosed));
    m_guiCore.showPopup(popup);
}

// Also when the pop-up only hides: the pool lets go of it then too.
void CRequestDesk::onClosed(CPopupWindow* a_popup)
{
    auto const closed
        = std::find_if(m_open.begin(), m_open.end(), [&](Pending const& a_entry) { return a_entry.popup == a_popup; });
    if (closed == m_open.end())
        return;
    disconnect(a_popup, nullptr, this, nullptr);
    m_open.erase(closed);
    openWaiting();
}

void CRequestDesk::openWaiting()
{
    while (m_open.size() < kOpenRequests && !m_waiting.isEmpty()) {
        Pending const next = m_waiting.takeFirst();
        // A request whose plug-in side went meanwhile needs no answer.
        if (next.request->request())
            open(next.key, next.request, m_open.size());
    }
    showCount();
}

void CRequestDesk::showCount()
{
    if (m_waiting.isEmpty()) {
        if (m_count)
            m_count->close();
        return;
    }
    if (!m_count) {
        m_count = new CWaitingRequestsPopup(_this_ptr<IGuiCore>(&m_guiCore));
        m_count->setCount(m_waiting.size());
        // Closed by the user, it comes back with the next change.
        ZYL_ASSERT(connect(m_count, &CPopupWindow::beforeClose, this, [this] { m_count = nullptr; }));
        m_guiCore.showPopup(m_count);
        return;
    }
    m_count->setCount(m_waiting.size());
}
