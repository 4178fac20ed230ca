/*
 * Checks the errors shown to the user: their kinds, how a message is built from template,
 * arguments and sub-errors, and how the result becomes a pop-up. A CError joins a kind with its
 * arguments, and post_as_notify makes one sentence of its message and those of its sub-errors. The
 * plain tests look at the values alone, while the PostAsNotify tests use the GUI fixture and read
 * the pop-ups once the posted events have run. Kinds are numbered as they are constructed, so the
 * order of the definitions at the top matters.
 */
#include "fakes/gui_fixture.h"
#include "sequence/outcome.h"
#include "support/test_application.h"
#include <weftline/notification/notification_error.h>
#include <weftline/notification/notification_event.h>

#include <QCoreApplication>

namespace NErrors::NTest {

// Defined in construction order: these are the first kinds of the program.
ZYL_DECLARE_ERROR(removeContactError);
// The leading # marks the letter after it for a change of case when the message stands inside
// another; %1 and %2 take the arguments in order.
ZYL_DEFINE_ERROR(removeContactError, "#Контакт %1(%2) не удалось удалить из-за ошибки протокола");
ZYL_DECLARE_ERROR(reasonError);
ZYL_DEFINE_ERROR(reasonError, "%1");
ZYL_DECLARE_ERROR(mergedError);
ZYL_DEFINE_ERROR(mergedError, "#Группа %1");

// Gets the errors of one kind and returns a single one to stand for them. Their messages are taken
// as sub-errors, so "#Группа %1" with 1 and 2 gives "группа 1+группа 2". The result is a
// reasonError because its template, "%1", passes the joined text through unchanged.
notification::CError __mergedError__merger(QList<notification::CError> const& a_group)
{
    QStringList names;
    for (notification::CError const& error : a_group)
        names << error.messageAsSubError();
    return notification::CError(reasonError, names.join(QStringLiteral("+")));
}
// The macro is given the kind alone, so the merger above has to keep the name built from it.
ZYL_SET_ERROR_MERGER(mergedError);

} // namespace NErrors::NTest

namespace {

using namespace NErrors::NTest;
using notification::CError;
using notification::NoError;

TEST(ErrorKinds, AreNumberedInConstructionOrderAfterNoError)
{
    // NoError holds 0 and the kinds above follow as 1 and 2. Another kind constructed before them
    // would shift these numbers.
    EXPECT_EQ(NoError.errorType(), 0);
    EXPECT_EQ(removeContactError.errorType(), 1);
    EXPECT_EQ(reasonError.errorType(), 2);
    EXPECT_EQ(CError(), NoError);
    EXPECT_NE(CError(removeContactError), NoError);
    // Equality looks at the kind and not at the arguments.
    EXPECT_EQ(CError(removeContactError, QStringLiteral("a")), CError(removeContactError, QStringLiteral("b")));
    EXPECT_EQ(CError(removeContactError).type(), QStringLiteral("error"));
}

TEST(ErrorMessage, CaseMarkerDependsOnWhereTheMessageStands)
{
    struct Case
    {
        QString text;
        QString alone;
        QString inside;
    };
    // Before a letter, # disappears when the message stands alone and flips the letter's case when
    // it stands inside: "#К" becomes "к", and "#к" becomes "К". A doubled ## gives one literal #,
    // and a single # at the end is dropped. A text without markers is the same in both places.
    std::vector<Case> const cases = {
        { QStringLiteral("#Контакт x"), QStringLiteral("Контакт x"), QStringLiteral("контакт x") },
        { QStringLiteral("#контакт x"), QStringLiteral("контакт x"), QStringLiteral("Контакт x") },
        { QStringLiteral("100##"), QStringLiteral("100#"), QStringLiteral("100#") },
        { QStringLiteral("a#"), QStringLiteral("a"), QStringLiteral("a") },
        { QStringLiteral("%1 stays"), QStringLiteral("%1 stays"), QStringLiteral("%1 stays") },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.text.toStdString());
        CError error(reasonError);
        // Replaces the text that came from the kind, so one kind serves for all the rows.
        error.setMessageText(item.text);
        EXPECT_EQ(error.message(), item.alone);
        EXPECT_EQ(error.messageAsSubError(), item.inside);
    }
}

