/*
 * Builds the search line and its button for a history window. Return, a click on the button and
 * the menu entries call the functions passed in, with a_owner as the context: the connections end
 * when it is destroyed.
 */
#include "searchrow.h"

#include <weftline/reference/asserter.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

SearchRow::SearchRow(
    QWidget* a_owner, QString const& a_buttonText, std::function<void()> const& a_search, Entries const& a_entries)
    : line(new QLineEdit(a_owner))
    , button(new QToolButton(a_owner))
    , layout(new QHBoxLayout)
{
    button->setText(a_buttonText);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* const menu = new QMenu(button);
    for (QPair<QString, std::function<void()>> const& entry : a_entries)
        ZYL_ASSERT(QObject::connect(menu->addAction(entry.first), &QAction::triggered, a_owner, entry.second));
    button->setMenu(menu);
    ZYL_ASSERT(QObject::connect(line, &QLineEdit::returnPressed, a_owner, a_search));
    ZYL_ASSERT(QObject::connect(button, &QToolButton::clicked, a_owner, a_search));
    // The layout has no parent yet; the caller adds it to its own.
    layout->addWidget(line);
    layout->addWidget(button);
}
