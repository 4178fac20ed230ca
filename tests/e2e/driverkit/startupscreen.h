#pragma once

#include "stillness.h"

#include <QPointer>
#include <QString>

class CProtocolItem;
class QGraphicsItem;
class QGraphicsProxyWidget;
class QGraphicsTextItem;
class QGraphicsView;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The start-up screen as a driver plug-in plays it: the login fields, a
// protocol's button with its labels and the account panel on the screen's
// graphics scene, reached by clicks through the view as a user's reach them.
class CStartUpScreen
{
public:
    // Finds the exposed start-up screen; true once its two fields are there.
    bool find();
    QWidget* window() const { return m_screen; }
    QGraphicsView* view() const { return m_view; }
    bool isClosed() const;

    QLineEdit* field(bool a_password) const;
    CProtocolItem* button(QString const& a_signature) const;
    QGraphicsProxyWidget* panel() const;
    // The account panel has come to rest beside the fields.
    bool panelSlidIn() const;

    QPoint at(QGraphicsItem* a_item) const;
    void hover(QGraphicsItem* a_item) const;
    void click(QGraphicsItem* a_item) const;
    // A click on the row's value column of a tree on the panel.
    void clickValue(QTreeWidget* a_tree, QTreeWidgetItem* a_row) const;
    // Whether the item has stayed where it is for a while.
    bool settled(QGraphicsItem* a_item);

private:
    QPointer<QWidget> m_screen;
    QGraphicsView* m_view = nullptr;
    CStillness m_stillness;
};

// The first text item under the item, at any depth, that reads the text.
QGraphicsTextItem* label(QGraphicsItem* a_parent, QString const& a_text);
// Whether the button's frame has zoomed all the way open, or shut.
bool zoomed(CProtocolItem* a_button, bool a_open);
