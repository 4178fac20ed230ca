/*
 * Shows named values in a two-column tree and lets the user edit them in place. The typed value
 * lives in its own role on the value column, and the visible text or check mark is derived from
 * it. The delegate picks an editor by the value's type and writes the result back to that role;
 * the resulting itemChanged signal makes the tree refresh the display. Code that changes an item
 * outside a tree gets no such signal and has to refresh it directly.
 */
#include <zyl/controls/propertytree.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <limits>

namespace {

constexpr int kPropertyValueColumn = 1;
// These roles are kept apart from the display role, so the shown text can differ from the value,
// as it does for passwords and enumerations.
constexpr int kPropertyValueRole = Qt::UserRole;
constexpr int kPropertyEnumNamesRole = Qt::UserRole + 1;
constexpr int kPropertyPasswordRole = Qt::UserRole + 2;

QChar const kPropertyBullet(0x2022);

// The presence of names marks an enumeration; its value is an ordinary int, so the type alone
// would not tell.
bool isPropertyEnumeration(QModelIndex const& a_index)
{
    return a_index.data(kPropertyEnumNamesRole).isValid();
}

// What the value column shows; a bool shows as a check mark instead.
QString propertyDisplayText(QTreeWidgetItem const* a_item)
{
    QVariant const value = a_item->data(kPropertyValueColumn, kPropertyValueRole);
    QVariant const names = a_item->data(kPropertyValueColumn, kPropertyEnumNamesRole);
    // With the names "A" and "B", value 1 shows "B"; an index outside the list shows an empty
    // text.
    if (names.isValid())
        return names.toStringList().value(value.toInt());
    if (value.type() == QVariant::Bool)
        return {};
    QString const text = value.toString();
    // The mask has one bullet per character, so "abc" shows three.
    if (a_item->data(kPropertyValueColumn, kPropertyPasswordRole).toBool())
        return QString(text.size(), kPropertyBullet);
    return text;
}

// Writes only what differs. For an item in the tree each write emits itemChanged, which calls this
// function again; the comparisons end that recursion.
void refreshPropertyDisplay(QTreeWidgetItem* a_item)
{
    QVariant const value = a_item->data(kPropertyValueColumn, kPropertyValueRole);
    if (value.type() == QVariant::Bool && !a_item->data(kPropertyValueColumn, kPropertyEnumNamesRole).isValid()) {
        Qt::CheckState const state = value.toBool() ? Qt::Checked : Qt::Unchecked;
        if (a_item->checkState(kPropertyValueColumn) != state)
            a_item->setCheckState(kPropertyValueColumn, state);
    }
    QString const text = propertyDisplayText(a_item);
    if (a_item->text(kPropertyValueColumn) != text)
        a_item->setText(kPropertyValueColumn, text);
}

// Moves values between the value role and an editor. The later steps recognise the editor by its
// widget class, so a new kind of editor needs a branch in createEditor(), setEditorData() and
// setModelData().
class CPropertyTreeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* a_parent, QStyleOptionViewItem const&, QModelIndex const& a_index) const override
    {
        // A null editor leaves the caption column read-only, although the item's flags allow
        // editing for the whole row.
        if (a_index.column() != kPropertyValueColumn)
            return nullptr;
        QVariant const value = a_index.data(kPropertyValueRole);
        // Tested before the type, since an enumeration's int would otherwise get a spin box.
        if (isPropertyEnumeration(a_index)) {
            auto* combo = new QComboBox(a_parent);
            combo->addItems(a_index.data(kPropertyEnumNamesRole).toStringList());
            return combo;
        }
        switch (value.type()) {
        case QVariant::Int: {
            auto* spin = new QSpinBox(a_parent);
            // A spin box starts with the range 0 to 99 and would clamp values outside it, such as
            // -5 to 0.
            spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            return spin;
        }
        case QVariant::Bool:
            return new QCheckBox(a_parent);
        case QVariant::String: {
            auto* edit = new QLineEdit(a_parent);
            if (a_index.data(kPropertyPasswordRole).toBool())
                edit->setEchoMode(QLineEdit::Password);
            return edit;
        }
        default:
            return nullptr;
        }
    }

    void setEditorData(QWidget* a_editor, QModelIndex const& a_index) const override
    {
        QVariant const value = a_index.data(kPropertyValueRole);
        if (auto* combo = qobject_cast<QComboBox*>(a_editor))
            combo->setCurrentIndex(value.toInt());
        else if (auto* spin = qobject_cast<QSpinBox*>(a_editor)) {
            spin->setValue(value.toInt());
            spin->selectAll();
        } else if (auto* check = qobject_cast<QCheckBox*>(a_editor))
            check->setChecked(value.toBool());
        else if (auto* edit = qobject_cast<QLineEdit*>(a_editor)) {
            edit->setText(value.toString());
            edit->selectAll();
        }
    }

    void setModelData(QWidget* a_editor, QAbstractItemModel* a_model, QModelIndex const& a_index) const override
    {
        QVariant value;
        // An enumeration stores the chosen position, not the name.
        if (auto* combo = qobject_cast<QComboBox*>(a_editor))
            value = combo->currentIndex();
        else if (auto* spin = qobject_cast<QSpinBox*>(a_editor)) {
            // Takes in text that was typed but not yet turned into a value.
            spin->interpretText();
            value = spin->value();
        } else if (auto* check = qobject_cast<QCheckBox*>(a_editor))
            value = check->isChecked();
        else if (auto* edit = qobject_cast<QLineEdit*>(a_editor))
            value = edit->text();
        else
            return;
        // Storing under the value role leaves the display text to the refresh that follows
        // itemChanged.
        a_model->setData(a_index, value, kPropertyValueRole);
    }

    void updateEditorGeometry(
        QWidget* a_editor, QStyleOptionViewItem const& a_option, QModelIndex const&) const override
    {
        a_editor->setGeometry(a_option.rect);
    }
};

} // namespace

