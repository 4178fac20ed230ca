/*
 * Tests the pop-up that asks for an account's password. The fixture's ask() opens one for the
 * current account and hooks both ends of its deferred: a password lands in typed, a refusal raises
 * failures, so a test acts on the widgets and then reads these two. The pop-up deletes itself
 * after closing, which tests follow through a QPointer once they have delivered the deferred
 * deletion by hand. Whatever a test changes in the account must be in place before ask().
 */
#include "fakes/popup_fakes.h"
#include "support/qt_printers.h"
#include <weftline/defer/defer_callbacks.h>
#include <zyl/popup/askpasswordpopup.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Gives the account a core to answer with. The link is weak, so the account does not keep the core
// alive, and it has to be set before core() is called, as the fixture's constructor does.
class CCoreZylAccount : public CFakeZylAccount
{
public:
    Ptr<IZylCore> core() override { return *owner; }
    weak_link<IZylCore> owner;
};

// An account whose answers are plain fields, so a test can set the uin or the password before the
// pop-up reads them.
class CUinAccount : public CNullAccount
{
public:
    QString uin() const override { return number; }
    QString password() const override { return secret; }
    Ptr<IZylAccount> zylAccount() override { return zyl; }

    QString number = QStringLiteral("123456");
    QString secret;
    Ptr<IZylAccount> zyl;
};

// An account that can be switched off, telling of it as the kernel's do.
class CSwitchedAccount : public CUinAccount
{
public:
    bool isEnabled() const override { return enabled; }
    void switchOff()
    {
        // The flag changes before the signal goes out, since a receiver asks isEnabled() while
        // handling it.
        enabled = false;
        emit updateProperties();
    }

    bool enabled = true;
};

class AskPasswordPopupTest : public testing::Test
{
protected:
    AskPasswordPopupTest()
    {
        zylAccount->owner = Ptr<IZylCore>(world.core);
        account->zyl = zylAccount;
        // Saving starts switched on, so the check box opens ticked and a test that unticks it can
        // see the change stored.
        world.settings->setSharedSetting(NSettings::NStartUp::doSavePassword, true, NSettings::NStartUp::groupName);
    }
    // Both callbacks are attached before the pop-up is shown, so no answer can slip past them.
    // They write into the fixture. The QPointer turns null when the pop-up deletes itself.
    QPointer<CAskPasswordPopup> ask()
    {
        auto* popup = new CAskPasswordPopup(world.gui, account);
        popup->result()->addCallback(
            defer::callback::_callback<QString>([this](QString a_text) { typed.append(a_text); }));
        popup->result()->addErrback(defer::callback::_callback<void>([this] { ++failures; }));
        popup->show();
        return popup;
    }
    // Finds a button by its exact text, or gives nullptr.
    QPushButton* button(CAskPasswordPopup* a_popup, QString const& a_text) const
    {
        for (QPushButton* const candidate : a_popup->findChildren<QPushButton*>()) {
            if (candidate->text() == a_text)
                return candidate;
        }
        return nullptr;
    }

    // Declared first and so destroyed last: the accounts below go while the world still stands.
    CGuiWorld world;
    Ptr<CCoreZylAccount> zylAccount = _new_ptr(new CCoreZylAccount);
    // Held by the base type, so a test can put a derived account here before calling ask().
    Ptr<CUinAccount> account = _new_ptr(new CUinAccount);
    QStringList typed;
    int failures = 0;
};

} // namespace

TEST_F(AskPasswordPopupTest, connectingDeliversThePasswordAndStoresTheCheckBox)
{
    QPointer<CAskPasswordPopup> const popup = ask();
    // The id carries the uin, which keeps the pop-ups of different accounts apart.
    EXPECT_EQ(popup->id(), QStringLiteral("askPassword123456"));
    QCheckBox* const remember = popup->findChild<QCheckBox*>();
    ASSERT_TRUE(remember);
    EXPECT_TRUE(remember->isChecked());
    remember->setChecked(false);
    QLineEdit* const edit = popup->findChild<QLineEdit*>();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    edit->setText(QStringLiteral("секрет"));
    button(popup, QStringLiteral("Подключиться"))->click();
    EXPECT_EQ(typed, QStringList({ QStringLiteral("секрет") }));
    EXPECT_EQ(world.settings->sharedSetting(NSettings::NStartUp::doSavePassword, NSettings::NStartUp::groupName),
        QVariant(false));
    // Deferred deletions wait for an event loop, and none runs here; without this call the pointer
    // would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    // Closing after an answer must not report a failure on top of it.
    EXPECT_EQ(failures, 0);
}

