/*
 * Feeds a login property panel two settings and checks what it shows and what its buttons report.
 * The login button must hand back the edited settings once, and the exit button must only signal
 * the retreat. The widgets are clicked directly, without the panel being shown.
 */
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settingswindow/accountpropertyeditor.h>
#include <zyl/startup/loginpropertyeditor.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

TEST(LoginPropertyEditorTest, ReportsTheEditedSettingsOrTheRetreat)
{
    AccountSettings given;
    // The caption is given as false and the server as true. The panel shows the caption in a label
    // and leaves it out of the settings it reports.
    given.insert(NZylNetwork::protocolCaption, { QStringLiteral("<i>ICQ</i>"), false });
    given.insert(NZylNetwork::accountServer, { QStringLiteral("login.example"), true });
    CLoginPropertyEditor panel(given);
    EXPECT_TRUE(panel.m_editor->isHeaderHidden());
    EXPECT_EQ(panel.m_loginButton->text(), "Войти");
    EXPECT_EQ(panel.m_exitButton->text(), "Назад");
    QLabel* caption = panel.findChild<QLabel*>();
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "<i>ICQ</i>");
    // text() returns the markup unchanged in either format; only the plain format makes the tags
    // appear as typed.
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);

    QList<AccountSettings> reported;
    int exits = 0;
    QObject::connect(&panel, &CLoginPropertyEditor::successClicked, [&](AccountSettings a) { reported.append(a); });
    QObject::connect(&panel, &CLoginPropertyEditor::exitClicked, [&] { ++exits; });
    QTest::mouseClick(panel.m_loginButton, Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().value(NZylNetwork::accountServer).value, QVariant(QStringLiteral("login.example")));
    EXPECT_FALSE(reported.first().contains(NZylNetwork::protocolCaption));
    QTest::mouseClick(panel.m_exitButton, Qt::LeftButton);
    EXPECT_EQ(exits, 1);
    // Still one report: leaving must not hand over the settings a second time.
    EXPECT_EQ(reported.size(), 1);

    // Refilled for another account, the caption stays.
    panel.m_editor->addSortedItems({});
    EXPECT_EQ(caption->text(), "<i>ICQ</i>");
}

} // namespace
