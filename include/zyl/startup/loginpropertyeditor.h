#pragma once

#include <zyl/protocol/iaccountsettings.h>

#include <QWidget>

class CAccountPropertyEditor;
class QPushButton;

// A caption line, an account's connection settings and two buttons; reports
// the edited settings or the user's retreat.
class CLoginPropertyEditor : public QWidget
{
    Q_OBJECT
public:
    explicit CLoginPropertyEditor(AccountSettings const& a_settings, QWidget* a_parent = nullptr);

    // Open to the code that shows the panel: it relabels the buttons and
    // refills the tree.
    CAccountPropertyEditor* m_editor;
    QPushButton* m_loginButton;
    QPushButton* m_exitButton;

signals:
    // Direct connections only: the map is not a registered meta-type.
    void successClicked(AccountSettings a_hash);
    void exitClicked();

public slots:
    void onLoginClick();
};
