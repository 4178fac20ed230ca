#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

// A two-column tree of named values (name, value) whose value column edits
// each value with the editor its type calls for: a line edit for a text, a
// spin box over the whole int range for an int, a check box for a bool and a
// combo box for an enumeration. The editors live in the viewport, so the tree
// also edits inside a QGraphicsProxyWidget. Return and focus-out commit an
// edit, Escape drops it.
class CPropertyTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CPropertyTree(QWidget* a_parent = nullptr);

    // Whether the tree can show and edit a value of this type.
    static bool canShow(QVariant const& a_value);

    // A value item, the last child of a_parent or a top-level item when
    // a_parent is null; null for a value the tree cannot show.
    QTreeWidgetItem* addValue(QString const& a_caption, QVariant const& a_value, QTreeWidgetItem* a_parent = nullptr);
    // An enumeration item whose value is the index into a_names.
    QTreeWidgetItem* addEnumeration(
        QString const& a_caption, QStringList const& a_names, int a_index, QTreeWidgetItem* a_parent = nullptr);
    // A top-level group that holds value items and collapses.
    QTreeWidgetItem* addGroup(QString const& a_caption);

    // A password item shows one bullet per character and edits with its
    // echo hidden.
    static void setPassword(QTreeWidgetItem* a_item, bool a_password);

    // The item's value with the type it was given (an enumeration's index as
    // an int); invalid for a group.
    static QVariant value(QTreeWidgetItem const* a_item);
    static void setValue(QTreeWidgetItem* a_item, QVariant const& a_value);
};
