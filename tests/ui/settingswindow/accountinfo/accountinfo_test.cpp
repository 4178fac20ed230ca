/*
 * Checks the read-only views and the editor of an account's personal data against values the tests
 * choose. A card of plain fields sits inside a null account, whose getters answer from it, so a
 * test sets the card, builds a widget over the account and reads the result back from child
 * widgets found by object name. The widgets are never shown and no events are run between building
 * and checking, so the expected texts must be in place once a constructor returns.
 */
#include "editicqproperties.h"
#include "icqproperties.h"
#include "support/fakes/null_contactlist.h"
#include "zylpropertieswidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

namespace {

// The card both accounts answer.
struct AccountCard
{
    // Markup on purpose: a label that guessed its format would render this as a link instead of
    // showing the tags.
    QString caption = QStringLiteral("<a href=\"x\">nick</a>");
    QString firstName = QStringLiteral("Анна");
    QString secondName = QStringLiteral("Петрова");
    QString email = QStringLiteral("ann@mail.ru");
    int sex = 0;
};

// An account of either kind, its card the one it holds.
template <class TAccount> class CCard : public TAccount
{
public:
    // The getters read the card at the time of the call, so a value reaches a widget only if it is
    // set before the widget asks for it.
    QString caption() const override { return card.caption; }
    QString firstName() const override { return card.firstName; }
    QString secondName() const override { return card.secondName; }
    QString email() const override { return card.email; }
    int sex() const override { return card.sex; }
    AccountCard card;
};

using CCardAccount = CCard<CNullAccount>;
using CCardZylAccount = CCard<CNullZylAccount>;

// The widget must have a label of that name among its descendants, at any depth, as the pointer
// found is used unchecked.
QString valueOf(QWidget const& a_widget, char const* a_name)
{
    return a_widget.findChild<QLabel*>(QString::fromLatin1(a_name))->text();
}

TEST(AccountInformation, SexReadsAsEachViewSpellsIt)
{
    struct Case
    {
        int sex;
        char const* view;
        char const* zylView;
        // The expected states of the editor's two radio buttons; both are false when the sex is
        // neither 1 nor 2.
        bool male;
        bool female;
    };
    // The last row is a value outside 0 to 2, where the views differ: for 5 the first reads "Не
    // указан", the second is empty, and the editor checks neither button.
    Case const cases[] = {
        { 0, "Не указан", "Не указан", false, false },
        { 1, "Жен.", "Жен.", false, true },
        { 2, "Муж.", "Муж.", true, false },
        { 5, "Не указан", "", false, false },
    };
    for (Case const& item : cases) {
        // Names the row in a failure, since the rows share the same expectation lines.
        SCOPED_TRACE(item.sex);
        Ptr<CCardAccount> const account = _new_ptr(new CCardAccount);
        account->card.sex = item.sex;
        Ptr<CCardZylAccount> const zylAccount = _new_ptr(new CCardZylAccount);
        zylAccount->card.sex = item.sex;
        CIcqProperties const view(account, nullptr);
        CZylPropertiesWidget const zylView(zylAccount, nullptr);
        CEditIcqProperties const editor(account, nullptr);
        EXPECT_EQ(valueOf(view, "lblGender"), QString::fromUtf8(item.view));
        EXPECT_EQ(valueOf(zylView, "lblGender"), QString::fromUtf8(item.zylView));
        EXPECT_EQ(editor.findChild<QRadioButton*>(QStringLiteral("rdbttnMale"))->isChecked(), item.male);
        EXPECT_EQ(editor.findChild<QRadioButton*>(QStringLiteral("rdbttnFemale"))->isChecked(), item.female);
    }
}

TEST(AccountInformation, TheViewsShowTheCardAsPlainText)
{
    Ptr<CCardAccount> const account = _new_ptr(new CCardAccount);
    Ptr<CCardZylAccount> const zylAccount = _new_ptr(new CCardZylAccount);
    CIcqProperties const view(account, nullptr);
    CZylPropertiesWidget const zylView(zylAccount, nullptr);
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (QWidget const* widget : { static_cast<QWidget const*>(&view), static_cast<QWidget const*>(&zylView) }) {
        EXPECT_EQ(valueOf(*widget, "lblNick"), account->card.caption);
        EXPECT_EQ(valueOf(*widget, "lblName"), account->card.firstName);
        EXPECT_EQ(valueOf(*widget, "lblFamily"), account->card.secondName);
        EXPECT_EQ(valueOf(*widget, "lblEmail"), account->card.email);
        for (char const* name : { "lblNick", "lblName", "lblFamily", "lblGender", "lblEmail" }) {
            SCOPED_TRACE(name);
            QLabel const* const label = widget->findChild<QLabel*>(QString::fromLatin1(name));
            // The text comparisons above cannot show this, because text() returns the same string
            // whatever the format.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        }
    }
}

TEST(AccountInformation, FollowingTheEditLinkAsksForTheEditorOnce)
{
    Ptr<CCardAccount> const account = _new_ptr(new CCardAccount);
    CIcqProperties view(account, nullptr);
    QSignalSpy asked(&view, &CIcqProperties::needToEdit);
    QLabel* const link = view.findChild<QLabel*>(QStringLiteral("lblEdit"));
    EXPECT_TRUE(link->text().contains(QStringLiteral("Редактировать данные")));
    // Emitting the signal directly spares finding the link's place on screen, and the arbitrary
    // target shows that the request does not depend on it.
    emit link->linkActivated(QStringLiteral("anything"));
    EXPECT_EQ(asked.count(), 1);
}

TEST(AccountInformation, TheEditorIsFixedInWidthAndCancelEndsTheEdit)
{
    Ptr<CCardAccount> const account = _new_ptr(new CCardAccount);
    account->card.sex = 2;
    CEditIcqProperties editor(account, nullptr);
    EXPECT_EQ(editor.minimumSize(), QSize(380, 600));
    EXPECT_EQ(editor.maximumWidth(), 380);
    // Both sides are out of range: the width 500 is cut to the maximum 380, the height 400 raised
    // to the minimum 600.
    editor.resize(500, 400);
    EXPECT_EQ(editor.size(), QSize(380, 600));
    EXPECT_EQ(editor.findChild<QTextEdit*>(QStringLiteral("textEdit"))->maximumHeight(), 100);
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("edtNick"))->text(), account->card.caption);
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("edtEmail"))->text(), account->card.email);

    QSignalSpy finished(&editor, &CEditIcqProperties::editionFinished);
    editor.findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("Мария"));
    // The spy's count is cumulative: still 0 after this button, so the 1 after pushButton_2 comes
    // from that click alone.
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 0) << "OK has no effect";
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("pushButton_2")), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(account->card.firstName, QStringLiteral("Анна"));
}

} // namespace
