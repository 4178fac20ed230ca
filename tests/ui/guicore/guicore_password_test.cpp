// A password the network refused is asked for again, and the typed one signs
// the account on: asked by the account itself or announced by the core.
#include "account.h"
#include "fakes/guicore_world.h"
#include <zyl/controls/workarea.h>
#include <zyl/popup/askpasswordpopup.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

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

    // Types the password into the pop-up shown and connects.
    static bool type(QString const& a_password)
    {
        CAskPasswordPopup* const popup = passwordPopup();
        if (!popup)
            return false;
        popup->findChild<QLineEdit*>()->setText(a_password);
        for (QPushButton* const button : popup->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Подключиться"))
                button->click();
        }
        settleGuiCoreEvents();
        return !passwordPopup();
    }

    GuiCoreWorld world;
};

TEST_F(GuiCorePasswordTest, aRefusedPasswordIsAskedForAndTheTypedOneSignsOn)
{
    Ptr<NKernel::CAccount> const account = world.makeAccount(QStringLiteral("100"));
    IFakeConnectionControl& connection = world.lastConnection();
    world.kernel.manager().setActiveZylAccount(world.kernel.zylAccount);
    world.kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Online));
    world.kernel.zylAccount->connect();
    settleGuiCoreEvents();
    ASSERT_TRUE(connection.failSignOn(ProtocolErrors::InvalidPassword));
    settleGuiCoreEvents();

    ASSERT_TRUE(type(QStringLiteral("n3w")));
    EXPECT_EQ(account->password(), QStringLiteral("n3w"));
    ASSERT_TRUE(connection.completeNetwork());
    settleGuiCoreEvents();
    EXPECT_EQ(account->status(), ContactStatus(ContactStatus::Online));
}

TEST_F(GuiCorePasswordTest, aPasswordAskedForOnTheCoresAnnouncementSignsTheAccountOn)
{
    Ptr<NKernel::CAccount> const account = world.makeAccount(QStringLiteral("100"));
    IFakeConnectionControl& connection = world.lastConnection();
    world.kernel.manager().setActiveZylAccount(world.kernel.zylAccount);
    world.kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Online));
    world.kernel.zylAccount->connect();
    settleGuiCoreEvents();
    // Offline for a reason of its own; then the core announces the refusal.
    ASSERT_TRUE(connection.failSignOn(ProtocolErrors::NetworkError));
    settleGuiCoreEvents();
    ASSERT_FALSE(passwordPopup());
    emit world.kernel.core->invalideAccountPassword(account);
    settleGuiCoreEvents();

    ASSERT_TRUE(type(QStringLiteral("n3w")));
    EXPECT_EQ(account->password(), QStringLiteral("n3w"));
    ASSERT_TRUE(connection.completeNetwork()) << "the account signs on";
    settleGuiCoreEvents();
    EXPECT_EQ(account->status(), ContactStatus(ContactStatus::Online));
}

} // namespace
