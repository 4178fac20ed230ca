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
// kOffersPerSender of one sender, the rest ignored; at most kOpenRequests
// open at once, the others waiting, counted in one line, and opened in turn
// as open ones close.
class CRequestDesk : public QObject
{
    Q_OBJECT
public:
    static constexpr int kOpenRequests = 5;
    static constexpr int kWaitingRequests = 200;
    static constexpr int kOffersPerSender = 5;

    explicit CRequestDesk(CGuiCore& a_guiCore);
    ~CRequestDesk() override;

    // False when the request found no place (it is then ignored).
    bool offer(Ptr<IRequest> const& a_request);

private:
    struct Pending
    {
        QString key;
        Ptr<IRequest> request;
        QPointer<CPopupWindow> popup;
    };

    bool replaceRepeat(QString const& a_key, Ptr<IRequest> const& a_request);
    int pendingOf(QString const& a_key) const;
    void open(QString const& a_key, Ptr<IRequest> const& a_request, int a_at);
    void onClosed(CPopupWindow* a_popup);
    void openWaiting();
    void showCount();

    CGuiCore& m_guiCore;
    QList<Pending> m_open;
    QList<Pending> m_waiting;
    QPointer<CWaitingRequestsPopup> m_count;
};