// As a dialog's default button: Return or Enter in the password or on the
// check box connects; on the focused "Отключить" it presses that one.
TEST_F(AskPasswordPopupTest, returnPressesConnectUnlessDisableHasTheFocus)
{
    struct Case
    {
        char const* focus;
        Qt::Key key;
        int typed;
        int failures;
    };
    Case const cases[] = {
        { "password", Qt::Key_Return, 1, 0 },
        { "password", Qt::Key_Enter, 1, 0 },
        { "check box", Qt::Key_Return, 1, 0 },
        { "Отключить", Qt::Key_Return, 0, 1 },
    };
    // A case ends in exactly one answer, a password or a failure, so both counters start from zero
    // each time round.
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(c.key));
        typed.clear();
        failures = 0;
        QPointer<CAskPasswordPopup> const popup = ask();
        popup->findChild<QLineEdit*>()->setText(QStringLiteral("секрет"));
        // The first two names are words of this table; anything else is taken as the text of a
        // button, read as UTF-8 for its Cyrillic letters.
        QWidget* const target = QLatin1String(c.focus) == QLatin1String("password")
            ? static_cast<QWidget*>(popup->findChild<QLineEdit*>())
            : QLatin1String(c.focus) == QLatin1String("check box")
            ? static_cast<QWidget*>(popup->findChild<QCheckBox*>())
            : button(popup, QString::fromUtf8(c.focus));
        ASSERT_TRUE(target);
        // Focus set in an inactive window takes effect once the window becomes active, so
        // activation is requested first.
        popup->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, c.key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(typed.size(), c.typed);
        EXPECT_EQ(failures, c.failures);
        EXPECT_TRUE(popup.isNull()) << "the popup closes as a click would close it";
        // Deletes nothing when the pop-up has closed itself, the pointer being null; after a
        // failed check it clears the leftover before the next case.
        delete popup;
    }
}

TEST_F(AskPasswordPopupTest, disablingOrClosingThroughTheFrameFailsTheDeferred)
{
    QPointer<CAskPasswordPopup> const refused = ask();
    button(refused, QStringLiteral("Отключить"))->click();
    EXPECT_EQ(failures, 1);
    QPointer<CAskPasswordPopup> const closed = ask();
    // Closing by the frame gives no password either, so it counts as a second failure, from 1 to
    // 2.
    closed->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(typed.isEmpty());
}

// An account without a password, as one added without keeping it after a
// restart, sent none: it is asked for, and no refusal is told. One the server
// refused is told so, and no more: a server whose database is away refuses a
// right password too.
TEST_F(AskPasswordPopupTest, theTextTellsARefusalOnlyForAPasswordSentAndShowsTheUinAsText)
{
    struct Case
    {
        char const* password;
        char const* says;
    };
    for (Case const& c :
        { Case { "", "Для подключения учетной записи" }, Case { "secret", "Сервер не принял пароль" } }) {
        SCOPED_TRACE(c.password);
        // A uin that looks like markup has to arrive in the label escaped, as &lt;img src=x&gt;,
        // or the label would render it as rich text.
        account->number = QStringLiteral("<img src=x>");
        account->secret = QString::fromLatin1(c.password);
        QPointer<CAskPasswordPopup> const popup = ask();
        QString const text = popup->findChild<QLabel*>()->text();
        EXPECT_TRUE(text.contains(QStringLiteral("&lt;img src=x&gt;")));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("неверен"))) << text.toStdString();
        // Holds in both directions: false for the empty password, whose first character is the
        // terminator, and true for "secret".
        EXPECT_EQ(text.contains(QStringLiteral("не принял")), *c.password != 0) << text.toStdString();
        delete popup;
    }
}

// Switched off while its password is asked for, an account wants none: the
// pop-up goes without an answer, as "Отключить" would, so that no click on
// "Подключиться" later seems to sign it on. Other changes leave it standing.
TEST_F(AskPasswordPopupTest, anAccountSwitchedOffTakesItsPopupAway)
{
    auto const switched = _new_ptr(new CSwitchedAccount);
    switched->zyl = zylAccount;
    // ask() builds the pop-up from this member, so the replacement comes first.
    account = switched;
    QPointer<CAskPasswordPopup> const popup = ask();
    emit switched->updateProperties();
    // Makes the next check mean something: a pop-up that had wrongly closed would otherwise still
    // be waiting for its deletion and look alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(popup.isNull()) << "a change that leaves the account on";
    EXPECT_EQ(failures, 0);

    switched->switchOff();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    // Taking the pop-up away fails the deferred once, so whoever waits for the password is told.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(typed.isEmpty());
}
