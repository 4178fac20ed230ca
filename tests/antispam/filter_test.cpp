/*
 * Follows messages from a stranger through the staged anti-spam filter, seen from outside:
 * takeAnnounced() shows what reached the user, sentTo() what was sent back to the sender. A
 * message is first held and answered with a question; the right answer releases what was held, too
 * many wrong ones make the sender spam until a timer clears the state. The tests rely on
 * installWithTask() to store one known task, so the texts sent can be compared word for word.
 */
#include "fakes/antispam_world.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

QString const kStranger = QStringLiteral("300");
// The 5 is the default maximum of attempts, so this text holds only while a test leaves that
// setting alone.
QString const kQuestion = QStringLiteral("Антиспам защита ZYL. Ответьте на вопрос:\n2+2\nУ Вас 5 попыток");
QString const kAccepted
    = QStringLiteral("Ответ правильный. Теперь вы можете общаться. Все ваши сообщения будут переданы пользователю");
// The 20 minutes of the clean-up timer last three seconds.
constexpr double kFilterClearingScale = 3000.0 / 1200000.0;

class AntiSpamFilterTest : public AntiSpamWorldTest
{
protected:
    // The installed kernel with the one stored task 2+2.
    void installWithTask()
    {
        // The settings are reached through the installed kernel, so the task can be stored only
        // after this.
        install();
        setSetting(NSettings::NSecurity::zylQuestionsList,
            QVariantList { QStringLiteral(R"({"question": "2+2", "answer": "четыре два"})") },
            NSettings::NSecurity::groupName);
    }

    static bool logged(int a_level, std::wstring const& a_message)
    {
        std::vector<std::wstring> const messages = logRecords().take(a_level);
        return std::find(messages.begin(), messages.end(), a_message) != messages.end();
    }
};

TEST_F(AntiSpamFilterTest, AStrangerIsAskedAndTheRightAnswerReleasesTheHeldMessage)
{
    installWithTask();
    receive(kStranger, QStringLiteral("привет"));
    // The first message is held, not lost: it shows up after the right answer below.
    EXPECT_EQ(QStringList(), takeAnnounced());
    EXPECT_EQ(QStringList { kQuestion }, sentTo(kStranger));

    // Spaces and letter case do not count.
    receive(kStranger, QStringLiteral("Четыре Два"));
    EXPECT_EQ((QStringList { kQuestion, kAccepted }), sentTo(kStranger));
    EXPECT_EQ(QStringList { "привет" }, takeAnnounced()) << "the answer itself is not announced";

    // Once accepted, the sender passes straight through: the message is announced at once and the
    // count of sent texts stays at two.
    receive(kStranger, QStringLiteral("как дела?"));
    EXPECT_EQ(QStringList { "как дела?" }, takeAnnounced());
    EXPECT_EQ(2, sentTo(kStranger).size());
}

TEST_F(AntiSpamFilterTest, EveryMessageHeldBeforeTheAnswerIsReleasedInOrder)
{
    installWithTask();
    receive(kStranger, QStringLiteral("один"));
    // Not the right answer, yet it is held like the first message and brings no second question.
    receive(kStranger, QStringLiteral("два"));
    receive(kStranger, QStringLiteral("четыредва"));
    EXPECT_EQ((QStringList { "один", "два" }), takeAnnounced());
    EXPECT_EQ(2, sentTo(kStranger).size()) << "one question, one accept";
}

TEST_F(AntiSpamFilterTest, AfterTheWrongAnswersTheStrangerIsSpamUntilTheClearing)
{
    // Must stand before the install, which arms the timer. 1200000 ms times 0.0025 gives 3000 ms.
    timeSeam::CScopedScale const fastClearing(kFilterClearingScale);
    installWithTask();
    receive(kStranger, QStringLiteral("привет"));
    // These five use up the attempts; the next message is the one that finds none left.
    for (int attempt = 0; attempt < 5; ++attempt)
        receive(kStranger, QStringLiteral("пять"));
    // Takes out the earlier records, so the line looked for must come from the next message.
    logRecords().take();
    receive(kStranger, QStringLiteral("шесть"));
    EXPECT_TRUE(logged(mlog::LL_INFO, L"spam contact detected"));
    EXPECT_EQ(QStringList { kQuestion }, sentTo(kStranger));

    // Too late for the right answer: the sender stays spam until the
    // clearing drops the question, and the next message asks again.
    receive(kStranger, QStringLiteral("четыре два"));
    EXPECT_EQ(1, sentTo(kStranger).size());
    // While the sender is spam, these messages bring no reply. The first one after the clearing is
    // asked anew, which makes two texts and ends the wait.
    ASSERT_TRUE(eventWait::until([&] {
        receive(kStranger, QStringLiteral("снова"));
        return sentTo(kStranger).size() == 2;
    }));
    EXPECT_EQ((QStringList { kQuestion, kQuestion }), sentTo(kStranger));
    EXPECT_EQ(QStringList(), takeAnnounced()) << "messages held before the clearing are dropped";
}

// A maximum of 0 still gives one try, and the question says so with 1. The wrong answer spends it,
// so the right one afterwards comes too late.
TEST_F(AntiSpamFilterTest, AMaximumOfZeroAttemptsAllowsOneAnswer)
{
    installWithTask();
    setSetting(NSettings::NAntiSpamPlugin::maxAttemps, 0, NSettings::NAntiSpamPlugin::groupName);
    receive(kStranger, QStringLiteral("привет"));
    EXPECT_EQ(QStringList { "Антиспам защита ZYL. Ответьте на вопрос:\n2+2\nУ Вас 1 попыток" }, sentTo(kStranger));
    receive(kStranger, QStringLiteral("пять"));
    logRecords().take();
    receive(kStranger, QStringLiteral("четыре два"));
    EXPECT_TRUE(logged(mlog::LL_INFO, L"spam contact detected"));
    EXPECT_EQ(QStringList(), takeAnnounced());
}

TEST_F(AntiSpamFilterTest, TheSwitchesDecideWhoPassesUnasked)
{
    struct Case
    {
        bool contactListOnly;
        bool question;
        char const* sender;
        bool announced;
    };
    // The contact list is checked ahead of the question: in the first row both switches are on,
    // and the stranger is dropped without being asked. With both off the stranger passes; the
    // contact passes with the list switch on or off.
    Case const cases[] = {
        { true, true, "300", false },
        { false, false, "300", true },
        { true, true, kFriendUin, true },
        { false, true, kFriendUin, true },
    };
    installWithTask();
    // All rows share one kernel. takeAnnounced() empties the record at the end of each, so a row
    // sees its own message alone.
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sender << " list only " << c.contactListOnly << " asking " << c.question);
        setSetting(
            NSettings::NSecurity::acceptMessagesFromMyContactsOnly, c.contactListOnly, NSettings::NSecurity::groupName);
        setSetting(NSettings::NSecurity::useSecurityQuestion, c.question, NSettings::NSecurity::groupName);
        receive(QString::fromLatin1(c.sender), QStringLiteral("привет"));
        EXPECT_EQ(c.announced ? QStringList { "привет" } : QStringList(), takeAnnounced());
    }
    EXPECT_EQ(QStringList(), sentTo(kStranger)) << "nobody was asked";
}

} // namespace
