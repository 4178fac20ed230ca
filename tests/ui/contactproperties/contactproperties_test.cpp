/*
 * Checks the contact properties window against scripted cards: its fixed size and tabs, the words
 * and values on its pages, the avatar button and its lifetime. The fixture builds one Zyl contact
 * with two protocol contacts on an InfoWorld, and each test opens the real window through
 * gCreateContactPropertiesWindow. Tests then look up tabs, labels and buttons by object name, so
 * renaming a widget in the form breaks them. Tab 0 is the Zyl contact, and the protocol contacts
 * follow in the order they were added.
 */
#include "contactpropertiestab.h"
#include "contactpropertieswidget.h"
#include "fakes/info_world.h"
#include "support/qt_printers.h"
#include "support/texts/visible_texts.h"
#include "zylcontactpropertieswidget.h"
#include <zyl/contactproperties/contactpropertieswindow.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace {

// A Zyl contact "Ivan" over the contacts "ann" (ICQ-like, uin 100) and
// "bob" (uin 200), with the avatar pictures "ann.png" (red) and
// "ivan.png" (green).
class ContactPropertiesTest : public testing::Test
{
protected:
    // Ann and Bob differ on purpose: Ann has an avatar, both names and no main address, while Bob
    // has no avatar, no names and a main address. Together they cover the filled and the empty
    // case of those fields.
    ContactPropertiesTest()
    {
        m_world.core->paths->writeAvatar(QStringLiteral("ann.png"), Qt::red);
        m_world.core->paths->writeAvatar(QStringLiteral("ivan.png"), Qt::green);
        m_ann = m_contact->addContact(QStringLiteral("100"),
            { QStringLiteral("Ann"), QStringLiteral("<b>x</b>"), QStringLiteral("Анна"), QStringLiteral("Петрова"), 1,
                QString(), { QStringLiteral("a"), QStringLiteral("b") }, QStringLiteral("ann.png") });
        m_ann->icon = QIcon(m_world.core->paths->guiPixmapPath(QStringLiteral("zyl.png")));
        m_bob = m_contact->addContact(QStringLiteral("200"),
            { QStringLiteral("Bob"), QStringLiteral("<img src=\"x.png\">"), QString(), QString(), 2,
                QStringLiteral("bob@mail.ru"), { QStringLiteral("b2@mail.ru") }, QString() });
    }

    // The open window for the Zyl contact, as the GUI core makes it.
    QWidget* open()
    {
        // The window is a bare pointer that the fixture does not keep. Closing it leads to its
        // deletion, so a test closes it when done.
        QWidget* const window = gCreateContactPropertiesWindow(m_world.gui, m_contact);
        window->show();
        return window;
    }

    static QTabWidget* pages(QWidget* a_window)
    {
        return a_window->findChild<QTabWidget*>(QStringLiteral("tbContacts"));
    }
    // The label must exist under that object name on the given page, as the lookup is dereferenced
    // at once.
    static QString value(QWidget* a_page, char const* a_label)
    {
        return a_page->findChild<QLabel*>(QString::fromLatin1(a_label))->text();
    }

    // Declared first because the initializer of m_contact uses its core. Members are destroyed in
    // reverse order, so the temporary folder also outlives the contacts.
    InfoWorld m_world;
    // This card has sex 0 and no addresses, which gives the Zyl page its "not given" and empty
    // values.
    Ptr<CInfoZylContact> m_contact = _new_ptr(new CInfoZylContact(m_world.core,
        { QStringLiteral("Ivan"), QStringLiteral("Ваня"), QString(), QString(), 0, QString(), {},
            QStringLiteral("ivan.png") }));
    // These are further strong references beside the contact's own list, so a test about release
    // must drop them too.
    Ptr<CInfoContact> m_ann;
    Ptr<CInfoContact> m_bob;
};

