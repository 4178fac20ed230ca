// A password the network refused is asked for again, and the typed one signs
// the account on: asked by the account itself or announced by the core.
#include "account.h"
#include "fakes/guicore_world.h"
#include <zyl/controls/workarea.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/popup/askpasswordpopup.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <utility>

// The start-up screen as the GUI core knows it: a window of this class.
class CStartUpWidget : public QWidget
{
    Q_OBJECT
};

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

CAskPasswordPopup* passwordPopup()
{
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (auto* const popup = qobject_cast<CAskPasswordPopup*>(widget); popup && popup->isVisible())
            return popup;
    }
    return nullptr;
}

class GuiCorePasswordTest : public testing::Test
{
protected:
    GuiCorePasswordTest() { NControls::setWorkArea(QRect(0, 0, 1280, 800)); }
    ~GuiCorePasswordTest() override { NControls::setWorkArea(std::nullopt); }

    // The Zyl account active and asked online; the account's sign-on is
    // under way.
    void startSignOn()
    {
        world.kernel.manager().setActiveZylAccount(world.kernel.zylAccount);
        world.kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Online));
        world.kernel.zylAccount->connect();
        settleGuiCoreEvents();
    }

    // The sign-on refused for its password: the pop-up that asks for it
    // again, or null.
    CAskPasswordPopup* refusedPassword()
    {
        startSignOn();
        EXPECT_TRUE(connection.failSignOn(ProtocolErrors::InvalidPassword));
        settleGuiCoreEvents();
        return passwordPopup();
    }

    // Types a password into the pop-up shown and connects; the account
    // takes it and signs on with it.
    void typeAndSignOn()
    {
        CAskPasswordPopup* const popup = passwordPopup();
        ASSERT_TRUE(popup);
        popup->findChild<QLineEdit*>()->setText(QStringLiteral("n3w"));
        for (QPushButton* const button : popup->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Подключиться"))
                button->click();
        }
        settleGuiCoreEvents();
        EXPECT_FALSE(passwordPopup());
        EXPECT_EQ(account->password(), QStringLiteral("n3w"));
        ASSERT_TRUE(connection.completeNetwork()) << "the account signs on";
        settleGuiCoreEvents();
        EXPECT_EQ(account->status(), ContactStatus(ContactStatus::Online));
    }

    GuiCoreWorld world;
    Ptr<NKernel::CAccount> account = world.makeAccount(QStringLiteral("100"));
    IFakeConnectionControl& connection = world.lastConnection();
};

TEST_F(GuiCorePasswordTest, aRefusedPasswordIsAskedForAndTheTypedOneSignsOn)
{
    ASSERT_TRUE(refusedPassword());
    typeAndSignOn();
}

TEST_F(GuiCorePasswordTest, aPasswordAskedForOnTheCoresAnnouncementSignsTheAccountOn)
{
    startSignOn();
    // Offline for a reason of its own; then the core announces the refusal.
    ASSERT_TRUE(connection.failSignOn(ProtocolErrors::NetworkError));
    settleGuiCoreEvents();
    ASSERT_FALSE(passwordPopup());
    emit world.kernel.core->invalideAccountPassword(account);
    settleGuiCoreEvents();
    typeAndSignOn();
}

// After a restart the pop-ups wait until answered: they must leave the
// contact list's filter line and account buttons, at its bottom on the
// right, free; with no room beside the list they sit on its middle.
class GuiCorePasswordPlacementTest : public GuiCorePasswordTest
{
protected:
    // The frames of the password pop-up and of a contact list at a_list
    // (fractions of the 1280 x 800 work area) once the password is refused.
    std::pair<QRect, QRect> framesWithTheListAt(QRectF const& a_list)
    {
        EXPECT_TRUE(
            world.gui->geometryController()->registerWindow(NSettings::NWindowsNames::contactList, &m_list, a_list));
        m_list.show();
        CAskPasswordPopup* const popup = refusedPassword();
        return { popup ? popup->frameGeometry() : QRect(), m_list.frameGeometry() };
    }

    QWidget m_list;
};

TEST_F(GuiCorePasswordPlacementTest, besideAListAtTheRightEdge)
{
    auto const [popup, list] = framesWithTheListAt(QRectF(0.78, 0.0, 0.22, 1.0));
    ASSERT_TRUE(popup.isValid());
    EXPECT_FALSE(popup.intersects(list));
    EXPECT_EQ(popup.right(), list.left() - 1);
    EXPECT_EQ(popup.bottom(), 799) << "at the bottom, where pop-ups are looked for";
}

TEST_F(GuiCorePasswordPlacementTest, onTheMiddleOfAListWithNoRoomBesideIt)
{
    auto const [popup, list] = framesWithTheListAt(QRectF(0.0, 0.0, 0.9, 1.0));
    ASSERT_TRUE(popup.isValid());
    EXPECT_LE(std::abs(popup.center().x() - list.center().x()), 1);
    EXPECT_GT(popup.top(), list.top() + 40) << "the caption stays free";
    EXPECT_LT(popup.bottom(), list.bottom() - 40) << "the filter line and the buttons stay free";
}

// A list shown after the pop-up, in the corner, pushes it aside.
TEST_F(GuiCorePasswordPlacementTest, aListShownLaterPushesThePopupAside)
{
    CAskPasswordPopup* const popup = refusedPassword();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->frameGeometry().right(), 1279);
    EXPECT_TRUE(world.gui->geometryController()->registerWindow(
        NSettings::NWindowsNames::contactList, &m_list, QRectF(0.78, 0.0, 0.22, 1.0)));
    m_list.show();
    settleGuiCoreEvents();
    EXPECT_FALSE(popup->frameGeometry().intersects(m_list.frameGeometry()));
    EXPECT_EQ(popup->frameGeometry().right(), m_list.frameGeometry().left() - 1);
}

// A password refused at the login form is asked for beside it, level with
// its top, not in a corner.
TEST_F(GuiCorePasswordTest, aPasswordRefusedAtTheLoginFormIsAskedForBesideIt)
{
    CStartUpWidget login;
    login.setGeometry(400, 200, 300, 350);
    login.show();
    CAskPasswordPopup* const popup = refusedPassword();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->frameGeometry().left(), login.frameGeometry().right() + 1);
    EXPECT_EQ(popup->frameGeometry().top(), login.frameGeometry().top());
}

} // namespace

#include "guicore_password_test.moc"
