/*
 * Checks the small controls of the message window one by one: the send button with its contact's
 * icon, the smile button with its picker, and the colour button with its menu. Most checks go by
 * exact pixels: sizes are worked out from the smile's 16 by 16 cell, clicks are aimed at computed
 * points, and icons are compared as images. Signal spies tell what a control reports and how
 * often.
 */
#include "colorbutton.h"
#include "colormenu.h"
#include "fakes/messagewindow_world.h"
#include "fakes/smile_sets.h"
#include "ismile_set.h"
#include "sendbutton.h"
#include "smilebutton.h"
#include "smilepicker.h"
#include "support/fakes/null_contactlist.h"

#include <QAction>
#include <QIcon>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The number appears in the send button's tooltip as the account the message goes through.
class CUinAccount : public CNullAccount
{
public:
    QString uin() const override { return QStringLiteral("100"); }
};

// A protocol contact "300" of the account "100" whose status and protocol
// icon the test sets.
class CIconContact : public CNullContact
{
public:
    QString uin() const override { return QStringLiteral("300"); }
    ContactStatus status() const override { return current; }
    Ptr<IAccount> account() override { return owner; }
    Ptr<IAccount> account() const override { return owner; }
    // Points into the contact itself, so a test that assigns the icon changes what later callers
    // get, and the pointer is good only while the contact lives.
    QIcon* protocolIcon() override { return &icon; }

    Ptr<IAccount> owner = _new_ptr<IAccount>(new CUinAccount);
    ContactStatus current = ContactStatus::Offline;
    QIcon icon;
};