TEST_F(ContactPropertiesTest, AWindowOfFixedSizeWithAPagePerContact)
{
    QWidget* const window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Данные пользователя Ivan"));
    EXPECT_EQ(window->minimumSize(), QSize(441, 426));
    EXPECT_EQ(window->maximumSize(), QSize(441, 426));
    EXPECT_EQ(window->size(), QSize(441, 426));
    QTabWidget* const tabs = pages(window);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("ZYL"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Ann"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Bob"));
    EXPECT_FALSE(tabs->tabIcon(0).isNull());
    EXPECT_FALSE(tabs->tabIcon(1).isNull());
    for (int index = 0; index < tabs->count(); ++index) {
        SCOPED_TRACE(index);
        auto* const page = qobject_cast<CContactPropertiesTab*>(tabs->widget(index));
        ASSERT_TRUE(page);
        // The page is 15 pixels larger each way than the scrolled content below: 420 - 405 and 375
        // - 360.
        EXPECT_EQ(page->size(), QSize(420, 375));
        auto* const area = page->findChild<QScrollArea*>();
        ASSERT_TRUE(area);
        EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(area->widget()->geometry(), QRect(0, 0, 405, 360));
    }
    window->close();
}

// Captions read "Ник:" with the colon after the word, and none is English.
TEST_F(ContactPropertiesTest, EveryPageShowsOnlyTheProgramsOwnWords)
{
    // Created before the window, so that the pages are built with the translation in place, and
    // kept until the test ends.
    visibleTexts::ProgramTranslation const translation;
    ASSERT_TRUE(translation.loaded());
    // The people's own names and addresses.
    QStringList const kCardValues { QStringLiteral("x"), QStringLiteral("a;b"),
        QStringLiteral("bob@mail.ru;b2@mail.ru") };
    QWidget* const window = open();
    QTabWidget* const tabs = pages(window);
    for (int index = 0; index < tabs->count(); ++index) {
        SCOPED_TRACE(index);
        // A tab widget hides the pages that are not current, so each one is brought to the front
        // before its visible texts are gathered.
        tabs->setCurrentIndex(index);
        QStringList const texts = visibleTexts::of(tabs->widget(index));
        EXPECT_TRUE(texts.contains(QStringLiteral("Ник:"))) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(visibleTexts::foreign(texts, kCardValues), QStringList())
            << texts.join(QStringLiteral(" | ")).toStdString();
    }
    window->close();
}

TEST_F(ContactPropertiesTest, TheZylPageShowsAPictureAndAContactsPageItsUinAndButton)
{
    QWidget* const window = open();
    QWidget* const zyl = pages(window)->widget(0);
    QWidget* const ann = pages(window)->widget(1);
    EXPECT_TRUE(zyl->findChild<QLabel*>(QStringLiteral("lblAvatar"))->isVisible());
    EXPECT_FALSE(zyl->findChild<QPushButton*>(QStringLiteral("m_avatarPushButton"))->isVisible());
    EXPECT_FALSE(zyl->findChild<QLabel*>(QStringLiteral("m_uinLabelValue"))->isVisible());
    QImage const picture = zyl->findChild<QLabel*>(QStringLiteral("lblAvatar"))->pixmap(Qt::ReturnByValue).toImage();
    // The test pictures are of one flat colour, so a single pixel tells which file is shown: green
    // is "ivan.png".
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::green));

    // isVisible() is false for anything on a hidden page. Without this switch the button check
    // would fail, and the check that the avatar label is hidden would pass for the wrong reason.
    pages(window)->setCurrentIndex(1);
    EXPECT_FALSE(ann->findChild<QLabel*>(QStringLiteral("lblAvatar"))->isVisible());
    auto* const button = ann->findChild<QPushButton*>(QStringLiteral("m_avatarPushButton"));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->iconSize(), QSize(64, 64));
    EXPECT_EQ(value(ann, "m_uinLabelValue"), QStringLiteral("100"));
    window->close();
}

