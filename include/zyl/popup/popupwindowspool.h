#pragma once

#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>

class CPopupWindow;

// Stacks the pop-ups placed at the bottom right of the work area, upwards
// and then in columns to the left, beside the window to keep clear of when
// that stands in the corner, and refuses a second pop-up with the identity
// of a listed one. When one goes, those above it move down into its place.
// Listed pop-ups still alive when the pool goes are deleted with it; one
// deleted elsewhere simply leaves the list.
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
    // The frame of the window the stack stays clear of, null while there is
    // none on the screen.
    void setKeepClearOf(std::function<QRect()> a_frame) { m_keepClearOf = std::move(a_frame); }
    // Places every shown listed pop-up again, for a window to keep clear of
    // that came or moved.
    void restack() { restackFrom(0); }

    // The live listed pop-ups, in the order they were added.
    QList<CPopupWindow*> popups() const;

private:
    // The work area the stack fills.
    QRect stackingArea(int a_width) const;
    // Places the shown listed pop-ups from that place on again, in order:
    // those above one that went move down.
    void restackFrom(int a_index);

    QList<QPointer<CPopupWindow>> m_popups;
    std::function<QRect()> m_keepClearOf;
};
