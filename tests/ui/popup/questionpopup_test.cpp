/*
 * Checks how a question pop-up reports its answer in two ways: through its signals and through a
 * deferred that ends once, done or failed. The fixture attaches counters to the deferred before
 * the pool sees the pop-up, then tests press buttons, close it or let the pool refuse it. Deletion
 * is deferred, so tests flush it by hand before they check that the pop-up has gone. The rest
 * covers text format, the check box and the opacity limit.
 */
#include "fakes/popup_fakes.h"
#include "fakes/popup_host.h"
#include "support/qt_printers.h"
#include <weftline/defer/defer_callbacks.h>
#include <zyl/controls/plaintooltip.h>
#include <zyl/popup/questionpopup.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Counts a deferred's outcomes.
struct Outcome
{
    int done = 0;
    int failed = 0;
};

class QuestionPopupTest : public testing::Test
{
protected:
    QPointer<CQuestionPopup> ask(QMessageBox::StandardButtons a_buttons, bool a_closeOnClick)
    {
        auto* popup = new CQuestionPopup(QStringLiteral("Вопрос"), QStringLiteral("Удалить?"), world.gui,
            CPopupWindow::RightBottom, a_buttons, true, a_closeOnClick);
        // The callbacks are attached before the pop-up is shown, because a refusal by the pool can
        // already fail the deferred.
        Ptr<defer::defer_base> const deferred = popup->createDefer();
        deferred->addCallback(defer::callback::_callback<void>([this] { ++outcome.done; }));
        deferred->addErrback(defer::callback::_callback<void>([this] { ++outcome.failed; }));
        host.showPopup(popup);
        return popup;
    }
    // No event loop runs between the steps of a test, so pending deleteLater calls are carried out
    // here.
    static void deleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CGuiWorld world;
    CPopupHost host;
    // Destroyed before the host, as it is declared after it. The callbacks write here, so a test
    // must see its pop-up gone before it ends rather than leave it to the pool.
    Outcome outcome;
};

} // namespace

TEST_F(QuestionPopupTest, yesWithCloseOnClickCompletesAndGoes)
{
    QPointer<CQuestionPopup> const popup = ask(QMessageBox::Yes | QMessageBox::No, true);
    QSignalSpy accepted(popup.data(), &CQuestionPopup::accepted);
    ASSERT_TRUE(popup->getButton(QMessageBox::Yes));
    EXPECT_EQ(popup->getButton(QMessageBox::Yes)->text(), QStringLiteral("Да"));
    EXPECT_EQ(popup->getButton(QMessageBox::No)->text(), QStringLiteral("Нет"));
    // A button that was not asked for is null, so callers must check before they use one.
    EXPECT_EQ(popup->getButton(QMessageBox::Cancel), nullptr);
    popup->getButton(QMessageBox::Yes)->click();
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(accepted.size(), 1);
    deleteLaterNow();
    EXPECT_TRUE(popup.isNull());
    // Destroying an answered question must not fail its deferred as well; the count is read after
    // the deletion for that reason.
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_TRUE(host.pool.popups().isEmpty());
}

