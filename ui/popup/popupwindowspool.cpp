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
    m_popups.removeAll(a_popup);
    m_popups.removeAll(nullptr);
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
    QRect const frame = a_popup->frameGeometry();
    int const homeX = area.right() + 1 - std::max(stackingWidth(), frame.width());
    int const homeY = area.bottom() + 1 - frame.height();
    int x = homeX;
    int y = homeY;
    for (CPopupWindow* const listed : popups()) {
        if (!listed->isVisible())
            continue;
        if (listed == a_popup)
            return;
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
