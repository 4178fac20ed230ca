/*
 * Opens the properties window of a Zyl contact that has one protocol contact, saves a picture of
 * that contact's page and fails if the layout check reports any fault.
 */
#include "fakes/info_world.h"
#include "support/layout_checks.h"
#include <zyl/contactproperties/contactpropertieswindow.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTabWidget>
#include <QTest>

namespace {

// A picture of a protocol contact's page for a look by eye, left in the
// test's working folder; its nick is markup that must show as typed.
TEST(ContactPropertiesScreenshot, AProtocolContactsPage)
{
    InfoWorld world;
    // The picture goes to disk before the window opens, so that the page finds "ann.png" and not
    // the default avatar.
    world.core->paths->writeAvatar(QStringLiteral("ann.png"), QColor(200, 60, 60));
    InfoCard ivan;
    ivan.caption = QStringLiteral("Ivan");
    Ptr<CInfoZylContact> const contact = _new_ptr(new CInfoZylContact(world.core, ivan));
    contact->addContact(QStringLiteral("100200300"),
        { QStringLiteral("Ann"), QStringLiteral("<b>x</b><img src=\"y.png\">"), QStringLiteral("Анна"),
            QStringLiteral("Петрова"), 1, QStringLiteral("ann@mail.ru"), { QStringLiteral("anna@bk.ru") },
            QStringLiteral("ann.png") });
    QWidget* const window = gCreateContactPropertiesWindow(world.gui, contact);
    // Tab 0 belongs to the Zyl contact itself, so index 1 is the first protocol contact.
    window->findChild<QTabWidget*>(QStringLiteral("tbContacts"))->setCurrentIndex(1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir::current().filePath(QStringLiteral("contact-information.png"))));
    QStringList const faults = layoutFaults(window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    window->close();
    // No event loop runs here, so the deletion that closing posts is carried out by hand while the
    // world still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