CPropertyTree::CPropertyTree(QWidget* a_parent)
    : QTreeWidget(a_parent)
{
    setColumnCount(2);
    setHeaderLabels({ tr("Свойство"), tr("Значение") });
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setItemDelegate(new CPropertyTreeDelegate(this));
    // With CurrentChanged, moving to a row by key or mouse is enough to open its editor.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
        | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setAlternatingRowColors(true);
    // The stored value changes through the delegate; the shown text follows.
    connect(this, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* a_item, int a_column) {
        if (a_column == kPropertyValueColumn)
            refreshPropertyDisplay(a_item);
    });
}

// Accepts the types that createEditor() can edit; a new type has to be added in both places.
bool CPropertyTree::canShow(QVariant const& a_value)
{
    switch (a_value.type()) {
    case QVariant::String:
    case QVariant::Int:
    case QVariant::Bool:
        return true;
    default:
        return false;
    }
}

QTreeWidgetItem* CPropertyTree::addValue(QString const& a_caption, QVariant const& a_value, QTreeWidgetItem* a_parent)
{
    // A refused value adds no row, so callers must be ready for a null result.
    if (!canShow(a_value))
        return nullptr;
    auto* item = new QTreeWidgetItem({ a_caption });
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    item->setData(kPropertyValueColumn, kPropertyValueRole, a_value);
    // The item is in no tree yet, so no signal would refresh it.
    refreshPropertyDisplay(item);
    if (a_parent)
        a_parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* CPropertyTree::addEnumeration(
    QString const& a_caption, QStringList const& a_names, int a_index, QTreeWidgetItem* a_parent)
{
    // An int passes canShow(), so the item is not null. At this point the row still shows the bare
    // number.
    auto* item = addValue(a_caption, a_index, a_parent);
    item->setData(kPropertyValueColumn, kPropertyEnumNamesRole, a_names);
    // Replaces the number with its name. The direct call also covers a parent that is not in a
    // tree.
    refreshPropertyDisplay(item);
    return item;
}

QTreeWidgetItem* CPropertyTree::addGroup(QString const& a_caption)
{
    auto* item = new QTreeWidgetItem({ a_caption });
    // Without the selectable and editable flags a group row serves as a heading only.
    item->setFlags(Qt::ItemIsEnabled);
    addTopLevelItem(item);
    // Spanning is a setting of the view, so the item has to be in the tree first.
    item->setFirstColumnSpanned(true);
    return item;
}

// Changes the display and the editor's echo mode; value() still returns the real text.
void CPropertyTree::setPassword(QTreeWidgetItem* a_item, bool a_password)
{
    a_item->setData(kPropertyValueColumn, kPropertyPasswordRole, a_password);
    refreshPropertyDisplay(a_item);
}

QVariant CPropertyTree::value(QTreeWidgetItem const* a_item)
{
    return a_item->data(kPropertyValueColumn, kPropertyValueRole);
}

// Does not check the type as addValue() does. The display follows through itemChanged, which needs
// the item to be in the tree.
void CPropertyTree::setValue(QTreeWidgetItem* a_item, QVariant const& a_value)
{
    a_item->setData(kPropertyValueColumn, kPropertyValueRole, a_value);
}