TEST(ErrorMessage, ArgumentsFillThePlaceholders)
{
    CError const error(removeContactError, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(error.message(), QStringLiteral("Контакт a(b) не удалось удалить из-за ошибки протокола"));
    EXPECT_EQ(error.messageAsSubError(), QStringLiteral("контакт a(b) не удалось удалить из-за ошибки протокола"));
    // Without arguments the placeholders stay in the message.
    EXPECT_EQ(CError(removeContactError).message(),
        QStringLiteral("Контакт %1(%2) не удалось удалить из-за ошибки протокола"));
    // A marker inside an argument is the user's text, not a marker.
    EXPECT_EQ(CError(reasonError, QStringLiteral("#1")).message(), QStringLiteral("#1"));
}

TEST(ErrorValue, AssignmentKeepsTheKind)
{
    CError target(reasonError, QStringLiteral("kept"));
    target = CError(reasonError, QStringLiteral("new"));
    EXPECT_EQ(target.message(), QStringLiteral("new"));

    // Assigning an error of another kind trips an assertion. Searching backwards from position 0
    // can match only at the start of the text, so this is a prefix test that leaves open what
    // follows the "@".
    std::string const text = assertionText([&] { target = CError(removeContactError); });
    EXPECT_EQ(text.rfind("assert \"m_factory.errorType() == a_other.m_factory.errorType()\" at "
                         "notification/notification_error.cpp@",
                  0),
        0u)
        << text;
    // The refused assignment must change neither the kind nor the message.
    EXPECT_EQ(target, reasonError);
    EXPECT_EQ(target.message(), QStringLiteral("new"));
}

TEST(ErrorValue, MergerFoldsItsKindWhereTheFirstStood)
{
    CError error(reasonError, QStringLiteral("M"));
    // The sub-errors go in as merged 1, reason x, merged 2, merged 3. prepareSubError folds the
    // three merged ones into one at the place of the first, so two remain and x comes after the
    // folded one.
    error.addSubError(CError(mergedError, QStringLiteral("1")));
    error.addSubError(CError(reasonError, QStringLiteral("x")));
    error.addSubError(CError(mergedError, QStringLiteral("2")));
    error.addSubError(CError(mergedError, QStringLiteral("3")));
    error.prepareSubError();
    QStringList parts;
    for (CError const& sub : error.subErrors())
        parts << sub.message();
    EXPECT_EQ(parts, (QStringList { QStringLiteral("группа 1+группа 2+группа 3"), QStringLiteral("x") }));
}

TEST(UserNotificationEvent, HasTheFixedTypeAndFreesAnUnprocessedNotification)
{
    EXPECT_EQ(notification::CEvent::getType(), 1017);
    // Tells of its own destruction through a reference to the test's flag, so the flag has to
    // outlive the object.
    struct Tracked : notification::CNotify
    {
        explicit Tracked(bool& a_deleted)
            : deleted(a_deleted)
        {
        }
        ~Tracked() override { deleted = true; }
        bool& deleted;
    };
    bool deleted = false;
    // The event is never posted, so no handler takes the notification over and the event's
    // destructor has to free it.
    delete new notification::CEvent(new Tracked(deleted));
    EXPECT_TRUE(deleted);
}

using PostAsNotify = GuiFixture;

TEST_F(PostAsNotify, JoinsSubErrorsIntoOneSentence)
{
    struct Case
    {
        QStringList subErrors;
        QString text;
    };
    // The first sub-error follows ", потому что ", the last of several is joined with " и ", and
    // one in between with a comma. Without sub-errors the message stands alone.
    std::vector<Case> const cases = {
        { {}, QStringLiteral("M") },
        { { QStringLiteral("s1") }, QStringLiteral("M, потому что s1") },
        { { QStringLiteral("s1"), QStringLiteral("s2") }, QStringLiteral("M, потому что s1 и s2") },
        { { QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3") },
            QStringLiteral("M, потому что s1, s2 и s3") },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.text.toStdString());
        CError error(reasonError, QStringLiteral("M"));
        for (QString const& sub : item.subErrors)
            error.addSubError(CError(reasonError, sub));
        error.post_as_notify();
        auto const shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front().title, QStringLiteral("Ошибка"));
        EXPECT_EQ(shown.front().text, item.text);
    }
}

TEST_F(PostAsNotify, SubErrorStartsInSmallLetters)
{
    CError error(reasonError, QStringLiteral("Не удалось"));
    // This template begins with "#К", so its first letter turns small in mid-sentence, while the
    // outer message keeps its capital.
    error.addSubError(CError(removeContactError, QStringLiteral("a"), QStringLiteral("b")));
    error.post_as_notify();
    auto const shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().text,
        QStringLiteral("Не удалось, потому что контакт a(b) не удалось удалить из-за ошибки протокола"));
}

TEST_F(PostAsNotify, PlaceholderHeaderShowsAsTheWordForError)
{
    // On this path "@error@" is replaced by the word for error, while an ordinary header is shown
    // as given. Both posts wait until popups() runs the events and then arrive in the order they
    // were made.
    notification::post(QStringLiteral("text"), QStringLiteral("@error@"));
    notification::post(QStringLiteral("text"), QStringLiteral("Заголовок"));
    auto const shown = popups();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.at(0).title, QStringLiteral("Ошибка"));
    EXPECT_EQ(shown.at(1).title, QStringLiteral("Заголовок"));
    EXPECT_EQ(shown.at(1).text, QStringLiteral("text"));
}

TEST_F(PostAsNotify, IsDroppedOnceTheApplicationIsGone)
{
    Ptr<CFakeGuiCore> const guiCore = m_guiCore;
    // The test counts on this being the last pointer that keeps the application alive, so the
    // handler set in SetUp has nothing left to reach.
    m_application = nullptr;
    notification::post(QStringLiteral("late"), QStringLiteral("t"));
    processPostedEvents();
    // The core still exists and is still registered with the centre, yet it is shown nothing: a
    // posted notification depends on the application to get there.
    EXPECT_TRUE(guiCore->takePopups().empty());
}

} // namespace
