#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMenu;
class QWidget;

// Acts on what a step opens in an event loop of its own (a context menu, a
// file dialog) once it shows: the step cannot, being inside that loop. It
// goes once it has acted.
class CModalAnswer : public QObject
{
public:
    CModalAnswer(std::function<QWidget*()> a_find, std::function<void(QWidget*)> a_act, QObject* a_parent);

private:
    void poll();

    std::function<QWidget*()> m_find;
    std::function<void(QWidget*)> m_act;
    QTimer m_poll;
};

// The file dialog that waits for an answer, or null.
QWidget* shownFileDialog();
// The shown menu with an entry of the text (its "&" marks left out), or null.
QMenu* shownMenuWith(QString const& a_entry);
// Clicks the menu's entry of the text where a pointer would.
void clickEntry(QMenu* a_menu, QString const& a_entry);
// Chooses the path in the file dialog and accepts it.
void choosePath(QWidget* a_dialog, QString const& a_path);
// The exposed top-level window that has a label starting with each text.
QWidget* windowShowingAll(QStringList const& a_starts);
// Clicks the window's button of the text.
void clickButton(QWidget* a_window, QString const& a_text);
