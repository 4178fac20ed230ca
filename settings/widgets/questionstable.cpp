/*
 * Shows a list setting of anti-spam questions as an editable table and writes the whole list back
 * after each edit or deletion. init reads the setting and fills the rows; from then on a cell
 * change or a click in the delete column runs store, which collects the rows through save. The
 * anti-spam plug-in translates between stored task strings and shown texts. m_loading marks
 * changes the table makes itself, so that they do not trigger a store.
 */
#include "questionstable.h"

#include <weftline/reference/asserter.h>
#include <zyl/plugins/iantispamplugin.h>
#include <zyl/settings/isettingsplugin.h>

#include <QHeaderView>
#include <QResizeEvent>
#include <QScopedValueRollback>

namespace {

enum Column
{
    DeleteColumn,
    QuestionColumn,
    AnswerColumn,
    ColumnCount
};

// Room kept for the answer column when the table is resized.
int const kAnswerReserve = 100;

Qt::ItemFlags const kEditableFlags = Qt::ItemIsEditable | Qt::ItemIsEnabled;
Qt::ItemFlags const kReadOnlyFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

QTableWidgetItem* newTextItem(QString const& a_text, Qt::ItemFlags a_flags)
{
    auto* const item = new QTableWidgetItem(a_text);
    item->setFlags(a_flags);
    return item;
}

QString cellText(QTableWidget const& a_table, int a_row, int a_column)
{
    QTableWidgetItem const* const item = a_table.item(a_row, a_column);
    return item ? item->text() : QString();
}

} // namespace

QuestionsTable::QuestionsTable(QWidget* a_parent)
    : QTableWidget(a_parent)
{
}

QuestionsTable::~QuestionsTable() = default;

void QuestionsTable::init(Ptr<ISettingsPlugin> const& a_settings, Ptr<IAntiSpamPlugin> const& a_antiSpam,
    QString const& a_key, QString const& a_group, bool a_shared)
{
    ZYL_ASSERT(a_settings && a_antiSpam);
    m_settings = a_settings;
    m_antiSpam = a_antiSpam;
    m_loading = false;
    m_key = a_key;
    m_group = a_group;
    m_shared = a_shared;

    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels({ QString(), tr("Вопрос"), tr("Ответ") });
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // The style's minimum would keep the delete column from being square.
    horizontalHeader()->setMinimumSectionSize(0);

    ZYL_ASSERT(connect(this, SIGNAL(cellChanged(int, int)), this, SLOT(onEditEnd(int, int))));
    ZYL_ASSERT(connect(this, SIGNAL(cellClicked(int, int)), this, SLOT(onClick(int, int))));

    QVariant const stored = m_shared ? m_settings->sharedSetting(m_key, m_group) : m_settings->setting(m_key, m_group);
    load(stored.toList());
}

void QuestionsTable::load(QList<QVariant> const& a_tasks)
{
    {
        // The table's own changes are not stored, also when a task the
        // anti-spam plug-in cannot read throws out of the load.
        QScopedValueRollback<bool> const loading(m_loading, true);
        setRowCount(0);
        for (QVariant const& task : a_tasks)
            addItem(task.toString());
    }
    // Must follow the block above: updateRows does nothing while m_loading is set.
    updateRows();
}

// An editable task keeps its own text in the question cell: written back
// while its row shows what it showed when loaded, so that a task whose shown
// texts are not its own question and answer survives a store unchanged.
QList<QVariant> QuestionsTable::save() const
{
    QList<QVariant> tasks;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem const* const deleteCell = item(row, DeleteColumn);
        // Data in the delete cell marks a read-only task, which is stored exactly as it was
        // loaded.
        QVariant const fixedTask = deleteCell ? deleteCell->data(Qt::UserRole) : QVariant();
        if (!fixedTask.isNull()) {
            tasks.append(fixedTask);
            continue;
        }
        QString const question = cellText(*this, row, QuestionColumn);
        QString const answer = cellText(*this, row, AnswerColumn);
        QTableWidgetItem const* const questionCell = item(row, QuestionColumn);
        QVariant const loadedTask = questionCell ? questionCell->data(Qt::UserRole) : QVariant();
        if (!loadedTask.isNull() && question == m_antiSpam->description(loadedTask.toString())
            && answer == m_antiSpam->answer(loadedTask.toString()))
            tasks.append(loadedTask);
        else
            tasks.append(m_antiSpam->makeSimpleQuestion(question, answer));
    }
    return tasks;
}

