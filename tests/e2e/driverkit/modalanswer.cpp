/*
 * Answers windows that block their opener in a nested event loop: a timer, which ticks inside that
 * loop too, calls a finder until it returns a widget, then hands that widget to an action once.
 * The free functions serve as such finders (a file dialog, a menu, a window by its labels) and
 * actions (click an entry, choose a path, press a button).
 */
#include "modalanswer.h"

#include "driverreport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kPollMs = 20;

QString withoutMarks(QString a_text)
{
    return a_text.remove(QLatin1Char('&'));
}

// Looks at the menu's own actions, not into submenus, and wants the whole text: "&Open" matches
// "Open".
QAction* entry(QMenu* a_menu, QString const& a_text)
{
    for (QAction* const action : a_menu->actions())
        if (withoutMarks(action->text()) == a_text)
            return action;
    return nullptr;
}

} // namespace

CModalAnswer::CModalAnswer(std::function<QWidget*()> a_find, std::function<void(QWidget*)> a_act, QObject* a_parent)
    : QObject(a_parent)
    , m_find(std::move(a_find))
    , m_act(std::move(a_act))
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CModalAnswer::poll);
    m_poll.start();
}

void CModalAnswer::poll()
{
    QWidget* const found = m_find();
    if (!found)
        return;
    // The action may run an event loop of its own, where a live timer would find the widget and
    // act again.
    m_poll.stop();
    // Deletion waits for control to return to the event loop, so m_act outlives its own call. The
    // object must come from new.
    deleteLater();
    m_act(found);
}

QWidget* shownFileDialog()
{
    auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog && exposed(dialog) ? dialog : nullptr;
}

QMenu* shownMenuWith(QString const& a_entry)
{
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (auto* const menu = qobject_cast<QMenu*>(widget))
            if (exposed(menu) && entry(menu, a_entry))
                return menu;
    return nullptr;
}

void clickEntry(QMenu* a_menu, QString const& a_entry)
{
    // Needs a menu that holds the entry, as shownMenuWith returns for the same text.
    QTest::mouseClick(a_menu, Qt::LeftButton, {}, a_menu->actionGeometry(entry(a_menu, a_entry)).center());
}

void choosePath(QWidget* a_dialog, QString const& a_path)
{
    // As typed into the name field: a shown dialog whose field has the
    // focus leaves it as it is on selectFile.
    if (auto* const name = a_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(a_path);
    // The dialog's own check of the choice runs behind the public slot.
    static_cast<QDialog*>(qobject_cast<QFileDialog*>(a_dialog))->accept();
}

QWidget* windowShowingAll(QStringList const& a_starts)
{
    // Different labels may match the different starts, but all in one window.
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (exposed(widget) && std::all_of(a_starts.begin(), a_starts.end(), [widget](QString const& a_start) {
                return showsText(widget, a_start);
            }))
            return widget;
    return nullptr;
}

void clickButton(QWidget* a_window, QString const& a_text)
{
    for (QPushButton* const button : a_window->findChildren<QPushButton*>())
        if (withoutMarks(button->text()) == a_text) {
            button->click();
            // The click may have closed the window and deleted its buttons, so the list is not
            // walked further.
            return;
        }
}
