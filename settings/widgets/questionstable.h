#pragma once

#include <weftline/reference/ptr.h>

#include <QList>
#include <QString>
#include <QTableWidget>
#include <QVariant>

class IAntiSpamPlugin;
class ISettingsPlugin;
class QResizeEvent;

// Edits the list setting of anti-spam questions in place: every finished
// edit and every removal stores the whole list, and one blank row at the end
// takes a new question. The elements are task texts that only the anti-spam
// plug-in reads and builds.
class QuestionsTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit QuestionsTable(QWidget* a_parent = nullptr);
    ~QuestionsTable() override;

    // Binds, sets the table up and loads the current value. A stored element
    // that is not JSON lets the anti-spam plug-in's error through.
    void init(Ptr<ISettingsPlugin> const& a_settings, Ptr<IAntiSpamPlugin> const& a_antiSpam, QString const& a_key,
        QString const& a_group, bool a_shared);

    // Replaces all rows.
    void load(QList<QVariant> const& a_tasks);
    // The list to store, one element per row.
    QList<QVariant> save() const;
    // Appends a row for a stored task; a task without a description is not shown.
    void addItem(QString const& a_task);
    // Owned by the caller until placed in the table.
    QTableWidgetItem* newDelItem() const;
    // Keeps exactly one blank row at the end.
    void updateRows();

public slots:
    void onEditEnd(int a_row, int a_column);
    void onClick(int a_row, int a_column);

protected:
    void resizeEvent(QResizeEvent* a_event) override;

private:
    void store();
    void appendRow(QTableWidgetItem* a_delete, QTableWidgetItem* a_question, QTableWidgetItem* a_answer);

    Ptr<ISettingsPlugin> m_settings;
    Ptr<IAntiSpamPlugin> m_antiSpam;
    QString m_key;
    QString m_group;
    bool m_shared = false;
    bool m_loading = false;
};
