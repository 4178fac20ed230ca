/*
 * Lets the application style paint tabs and the strip's frame into pixmaps, which the scene items
 * then show. currentTabStyle sorts the running style into a few cases, asked anew for each
 * painting, and the other functions use the result to adjust height, shape, position or offset.
 */
#include "tabstyle.h"

#include "tabgeometry.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

using namespace NTabGeometry;

namespace {

struct STabStyleName
{
    char const* name;
    ETabStyle style;
};

STabStyleName const kTabStyleNames[] = {
    { "macintosh (Aqua)", ETabStyle::Aqua },
    { "Plastique", ETabStyle::Plastique },
    { "cleanlooks", ETabStyle::Cleanlooks },
    { "windowsxp", ETabStyle::WindowsXp },
    { "windowsvista", ETabStyle::WindowsVista },
};

constexpr int kStripFrameHeight = 45;
constexpr int kAquaStripFrameHeight = 60;

// A new QPixmap holds undefined pixels; filling it with alpha 0 lets the scene show through where
// the style paints nothing.
QPixmap transparentPixmap(int a_width, int a_height)
{
    QPixmap pixmap(a_width, a_height);
    pixmap.fill(QColor(255, 255, 255, 0));
    return pixmap;
}

} // namespace

ETabStyle currentTabStyle()
{
    QString const name = QApplication::style()->objectName();
    // Compared without regard to case; a style outside the table becomes Other and gets the
    // default branches below.
    for (STabStyleName const& entry : kTabStyleNames)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.style;
    return ETabStyle::Other;
}

QPixmap paintTab(QWidget* a_widget, int a_width, QStyleOptionTab::TabPosition a_position, bool a_current)
{
    // A painter cannot work on a pixmap without area, so such a width gives a null pixmap.
    if (a_width <= 0)
        return QPixmap();
    ETabStyle const style = currentTabStyle();
    QPixmap pixmap = transparentPixmap(a_width, kTabHeight);
    QStyleOptionTab option;
    option.initFrom(a_widget);
    // For Aqua the style draws into 30 rows while the pixmap has 28, so the lowest 2 are cut off.
    option.rect = QRect(0, 0, a_width, style == ETabStyle::Aqua ? kAquaTabHeight : kTabHeight);
    option.shape = QTabBar::RoundedNorth;
    option.position = a_position;
    option.state = QStyle::State_Enabled;
    if (a_current) {
        option.state |= QStyle::State_Selected | QStyle::State_Active;
        // Under these two styles the current tab is drawn as if it stood alone, whatever its
        // neighbours.
        if (style == ETabStyle::WindowsXp || style == ETabStyle::WindowsVista)
            option.position = QStyleOptionTab::OnlyOneTab;
    }
    QPainter painter(&pixmap);
    QApplication::style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, a_widget);
    return pixmap;
}

QPixmap paintStripFrame(QWidget* a_bar, int a_width)
{
    if (a_width <= 0)
        return QPixmap();
    ETabStyle const style = currentTabStyle();
    int const height = style == ETabStyle::Aqua ? kAquaStripFrameHeight : kStripFrameHeight;
    QPixmap pixmap = transparentPixmap(a_width, height);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(a_bar);
    option.rect = QRect(0, 0, a_width, height);
    option.tabBarSize = QSize(a_width, kStripHeight);
    bool const south = style == ETabStyle::Plastique || style == ETabStyle::Cleanlooks;
    option.shape = south ? QTabBar::RoundedSouth : QTabBar::RoundedNorth;
    QPainter painter(&pixmap);
    QApplication::style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, a_bar);
    return pixmap;
}

// setSizeOfInfoRectagle adds this to the frame's y, so a negative value moves the frame up: with 2
// tab lines Aqua gives 54 - 15 = 39.
int stripFrameOffset()
{
    switch (currentTabStyle()) {
    case ETabStyle::Aqua:
        return -15;
    case ETabStyle::Plastique:
        return -1;
    default:
        return 0;
    }
}
