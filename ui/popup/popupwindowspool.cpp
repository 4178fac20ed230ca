#include <zyl/popup/popupwindowspool.h>

#include <weftline/reference/asserter.h>
#include <zyl/controls/workarea.h>
#include <zyl/popup/popupwindow.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <algorithm>

namespace {

QString const kQuestionId = QStringLiteral("anyQuestion");

int stackingWidth()
{
    ISettingsPlugin const* const settings = quickSettings()->plugin();
    return settings ? settings->setting(NSettings::NNotification::width, NSettings::NNotification::groupName).toInt()
                    : 0;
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

QRect CPopupWindowsPool::stackingArea(int a_width) const
{
    QRect area = NControls::workArea();
    QRect const window = m_keepClearOf ? m_keepClearOf() : QRect();
    QRect const corner(area.right() + 1 - a_width, area.top(), a_width, area.height());
    if (window.isNull() || !window.intersects(corner))
        return area;
    // Beside the window, on the side with room for a column.
    if (window.left() - a_width >= area.left())
        area.setRight(window.left() - 1);
    else if (window.right() + 1 + a_width <= area.right())
        area.setLeft(window.right() + 1);
    return area;
}

void CPopupWindowsPool::moveToRightBottom(CPopupWindow* a_popup)
{
    QRect const frame = a_popup->frameGeometry();
    int const width = std::max(stackingWidth(), frame.width());
    QRect const area = stackingArea(width);
    int const homeX = area.right() + 1 - width;
    int const homeY = area.bottom() + 1 - frame.height();
    int x = homeX;
    int y = homeY;
    for (CPopupWindow* const listed : popups()) {
        if (!listed->isVisible())
            continue;
        if (listed == a_popup)
            break;
        QRect const below = listed->frameGeometry();
        x = below.left();
        y = below.top() - frame.height();
    }
    // Against 0, not the work area's top.
    if (y < 0) {
        x -= frame.width();
        y = homeY;
    }
    if (x < 0) {
        x = homeX;
        y = homeY;
    } else if (x > homeX) {
        x = homeX;
    }
    y = std::min(y, homeY);
    a_popup->move(x, y);
}

void CPopupWindowsPool::restackFrom(int a_index)
{
    QList<CPopupWindow*> const listed = popups();
    for (int index = std::max(0, a_index); index < listed.size(); ++index) {
        if (listed.at(index)->isVisible())
            moveToRightBottom(listed.at(index));
    }
}
