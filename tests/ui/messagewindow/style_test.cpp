#include "fakes/fake_message.h"
#include "fakes/messagewindow_world.h"
#include "messagestyle.h"
#include <weftline/application/wall_clock.h>
#include <zyl/kernel/icontact.h>

#include <gtest/gtest.h>

namespace {

class MessageStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timeSeam::setCurrentDateTime(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
        world.signOn({ QStringLiteral("300") });
    }

    MessageWindowWorld world;
};

} // namespace

// A theme's template in Russian: the time and background forms with their
// arguments, the sender and the message are filled in one pass; a variable
// nobody knows stays as it was.
TEST_F(MessageStyleTest, ACyrillicTemplateGetsItsVariablesFilled)
{
    CMessageStyle const style(world.gui);
    Ptr<IMessage> const message = fakeIncoming(
        world.contact(QStringLiteral("300")), QStringLiteral("текст"), QDateTime(QDate(2024, 3, 31), QTime(10, 5, 7)));
    QString const html = style.replaceVariantsinMessage(message,
        QStringLiteral("<p style=\"background:%textbackgroundcolor{0.5}%\">Время %time{%H:%M}%, от %sender%: "
                       "%message% %messageDirection% %неизвестно% %unknown%</p>"));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<p style=\"background:inherit\">Время 10:05:07, от 300: ")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("текст"))) << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral(" ltr %неизвестно% %unknown%</p>"))) << html.toStdString();
}

// A status line's text keeps its line breaks, the line separator among
// them, as <br>, and its markup as text.
TEST_F(MessageStyleTest, AStatusTextKeepsItsLinesAndItsMarkupAsText)
{
    CMessageStyle const style(world.gui);
    auto* const status = new CFakeMessage;
    status->plain = QStringLiteral("Обед\nдо 14:00") + QChar(0x2028) + QStringLiteral("<b>x</b>");
    status->created = QDateTime(QDate(2024, 3, 31), QTime(11, 0));
    QString const html = style.replaceVariantsinStatus(
        world.zylContact(QStringLiteral("300")), _new_ptr<IMessage>(status), QStringLiteral("%message%"));
    EXPECT_EQ(html, QStringLiteral("Обед<br>до 14:00<br>&lt;b&gt;x&lt;/b&gt;"));
}