TEST_F(QuestionPopupTest, noAndCancelRejectAtEachPressAndFailTheDeferredOnce)
{
    QPointer<CQuestionPopup> const popup = ask(QMessageBox::No | QMessageBox::Cancel, false);
    QSignalSpy rejected(popup.data(), &CQuestionPopup::rejected);
    EXPECT_EQ(popup->getButton(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    // Three presses give three signals but one failure, since the deferred ends at the first. The
    // pop-up stays because it was made not to close on a click.
    popup->getButton(QMessageBox::No)->click();
    popup->getButton(QMessageBox::Cancel)->click();
    popup->getButton(QMessageBox::No)->click();
    EXPECT_EQ(rejected.size(), 3);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(popup->isVisible());
    // Deleting an unanswered question would fail its deferred; this one is already answered, so
    // the count stays at 1.
    delete popup;
    EXPECT_EQ(outcome.failed, 1);
}

TEST_F(QuestionPopupTest, ignoreFailsTheDeferredAndSaysIgnored)
{
    QPointer<CQuestionPopup> const popup = ask(QMessageBox::Ignore, false);
    QSignalSpy ignored(popup.data(), &CQuestionPopup::ignored);
    EXPECT_EQ(popup->getButton(QMessageBox::Ignore)->text(), QStringLiteral("Игнорировать"));
    popup->getButton(QMessageBox::Ignore)->click();
    EXPECT_EQ(ignored.size(), 1);
    // The deferred can't tell ignoring from refusing, as both fail it; only the signal makes the
    // difference.
    EXPECT_EQ(outcome.failed, 1);
    delete popup;
}

TEST_F(QuestionPopupTest, aQuestionClosedWithoutAnAnswerFailsItsDeferred)
{
    QPointer<CQuestionPopup> const popup = ask(QMessageBox::Yes | QMessageBox::No, true);
    QSignalSpy accepted(popup.data(), &CQuestionPopup::accepted);
    QSignalSpy rejected(popup.data(), &CQuestionPopup::rejected);
    popup->close();
    deleteLaterNow();
    EXPECT_TRUE(popup.isNull());
    // Closing counts as a failure for the deferred, but neither signal is sent, so a listener on
    // the signals alone hears nothing. Without the failure the caller would wait forever.
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_EQ(accepted.size(), 0);
    EXPECT_EQ(rejected.size(), 0);
}

TEST_F(QuestionPopupTest, aDuplicateRefusedByThePoolStillAnswersItsCaller)
{
    // Questions are never duplicates; a question under another identity is.
    class CNamedQuestion : public CQuestionPopup
    {
    public:
        using CQuestionPopup::CQuestionPopup;
        // The usual identity of a question is exempt from the duplicate check, so a name of its
        // own is needed to make the pool refuse the second.
        QString id() const override { return QStringLiteral("named"); }
    };
    auto* first
        = new CNamedQuestion(QString(), QString(), world.gui, CPopupWindow::RightBottom, QMessageBox::Yes, false, true);
    host.showPopup(first);
    auto* second
        = new CNamedQuestion(QString(), QString(), world.gui, CPopupWindow::RightBottom, QMessageBox::Yes, false, true);
    Ptr<defer::defer_base> const deferred = second->createDefer();
    deferred->addErrback(defer::callback::_callback<void>([this] { ++outcome.failed; }));
    // The first holds the identity, so this one is never listed, and its caller must still get a
    // failure once pending deletions have run.
    host.showPopup(second);
    deleteLaterNow();
    EXPECT_EQ(outcome.failed, 1);
    delete first;
}

TEST_F(QuestionPopupTest, theQuestionIsPlainTextUnlessRichTextIsAskedFor)
{
    CQuestionPopup popup(QStringLiteral("<img src=x>"), QStringLiteral("<b>hi</b>"), world.gui, CPopupWindow::Center,
        QMessageBox::Yes, false, false);
    EXPECT_EQ(popup.questionFormat(), Qt::PlainText);
    EXPECT_EQ(popup.questionText(), QStringLiteral("<b>hi</b>"));
    // The title goes into the tool tip, where Qt would render markup, so it is expected in the
    // form that zylPlainToolTip gives it.
    EXPECT_EQ(popup.toolTip(), zylPlainToolTip(QStringLiteral("<img src=x>")));
    popup.setMessage(QStringLiteral("<b>bold</b>"), Qt::RichText);
    EXPECT_EQ(popup.questionFormat(), Qt::RichText);
}

TEST_F(QuestionPopupTest, aCentredQuestionIsCentredAndOffersItsCheckBox)
{
    CQuestionPopup popup(
        QStringLiteral("Вопрос"), QStringLiteral("?"), world.gui, CPopupWindow::Center, QMessageBox::Yes, true, false);
    // The pop-up is never shown here: the constructor itself asks the GUI core to centre it, once.
    EXPECT_EQ(world.gui->takeCentred().size(), 1);
    QCheckBox* const box = popup.findChild<QCheckBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Больше не спрашивать"));
    EXPECT_FALSE(popup.dontAskAgain());
    box->setChecked(true);
    EXPECT_TRUE(popup.dontAskAgain());
}

TEST_F(QuestionPopupTest, opacityStopsAtNinetyPercentWhateverTheSetting)
{
    CQuestionPopup popup(QString(), QString(), world.gui, CPopupWindow::RightBottom, QMessageBox::Yes, false, false);
    world.settings->setSetting(QStringLiteral("transparency"), 40, QStringLiteral("notificationGroup"));
    popup.updateStep(0.95);
    // The setting of 40 would hold a plain pop-up at 0.4; a question ignores it and stops at 0.9.
    EXPECT_NEAR(popup.windowOpacity(), 0.9, 1.0 / 255);
}