// Both sides are brought to one pixel format, as images of different formats do not compare equal.
QImage iconImage(QIcon const& a_icon, QIcon::Mode a_mode)
{
    return a_icon.pixmap(16, 16, a_mode, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(SendButtonTest, ShowsTheDefaultContactGreyedWhileOffline)
{
    // The plain pointer reaches the fields that the interface does not offer; the smart pointer
    // beside it keeps the object alive.
    auto* const raw = new CIconContact;
    Ptr<IContact> const contact = _new_ptr<IContact>(raw);
    QPixmap picture(16, 16);
    // A strong colour, so that the greyed picture clearly differs from the normal one.
    picture.fill(Qt::red);
    raw->icon = QIcon(picture);
    CSendButton button(Ptr<IZylContact>(), nullptr);
    EXPECT_TRUE(button.toolTip().isEmpty());

    button.setNewDefaultContact(contact);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Отправить сообщение 300 через аккаунт 100"));
    EXPECT_EQ(button.defaultContact(), contact);
    // The grey is part of the button's icon: its normal mode already equals the disabled mode of
    // the contact's icon.
    EXPECT_EQ(iconImage(button.icon(), QIcon::Normal), iconImage(raw->icon, QIcon::Disabled));

    // Nothing is rebuilt for the same contact in the same status.
    button.setToolTip(QStringLiteral("kept"));
    // The marker text survives only if the button leaves its tooltip alone.
    button.setNewDefaultContact(contact);
    EXPECT_EQ(button.toolTip(), QStringLiteral("kept"));

    // The contact is the same but its status is not, so icon and tooltip are made again and the
    // marker goes.
    raw->current = ContactStatus::Online;
    button.setNewDefaultContact(contact);
    EXPECT_EQ(iconImage(button.icon(), QIcon::Normal), iconImage(raw->icon, QIcon::Normal));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Отправить сообщение 300 через аккаунт 100"));
}

class SmilePickerTest : public ::testing::Test
{
protected:
    // Seventeen fill two rows of eight and leave one smile for a third, which gives the tests a
    // partly empty row.
    void SetUp() override { useSmileSetOf(world, 17); }

    MessageWindowWorld world;
};

TEST_F(SmilePickerTest, SeventeenSmilesMakeThreeRows)
{
    CSmileSelectWidget picker(messageWindowPlugin(world), nullptr);
    QSize const cell = world.gui->getSmileSet()->maximumSize();
    ASSERT_EQ(cell, QSize(16, 16));
    // Each cell brings one line of grid and a last line closes it: 17 * 8 + 1 = 137 wide and 3 *
    // 17 + 1 = 52 high.
    EXPECT_EQ(picker.size(), QSize((cell.width() + 1) * 8 + 1, 3 * (cell.height() + 1) + 1));
    EXPECT_EQ(picker.minimumSize(), picker.maximumSize());

    int const right = picker.width() - 1;
    int const bottom = picker.height() - 1;
    // These points lie on the outer grid lines, which belong to no smile.
    for (QPoint const& border : { QPoint(0, 5), QPoint(5, 0), QPoint(right, 5), QPoint(5, bottom) })
        EXPECT_EQ(picker.idAt(border), -1) << border.x() << "," << border.y();
    EXPECT_EQ(picker.idAt(QPoint(1, 1)), 0);
    EXPECT_EQ(picker.idAt(picker.idRect(9).center()), 9);
    EXPECT_EQ(picker.idAt(picker.idRect(16).center()), 16);
    // The first cell of the third row: x is 1, and y is 2 * 17 + 1 = 35.
    EXPECT_EQ(picker.idRect(16), QRect(1, 2 * (cell.height() + 1) + 1, cell.width(), cell.height()));
    // The last row holds one smile: the rest of it answers no smile.
    EXPECT_EQ(picker.idAt(picker.idRect(16).center() + QPoint(cell.width() + 1, 0)), -1);
    // Numbers run from 0 to 16, so 17 is the first without a cell.
    EXPECT_TRUE(picker.idRect(17).isNull());
}

TEST_F(SmilePickerTest, AClickedSmileLeavesThroughTheButtonAndClosesThePicker)
{
    CSmileButton button(messageWindowPlugin(world), nullptr);
    CSmileSelectWidget* const picker = button.picker();
    // The spy is on the button, not on the picker, so the choice has to be passed on to be
    // counted.
    QSignalSpy chosen(&button, &CSmileButton::clicked);
    picker->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));

    QTest::mouseMove(picker, picker->idRect(10).center());
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->idRect(10).center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("smile10"));
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(SmilePickerTest, ThePickerStaysOnTheScreen)
{
    CSmileSelectWidget picker(messageWindowPlugin(world), nullptr);
    QRect const screen = QGuiApplication::primaryScreen()->geometry();
    // Ten pixels from the corner, a picker of 137 by 52 would mostly hang off the screen.
    picker.move(screen.bottomRight() - QPoint(10, 10));
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // The window system may move a window some time after it is shown, so the position is polled.
    QTRY_VERIFY(screen.contains(picker.frameGeometry()));
    EXPECT_TRUE(screen.contains(picker.frameGeometry())) << picker.x() << "," << picker.y();
}

TEST_F(SmilePickerTest, TheButtonDrawsTheSmilesThatFitAndNamesTheOneClicked)
{
    CSmileButton button(messageWindowPlugin(world), nullptr);
    EXPECT_EQ(button.height(), 16 + 4);
    EXPECT_EQ(button.minimumWidth(), 16 + 30);
    // Room for two smiles of 16 and their gap, and the arrow's 9 beside.
    button.resize(2 + 16 + 5 + 16 + 9 + 1, button.height());
    // Draws the button at its new size without showing it, before a click is aimed at what was
    // drawn.
    button.grab();
    QSignalSpy chosen(&button, &CSmileButton::clicked);
    // The second smile starts at 2 + 16 + 5 = 23, and 8 more is its middle.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(2 + 16 + 5 + 8, 10));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("smile1"));

    // One pixel less and the second smile no longer fits: the same point reports nothing, while
    // the first smile still answers.
    button.resize(button.width() - 1, button.height());
    button.grab();
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(2 + 16 + 5 + 8, 10));
    EXPECT_EQ(chosen.count(), 1);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(2 + 8, 10));
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), QStringLiteral("smile0"));
}

