/*
 * Limits how many requests wait for an answer on screen and queues the rest. offer() lets a
 * repeated authorization replace the pending one, opens a pop-up while m_open has room, and
 * otherwise puts the request in m_waiting or turns it away. When a pop-up closes, onClosed frees
 * its place and openWaiting fills it from the front of the queue, where contacts stand before
 * strangers. showCount keeps a separate pop-up in step with the queue's length.
 */
#include "requestdesk.h"

#include <weftline/reference/asserter.h>
#include <zyl/guicore/guicore.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/irequest.h>
#include <zyl/popup/requestpopup.h>
#include <zyl/popup/waitingrequestspopup.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Sender and type together: requests of two types from one sender have different keys. A request
// without its protocol side gets -1 as its type.
QString pendingKey(Ptr<IRequest> const& a_request)
{
    Ptr<ITalker> const sender = a_request->from();
    IConnectionRequest const* const protocolSide = a_request->request();
    return (sender ? sender->id() : QString()) + QLatin1Char('\n')
        + QString::number(protocolSide ? int(protocolSide->type()) : -1);
}

// A sender that is no IContact, or is not in the protocol's contact list, counts as a stranger.
bool isFromContact(Ptr<IRequest> const& a_request)
{
    Ptr<IContact> const sender = dyn_cast<IContact>(a_request->from());
    return sender && sender->isInProtocolContactList();
}

bool isFileOffer(Ptr<IRequest> const& a_request)
{
    IConnectionRequest const* const protocolSide = a_request->request();
    return protocolSide && protocolSide->type() == IConnectionRequest::IncomingFiles;
}

// The sender of a refused offer stops waiting for the answer.
void turnAway(Ptr<IRequest> const& a_request)
{
    if (isFileOffer(a_request))
        a_request->reject(QString());
    else
        a_request->ignore();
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

// Returns true when the request was taken over. On false it has already been turned away, and the
// caller must not answer it again.
bool CRequestDesk::offer(Ptr<IRequest> const& a_request)
{
    QString const key = pendingKey(a_request);
    IConnectionRequest const* const protocolSide = a_request->request();
    bool const repeats = protocolSide && protocolSide->type() == IConnectionRequest::Authorization;
    // Tried before the limits, since a repeat takes over an existing place and needs no free one.
    if (repeats && replaceRepeat(key, a_request))
        return true;
    // A file offer is one the sender makes once: it is answered by the user.
    if (!repeats && pendingOf(key) >= kOffersPerSender) {
        // Open and waiting offers with the same key count together towards the limit.
        turnAway(a_request);
        return false;
    }
    Pending pending { key, a_request, nullptr, isFromContact(a_request) };
    if (m_open.size() < kOpenRequests) {
        this->open(std::move(pending), m_open.size());
        return true;
    }
    // dropWaitingStranger() changes the queue, so it stands last: it runs only when the queue is
    // full and the newcomer is a contact.
    if (m_waiting.size() >= kWaitingRequests && !(pending.fromContact && dropWaitingStranger())) {
        turnAway(a_request);
        return false;
    }
    wait(std::move(pending));
    showCount();
    return true;
}

// A contact's request goes after the contacts' that wait, before the
// strangers'.
void CRequestDesk::wait(Pending a_pending)
{
    // With two contacts and a stranger waiting, a new contact becomes third and the stranger
    // fourth; a new stranger goes to the end.
    auto const place = a_pending.fromContact
        ? std::find_if(m_waiting.begin(), m_waiting.end(), [](Pending const& a_entry) { return !a_entry.fromContact; })
        : m_waiting.end();
    m_waiting.insert(place, std::move(a_pending));
}

bool CRequestDesk::dropWaitingStranger()
{
    // Searched from the back, so the stranger furthest from being shown loses its place.
    auto const stranger = std::find_if(
        m_waiting.rbegin(), m_waiting.rend(), [](Pending const& a_entry) { return !a_entry.fromContact; });
    if (stranger == m_waiting.rend())
        return false;
    // Copied first, because erasing destroys the entry that holds the request.
    Ptr<IRequest> const dropped = stranger->request;
    // A reverse iterator's base() points one past its element. For the element at index 3, base()
    // is index 4, and advancing first gives index 3.
    m_waiting.erase(std::next(stranger).base());
    turnAway(dropped);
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
            // Without this, closing the old pop-up could reach onClosed. The connection to the GUI
            // core stays, so the pool still lets go of the pop-up.
            disconnect(replaced.popup, nullptr, this, nullptr);
            replaced.popup->close();
        }
        // The new request keeps the old one's index in m_open and its standing as contact or
        // stranger.
        this->open({ a_key, a_request, nullptr, replaced.fromContact }, at);
        return true;
    }
    auto const waiting = findKey(m_waiting, a_key);
    if (waiting != m_waiting.end()) {
        // The entry stays where it is in the queue; the request inside it is exchanged.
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

// Lists the request at a_at, which must lie between 0 and the size of m_open. If no pop-up can be
// made, nothing is listed and no place is used up.
void CRequestDesk::open(Pending a_pending, int a_at)
{
    CPopupWindow* const popup = CRequestPopup::create(a_pending.request, _this_ptr<IGuiCore>(&m_guiCore));
    if (!popup)
        return;
    a_pending.popup = popup;
    // Listed before it is shown, because onClosed finds the entry by its pop-up.
    m_open.insert(a_at, std::move(a_pending));
    ZYL_ASSERT(connect(popup, &CPopupWindow::beforeClose, this, &CRequestDesk::onClosed));
    m_guiCore.showPopup(popup);
}

// Also when the pop-up only hides: the pool lets go of it then too.
void CRequestDesk::onClosed(CPopupWindow* a_popup)
{
    auto const closed
        = std::find_if(m_open.begin(), m_open.end(), [&](Pending const& a_entry) { return a_entry.popup == a_popup; });
    // A pop-up that is no longer listed frees no place.
    if (closed == m_open.end())
        return;
    // A pop-up that merely hid could signal again; its place has been given back by now.
    disconnect(a_popup, nullptr, this, nullptr);
    m_open.erase(closed);
    openWaiting();
}

void CRequestDesk::openWaiting()
{
    // The size is tested afresh each round, so a request that is skipped or gets no pop-up leaves
    // its place to the next one.
    while (m_open.size() < kOpenRequests && !m_waiting.isEmpty()) {
        Pending next = m_waiting.takeFirst();
        // A request whose plug-in side went meanwhile needs no answer.
        if (next.request->request())
            open(std::move(next), m_open.size());
    }
    showCount();
}

void CRequestDesk::showCount()
{
    if (m_waiting.isEmpty()) {
        // Closing triggers the handler connected below, which clears m_count, so the next waiting
        // request makes a new pop-up.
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
