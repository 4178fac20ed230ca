/*
 * Builds a tab bar over a signed-on fake world and lets tests reach its tabs by contact id, with
 * two helpers that swap the application style. Signing on comes before the bar is built, and
 * account changes go in through the connection, after which pending events are run so that the bar
 * has caught up. ScopedStyle keeps no state: its end installs a new Fusion style, whatever stood
 * before.
 */
#include "tabbar_world.h"

#include "tabitem.h"
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>

#include <QApplication>
#include <QGraphicsView>
#include <QStyleFactory>
#include <QTimeLine>

TabBarWorld::TabBarWorld()
    : connection(world.signOn({ QStringLiteral("300"), QStringLiteral("301"), QStringLiteral("302"),
        QStringLiteral("303"), QStringLiteral("304") }))
    , bar(world.kernel.core, nullptr)
{
    bar.show();
}

TabBarWorld::~TabBarWorld()
{
    // Runs while the bar and the world still exist, since members are destroyed after this body.
    settleEvents();
}

void TabBarWorld::rename(QString const& a_uin, QString const& a_caption)
{
    connection.account()->onContactUpdated(a_uin, { { PROPERTIES::Caption, a_caption } }, 0);
    settleEvents();
}

void TabBarWorld::settle()
{
    auto* const timeLine = bar.findChild<QTimeLine*>(QStringLiteral("moveTimeLine"));
    timeLine->stop();
    // With the line already at its end, a jump there changes no value and QTimeLine emits nothing,
    // hence the rewind to 0.
    timeLine->setCurrentTime(0);
    timeLine->setCurrentTime(timeLine->duration());
}

CTabItem* TabBarWorld::tabOf(QString const& a_uin) const
{
    int const index = bar.getTabNumberByZylContact(world.zylContact(a_uin));
    return index >= 0 ? bar.tab(index) : nullptr;
}

QPoint TabBarWorld::pointOf(CTabItem* a_tab) const
{
    return bar.view()->mapFromScene(a_tab->mapToScene(QPointF(a_tab->width() / 2.0, 14)));
}

CNamedStyle::CNamedStyle(QString const& a_name)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(a_name);
}

void CNamedStyle::drawPrimitive(QStyle::PrimitiveElement a_element, QStyleOption const* a_option, QPainter* a_painter,
    QWidget const* a_widget) const
{
    if (a_element == PE_FrameTabWidget)
        if (auto const* frame = qstyleoption_cast<QStyleOptionTabWidgetFrame const*>(a_option))
            frameShape = frame->shape;
    QProxyStyle::drawPrimitive(a_element, a_option, a_painter, a_widget);
}

ScopedStyle::ScopedStyle(QStyle* a_style)
{
    QApplication::setStyle(a_style);
}

ScopedStyle::~ScopedStyle()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}
