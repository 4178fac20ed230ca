#include <zyl/popup/popupwindowspool.h>

#include <weftline/reference/asserter.h>
#include <zyl/controls/workarea.h>
#include <zyl/popup/popupwindow.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

QString const kQuestionId = QStringLiteral("anyQuestion");

int stackingWidth()
{
    ISettingsPlugin const* const settings = quickSettings()->plugin();
    return settings ? settings->setting(NSettings::NNotification::width, NSettings::NNotification::groupName).toInt()
                    : 0;
}

// The lowest place, in the first column from the home place leftwards with
// room, where a frame of the size covers none of the taken rectangles. A
// column ends where it would leave the screen at the top (against 0, not the
// work area's top); the next one stands left of what filled it.
std::optional<QPoint> freePlace(QSize const& a_size, QPoint const& a_home, QList<QRect> const& a_taken)
{
    for (int x = a_home.x(); x >= 0;) {
        int nextX = x - a_size.width();
        for (int y = a_home.y(); y >= 0;) {
            QRect const place(QPoint(x, y), a_size);
            int lowestTop = std::numeric_limits<int>::max();
            for (QRect const& taken : a_taken) {
                if (!taken.intersects(place))
                    continue;
                lowestTop = std::min(lowestTop, taken.top());
                nextX = std::max(nextX, taken.left() - a_size.width());
            }
            if (lowestTop == std::numeric_limits<int>::max())
                return place.topLeft();
            y = lowestTop - a_size.height();
        }
        x = nextX;
    }
    return std::nullopt;
}

} // namespace

CPopupWindowsPool::~CPopupWindowsPool()
{
    // A pop-up that goes tells its owner, which may call removePopup.
    QList<CPopupWindow*> const listed = popups();
    m_popups.clear();
    qDeleteAll(listed);
}

QList<CPopupWindow*> CPopupWindowsPool::popups() const
{
    QList<CPopupWindow*> live;
    for (QPointer<CPopupWindow> const& popup : m_popups) {
        if (popup)
            live.append(popup);
    }
    return live;
}

void CPopupWindowsPool::addPopup(CPopupWindow* a_popup)
{
    ZYL_ASSERT(a_popup);
    if (a_popup->popupPosition() != CPopupWindow::RightBottom) {
        a_popup->setVisible(true);
        return;
    }
    CPopupWindow* const like = findLike(a_popup);
    if (m_popups.contains(a_popup)) {
        if (like)
            a_popup->close();
        else
            a_popup->setVisible(true);
        return;
    }
    if (like) {
        a_popup->close();
        return;
    }
    moveToRightBottom(a_popup);
    m_popups.append(a_popup);
    a_popup->setVisible(true);
}

void CPopupWindowsPool::removePopup(CPopupWindow* a_popup)
{
    int const at = popups().indexOf(a_popup);
    m_popups.removeAll(a_popup);
    m_popups.removeAll(nullptr);
    if (at >= 0)
        restackFrom(at);
}

CPopupWindow* CPopupWindowsPool::findLike(CPopupWindow* a_popup) const
{
    QString const id = a_popup->id();
    if (id == kQuestionId)
        return nullptr;
    for (CPopupWindow* const listed : popups()) {
        if (listed != a_popup && listed->id() == id)
            return listed;
    }
    return nullptr;
}

void CPopupWindowsPool::moveToRightBottom(CPopupWindow* a_popup)
{
    QRect const area = NControls::workArea();
    QSize const size = a_popup->frameGeometry().size();
    QPoint const home(area.right() + 1 - std::max(stackingWidth(), size.width()), area.bottom() + 1 - size.height());
    QList<QRect> const windows = m_keepClearOf ? m_keepClearOf() : QList<QRect>();
    QList<QRect> taken = windows;
    for (CPopupWindow* const listed : popups()) {
        if (listed == a_popup)
            break;
        if (listed->isVisible())
            taken.append(listed->frameGeometry());
    }
    // Over another pop-up rather than over a window; over a window only on
    // a screen with no other place, and then on its middle, clear of its
    // caption and of the buttons at its edges.
    std::optional<QPoint> place = freePlace(size, home, taken);
    if (!place)
        place = freePlace(size, home, windows);
    if (!place) {
        QRect const homeFrame(home, size);
        for (QRect const& window : windows) {
            if (window.intersects(homeFrame)) {
                place = window.center() - QPoint(size.width() / 2, size.height() / 2);
                break;
            }
        }
    }
    a_popup->move(place.value_or(home));
}

void CPopupWindowsPool::restackFrom(int a_index)
{
    QList<CPopupWindow*> const listed = popups();
    for (int index = std::max(0, a_index); index < listed.size(); ++index) {
        if (listed.at(index)->isVisible())
            moveToRightBottom(listed.at(index));
    }
}