void QuestionsTable::addItem(QString const& a_task)
{
    QString const description = m_antiSpam->description(a_task);
    QString const answer = m_antiSpam->answer(a_task);
    bool const editable = m_antiSpam->isEditable(a_task);
    if (description.isEmpty())
        return;

    QTableWidgetItem* const deleteCell = newDelItem();
    Qt::ItemFlags const flags = editable ? kEditableFlags : kReadOnlyFlags;
    QTableWidgetItem* const questionCell = newTextItem(description, flags);
    // The cell holding the task tells save how to treat it: the question cell for a task the user
    // may change, the delete cell for a fixed one. It is set before the items enter the table, so
    // no change signal follows.
    if (editable)
        questionCell->setData(Qt::UserRole, a_task);
    else
        deleteCell->setData(Qt::UserRole, a_task);
    appendRow(deleteCell, questionCell, newTextItem(answer, flags));
}

QTableWidgetItem* QuestionsTable::newDelItem() const
{
    auto* const item = new QTableWidgetItem(QStringLiteral("x"));
    item->setTextAlignment(Qt::AlignCenter);
    item->setToolTip(tr("Удалить"));
    // Enabled so that clicks register, but neither editable nor selectable.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// Keeps a blank row at the end for a new question. With two filled rows a third, blank one is
// added; once either of its texts is filled in, the next call adds a fourth. The guard is needed
// because inserting cells emits cellChanged, which would lead back here through onEditEnd and
// store.
void QuestionsTable::updateRows()
{
    if (m_loading)
        return;
    QScopedValueRollback<bool> const loading(m_loading, true);
    int const last = rowCount() - 1;
    if (last < 0 || !cellText(*this, last, QuestionColumn).isEmpty() || !cellText(*this, last, AnswerColumn).isEmpty())
        appendRow(newDelItem(), newTextItem(QString(), kEditableFlags), newTextItem(QString(), kEditableFlags));
}

void QuestionsTable::onEditEnd(int, int)
{
    if (m_loading)
        return;
    store();
}

void QuestionsTable::onClick(int a_row, int a_column)
{
    if (a_column != DeleteColumn || a_row < 0 || a_row >= rowCount())
        return;
    // removeRow does not emit cellChanged, so the change is stored explicitly below.
    removeRow(a_row);
    store();
}

void QuestionsTable::resizeEvent(QResizeEvent* a_event)
{
    QTableWidget::resizeEvent(a_event);
    int const side = rowHeight(0);
    setColumnWidth(DeleteColumn, side);
    // The stretched last column takes the rest. At width 400 and row height 30 the question gets
    // 270; at width 120 the difference is -10, and qMax makes it 0.
    setColumnWidth(QuestionColumn, qMax(0, width() - kAnswerReserve - side));
}

void QuestionsTable::store()
{
    QVariant const value(save());
    if (m_shared)
        m_settings->setSharedSetting(m_key, value, m_group);
    else
        m_settings->setSetting(m_key, value, m_group);
    // Runs after the write, so a blank row added now is not part of the value just stored.
    updateRows();
}

// The table takes ownership of the items. setItem emits cellChanged, so callers must hold
// m_loading, as load and updateRows do.
void QuestionsTable::appendRow(QTableWidgetItem* a_delete, QTableWidgetItem* a_question, QTableWidgetItem* a_answer)
{
    int const row = rowCount();
    insertRow(row);
    setItem(row, DeleteColumn, a_delete);
    setItem(row, QuestionColumn, a_question);
    setItem(row, AnswerColumn, a_answer);
}