// Gives the first action with exactly that text, or null when there is none.
QAction* entry(QMenu* a_menu, QString const& a_text)
{
    for (QAction* const action : a_menu->actions()) {
        if (action->text() == a_text)
            return action;
    }
    return nullptr;
}

TEST(ColorButtonTest, TheMenuReportsTheChosenColourOnce)
{
    CColorButton button(nullptr);
    EXPECT_EQ(button.color(), QColor(Qt::red));
    EXPECT_EQ(button.size(), QSize(40, 26));
    QSignalSpy selected(&button, &CColorButton::selected);
    CColorMenu* const menu = button.colorMenu();
    ASSERT_EQ(menu->actions().size(), 1 + 1 + 17 + 1 + 1);

    struct Case
    {
        QString entry;
        QColor expected;
    };
    // An invalid colour stands for no colour, and choosing it is reported like any other.
    for (Case const& choice :
        { Case { QStringLiteral("Нет"), QColor() }, Case { QStringLiteral("Dark red"), QColor(Qt::darkRed) },
            Case { QStringLiteral("Light gray"), QColor(Qt::lightGray) } }) {
        // Emptied for each choice, so the count of one belongs to that choice alone.
        selected.clear();
        QAction* const action = entry(menu, choice.entry);
        ASSERT_TRUE(action) << qPrintable(choice.entry);
        action->trigger();
        ASSERT_EQ(selected.count(), 1) << qPrintable(choice.entry);
        EXPECT_EQ(selected.at(0).at(0).value<QColor>(), choice.expected) << qPrintable(choice.entry);
        EXPECT_EQ(button.color(), choice.expected);
    }

    QColor answer;
    // The function reads the variable by reference, so the test changes the dialog's answer by
    // assigning to it. Still invalid here, it acts as a cancelled dialog: nothing is reported and
    // the light grey stays.
    menu->setColorDialog([&answer](QWidget*) { return answer; });
    selected.clear();
    entry(menu, QStringLiteral("Другой"))->trigger();
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(button.color(), QColor(Qt::lightGray));
    answer = QColor(0x12, 0x34, 0x56);
    entry(menu, QStringLiteral("Другой"))->trigger();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<QColor>(), answer);

    // The entry is hidden, not removed, so it can still be found by its text.
    button.setNoColor(false);
    EXPECT_FALSE(entry(menu, QStringLiteral("Нет"))->isVisible());
}

TEST(ColorButtonTest, NoColourDrawsACrossInPlaceOfTheBar)
{
    CColorButton button(nullptr);
    button.setColor(QColor(Qt::blue));
    QImage const bar = button.icon().pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    // At exactly this size the coordinates below are pixels of the icon, not scaled ones.
    ASSERT_EQ(bar.size(), QSize(22, 22));
    EXPECT_EQ(bar.pixelColor(2, 16), QColor(Qt::blue));
    EXPECT_EQ(bar.pixelColor(21, 21), QColor(Qt::blue));
    // The bar begins at row 16; the pixel just above it is transparent.
    EXPECT_EQ(bar.pixelColor(11, 15).alpha(), 0);

    button.setColor(QColor());
    QImage const cross = button.icon().pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    // The arms start at the left in rows 16 and 20 and meet near (11, 18). Below and to the right
    // of that point the icon is transparent, so the bar is gone.
    EXPECT_EQ(cross.pixelColor(2, 16), QColor(Qt::black));
    EXPECT_EQ(cross.pixelColor(11, 18), QColor(Qt::black));
    EXPECT_EQ(cross.pixelColor(2, 20), QColor(Qt::black));
    EXPECT_EQ(cross.pixelColor(11, 21).alpha(), 0);
    EXPECT_EQ(cross.pixelColor(21, 18).alpha(), 0);
}

} // namespace
