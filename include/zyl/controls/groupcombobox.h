#pragma once

#include <weftline/reference/ptr.h>

#include <QComboBox>

class IZylCore;

// Chooses a contact group of the active Zyl account, or a new group whose
// name the user types into the first entry.
class CGroupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CGroupComboBox(QWidget* a_parent = nullptr);
    ~CGroupComboBox() override;

    // The user groups of the core's active Zyl account, its default group
    // selected; only while an account is active.
    void fill(Ptr<IZylCore> const& a_core);
    // A group's caption, or the name typed on the new-group entry.
    QString currentGroup() const;
    // Selects the group of the caption, or puts the name on the new-group
    // entry when there is none such.
    void chooseGroup(QString const& a_group);

private slots:
    void onCurrentIndexChanged(int index);

private:
    Ptr<IZylCore> m_ZylCore;
    bool m_hint = false;
};
