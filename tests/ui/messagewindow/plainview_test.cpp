#include "fakes/fake_message.h"
#include "fakes/messagewindow_world.h"
#include "messageview.h"
#include <zyl/plugin/pluginnames.h>

#include <QDate>

#include <gtest/gtest.h>

namespace {

// The history's plain view writes a late message between the blocks of its
// neighbours in time, and never follows a link itself.
TEST(PlainMessageViewTest, AMessageStandsBetweenItsNeighboursInTime)
{
    MessageWindowWorld world;
    world.signOn({ QStringLiteral("300") });
    CMessageView view(world.kernel.core->pluginManager()->_plugin(NPluginNames::messageWindow), nullptr);
    Ptr<IContact> const contact = world.contact(QStringLiteral("300"));
    QDateTime const start(QDate(2024, 3, 1), QTime(10, 0));
    view.addMessage(fakeIncoming(contact, QStringLiteral("первое"), start));
    view.addMessage(fakeIncoming(contact, QStringLiteral("третье"), start.addSecs(120)));
    view.addMessage(fakeIncoming(contact, QStringLiteral("второе"), start.addSecs(60)));

    QStringList const lines = view.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << view.toPlainText().toStdString();
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("первое")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("второе")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("третье")));

    EXPECT_FALSE(view.openLinks());
    emit view.anchorClicked(QUrl(QStringLiteral("Template.html")));
    EXPECT_TRUE(view.source().isEmpty());
    EXPECT_EQ(view.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
}

} // namespace
