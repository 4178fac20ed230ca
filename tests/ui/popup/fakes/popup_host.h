#pragma once

#include <zyl/popup/popupwindow.h>
#include <zyl/popup/popupwindowspool.h>

#include <QObject>

// Shows pop-ups through one pool and takes them off its list when they go,
// as the GUI core does.
class CPopupHost : public QObject
{
    Q_OBJECT
public:
    void showPopup(CPopupWindow* a_popup)
    {
        connect(a_popup, &CPopupWindow::beforeClose, this, &CPopupHost::onPopupClose);
        pool.addPopup(a_popup);
    }

    CPopupWindowsPool pool;

private slots:
    void onPopupClose(CPopupWindow* a_popup) { pool.removePopup(a_popup); }
};
