#pragma once

#include <weftline/reference/ptr.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CGuiCore;
class CPopupWindow;
class CWaitingRequestsPopup;
class IRequest;

// Keeps the pop-ups of the requests peers offer (authorisation, files) in
// bounds: one pending authorisation request per sender, a repeat taking the
// pending one's place; each file offer waits for its own answer, at most
// kOffersPerSender of one sender; at most kOpenRequests open at once, the
// others waiting, counted in one line, and opened in turn as open ones
// close. Requests of the account's contacts wait ahead of strangers', and
// one that finds the waiting list full takes the place of the last
// stranger's: however many strangers come, a contact's request is never
// turned away for them. A file offer turned away is refused to its sender,
// who would otherwise wait for an answer; an authorisation request is
// ignored, since a refusal would deny the sender for good.
class CRequestDesk : public QObject
{
    Q_OBJECT
public:
    static constexpr int kOpenRequests = 5;
    static constexpr int kWaitingRequests = 200;
    static constexpr int kOffersPerSender = 5;

    explicit CRequestDesk(CGuiCore& a_guiCore);
    ~CRequestDesk() override;

    // False when the request found no place (it is then turned away).
    bool offer(Ptr<IRequest> const& a_request);

private:
    struct Pending
    {
        QString key;
        Ptr<IRequest> request;
        QPointer<CPopupWindow> popup;
        bool fromContact = false;
    };

    void wait(Pending a_pending);
    // Whether the last stranger's waiting request gave its place.
    bool dropWaitingStranger();
    bool replaceRepeat(QString const& a_key, Ptr<IRequest> const& a_request);
    int pendingOf(QString const& a_key) const;
    void open(Pending a_pending, int a_at);
    void onClosed(CPopupWindow* a_popup);
    void openWaiting();
    void showCount();

    CGuiCore& m_guiCore;
    QList<Pending> m_open;
    QList<Pending> m_waiting;
    QPointer<CWaitingRequestsPopup> m_count;
};
