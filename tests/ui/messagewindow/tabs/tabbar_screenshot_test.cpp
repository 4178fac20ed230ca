/*
 * Lays five chats out in a real message window, sized from the widths of their tabs so that they
 * wrap, checks the result and saves it as a picture. Names and statuses are reported before the
 * chats open, and the tab animation is brought to its end before the grab, so the picture shows
 * the tabs at rest.
 */
#include "messagewindow/fakes/messagewindow_world.h"
#include "tabitem.h"
#include <zyl/messagewindow/zyltab.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>

#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QTimeLine>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Jumps a time line to its end. It is stopped first so that it does not run on by itself, and set
// to 0 so that the step to the end is a change of value even if it had already finished.
void finish(QTimeLine* a_timeLine)
{
    a_timeLine->stop();
    a_timeLine->setCurrentTime(0);
    a_timeLine->setCurrentTime(a_timeLine->duration());
}

// Five chats whose tabs need two lines, the last one current with its
// status line in the information strip.
TEST(TabBarScreenshot, FiveTabsOnTwoLinesAndTheInformationStrip)
{
    MessageWindowWorld world;
    QStringList const uins = { QStringLiteral("300"), QStringLiteral("301"), QStringLiteral("302"),
        QStringLiteral("303"), QStringLiteral("304") };
    IFakeConnectionControl& connection = world.signOn(uins);
    QStringList const names = { QStringLiteral("Иван Петров"), QStringLiteral("Мария"),
        QStringLiteral("Сергей Кузнецов"), QStringLiteral("Ольга"), QStringLiteral("Алексей Смирнов") };
    for (int i = 0; i < uins.size(); ++i)
        connection.account()->onContactUpdated(uins.at(i), { { PROPERTIES::Caption, names.at(i) } }, 0);
    connection.account()->onContactUpdated(uins.last(),
        { { PROPERTIES::StatusTextHeader, QStringLiteral("Обед") },
            { PROPERTIES::StatusText, QStringLiteral("до\n14:00") } },
        0);
    connection.account()->onContactStatusChanged(uins.last(), ContactStatus(ContactStatus::Away));
    settleEvents();

    CMessageWindowPlugin& plugin = world.window();
    for (QString const& uin : uins)
        plugin.openMessageWindow(world.zylContact(uin));
    CZylTab* const bar = plugin.tabBar();
    QWidget* const window = plugin.window();
    int total = 0;
    for (int i = 0; i < bar->count(); ++i)
        total += bar->tab(i)->width();
    // Room for all tabs but the last two on the upper line.
    int const barWidth = total - bar->tab(bar->count() - 1)->width() / 2 - bar->tab(bar->count() - 2)->width() / 2;
    // Five tabs of 120 would give a total of 600 and a bar width of 480, too little for one line.
    // What the window takes up beside the bar is added, and the window is at least 400 wide.
    window->resize(std::max(barWidth + window->width() - bar->width(), 400), 420);
    settleEvents();
    QCoreApplication::processEvents();
    finish(bar->findChild<QTimeLine*>(QStringLiteral("moveTimeLine")));
    QCoreApplication::processEvents();

    EXPECT_EQ(bar->tabLines(), 2);
    EXPECT_EQ(bar->currentId(), world.zylContact(uins.last()));
    // Only the beginning is compared, with the line break of the status text shown as a space; the
    // status name may follow.
    EXPECT_TRUE(bar->statusLine()->text().startsWith(QStringLiteral("Обед до 14:00")));
    EXPECT_TRUE(window->grab().save(QDir::current().filePath(QStringLiteral("messagewindow_tabs.png"))));
}

} // namespace
