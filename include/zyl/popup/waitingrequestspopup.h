#pragma once

#include <zyl/popup/popupwindow.h>

class QLabel;

// One line that counts the requests waiting for a pop-up of their own while
// as many as may be open are open.
class CWaitingRequestsPopup : public CPopupWindow
{
    Q_OBJECT
public:
    explicit CWaitingRequestsPopup(Ptr<IGuiCore> const& a_guiCore);
    ~CWaitingRequestsPopup() override;

    // One such line at a time.
    QString id() const override;

    void setCount(int a_count);
    QString text() const;

private:
    QLabel* m_label;
};
