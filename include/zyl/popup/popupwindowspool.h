#pragma once

#include <QList>
#include <QPointer>

class CPopupWindow;

// Stacks the pop-ups placed at the bottom right of the work area, upwards
// and then in columns to the left, and refuses a second pop-up with the
// identity of a listed one. Listed pop-ups still alive when the pool goes
// are deleted with it; one deleted elsewhere simply leaves the list.
class CPopupWindowsPool
{
public:
    CPopupWindowsPool() = default;
    CPopupWindowsPool(CPopupWindowsPool const&) = delete;
    CPopupWindowsPool& operator=(CPopupWindowsPool const&) = delete;
    ~CPopupWindowsPool();

    void addPopup(CPopupWindow* a_popup);
    void removePopup(CPopupWindow* a_popup);
    // The first other listed pop-up of the same identity; questions are
    // never alike.
    CPopupWindow* findLike(CPopupWindow* a_popup) const;
    void moveToRightBottom(CPopupWindow* a_popup);

    // The live listed pop-ups, in the order they were added.
    QList<CPopupWindow*> popups() const;

private:
    QList<QPointer<CPopupWindow>> m_popups;
};
