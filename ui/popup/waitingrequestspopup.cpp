/*
 * Tells the user how many more requests wait for an answer. Its id is fixed, so the pop-up pool
 * keeps one such window, whose number setCount replaces.
 */
#include <zyl/popup/waitingrequestspopup.h>

#include <QGridLayout>
#include <QLabel>

CWaitingRequestsPopup::CWaitingRequestsPopup(Ptr<IGuiCore> const& a_guiCore)
    : CPopupWindow(a_guiCore, RightBottom, QString())
    , m_label(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    gridLayout()->addWidget(m_label, 0, 0);
    present();
}

CWaitingRequestsPopup::~CWaitingRequestsPopup() = default;

QString CWaitingRequestsPopup::id() const
{
    return QStringLiteral("waitingRequests");
}

void CWaitingRequestsPopup::setCount(int a_count)
{
    m_label->setText(tr("Ещё запросов ждут ответа: %1").arg(a_count));
    // A longer text may wrap onto another line, so the height is measured again.
    fitToContents();
}

QString CWaitingRequestsPopup::text() const
{
    return m_label->text();
}
