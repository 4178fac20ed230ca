#pragma once

#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>

class CPopupWindow;

// Stacks the pop-ups placed at the bottom right of the work area, upwards
// and then in columns to the left, and refuses a second pop-up with the
// identity of a listed one. A pop-up takes the lowest free place of the
// first column with room: it covers no other listed pop-up and none of the
// windows to keep clear of (the contact list, a modal dialog); only when
// the screen has no such place left does it stand over another pop-up, and
// then on the middle of a window. When one goes, those above it move down into its
// place. Listed pop-ups still alive when the pool goes are deleted with it;
// one deleted elsewhere simply leaves the list.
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
    // The frames of the windows the stack stays clear of, as they stand on
    // the screen now.
    void setKeepClearOf(std::function<QList<QRect>()> a_frames) { m_keepClearOf = std::move(a_frames); }
    // Places every shown listed pop-up again, for a window to keep clear of
    // that came, moved or went.
    void restack() { restackFrom(0); }

    // The live listed pop-ups, in the order they were added.
    QList<CPopupWindow*> popups() const;

private:
    // Places the shown listed pop-ups from that place on again, in order:
    // those above one that went move down.
    void restackFrom(int a_index);

    QList<QPointer<CPopupWindow>> m_popups;
    std::function<QList<QRect>()> m_keepClearOf;
};