TEST_F(ContactPropertiesTest, ValuesShowAsPlainTextWithSexAndAddressesSpelledOut)
{
    QWidget* const window = open();
    QWidget* const zyl = pages(window)->widget(0);
    QWidget* const ann = pages(window)->widget(1);
    QWidget* const bob = pages(window)->widget(2);
    EXPECT_EQ(value(ann, "lblNick"), QStringLiteral("<b>x</b>"));
    // All 8 characters of the markup are still in the label: 3 for the opening tag, 1 for the x
    // and 4 for the closing tag.
    EXPECT_EQ(value(ann, "lblNick").size(), 8);
    for (QLabel* label :
        { ann->findChild<QLabel*>(QStringLiteral("lblNick")), bob->findChild<QLabel*>(QStringLiteral("lblNick")),
            ann->findChild<QLabel*>(QStringLiteral("lblEmail")) }) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }
    EXPECT_EQ(value(ann, "lblName"), QStringLiteral("Анна"));
    EXPECT_EQ(value(ann, "lblFamily"), QStringLiteral("Петрова"));
    // The cards hold 1 for Ann, 2 for Bob and 0 for the Zyl contact, so all three wordings are
    // covered.
    EXPECT_EQ(value(ann, "lblGender"), QStringLiteral("Жен."));
    EXPECT_EQ(value(bob, "lblGender"), QStringLiteral("Муж."));
    EXPECT_EQ(value(zyl, "lblGender"), QStringLiteral("Не указан"));
    // Ann's main address is empty and must leave no leading separator, so "a" and "b" give "a;b".
    // Bob's main address comes before the one from his list.
    EXPECT_EQ(value(ann, "lblEmail"), QStringLiteral("a;b"));
    EXPECT_EQ(value(bob, "lblEmail"), QStringLiteral("bob@mail.ru;b2@mail.ru"));
    EXPECT_EQ(value(zyl, "lblEmail"), QString());
    window->close();
}

TEST_F(ContactPropertiesTest, AnAvatarClickNamesTheZylContactsAvatarAndAMissingOneIsTheDefault)
{
    QWidget* const window = open();
    QWidget* const ann = pages(window)->widget(1);
    QWidget* const bob = pages(window)->widget(2);
    // Bob's card has an empty avatar name, for which CInfoPaths answers the grey default picture.
    QIcon const bobIcon = bob->findChild<QPushButton*>(QStringLiteral("m_avatarPushButton"))->icon();
    EXPECT_EQ(bobIcon.pixmap(64, 64).toImage().pixelColor(1, 1), QColor(Qt::gray)) << "the default avatar";

    // The button's page must be current, so that the click lands on a visible button.
    pages(window)->setCurrentIndex(1);
    QTest::mouseClick(ann->findChild<QPushButton*>(QStringLiteral("m_avatarPushButton")), Qt::LeftButton);
    // The card held "ivan.png" before, so the new value shows that the click reached setAvatar,
    // which stores the name as given.
    EXPECT_EQ(m_contact->card.avatar, QStringLiteral("ann.png")) << "the name, not a path";
    QImage const shown = pages(window)
                             ->widget(0)
                             ->findChild<QLabel*>(QStringLiteral("lblAvatar"))
                             ->pixmap(Qt::ReturnByValue)
                             .toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::green)) << "the open window keeps what it showed";
    window->close();
}

TEST_F(ContactPropertiesTest, AClosedWindowIsDestroyedAndLetsItsContactGo)
{
    // Emptying the list leaves the window only the Zyl page to build. The two fixture pointers go
    // as well, so nothing of the protocol contacts stays behind.
    m_contact->contacts.clear();
    m_ann = nullptr;
    m_bob = nullptr;
    QPointer<QWidget> const window = open();
    EXPECT_EQ(pages(window)->count(), 1) << "a Zyl contact without contacts has the ZYL page only";
    // A weak link watches the contact without keeping it alive. Once the fixture's own pointer is
    // dropped below, a live link means that the window holds the contact.
    weak_link<IZylContact> const watched { Ptr<IZylContact>(m_contact) };
    m_contact = nullptr;
    EXPECT_TRUE(*watched) << "held while open";

    window->close();
    // Closing only posts the deletion, and no event loop runs to handle it. After this call both
    // the guarded window pointer and the weak link must be empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(*watched);
}

} // namespace
