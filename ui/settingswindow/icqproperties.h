#pragma once

#include "ui_icqproperties.h"
#include <zyl/kernel/iaccount.h>

#include <QWidget>

// A read-only view of a protocol account's own card, with a link that asks
// for the editor.
class CIcqProperties : public QWidget
{
    Q_OBJECT
public:
    CIcqProperties(AccountPtr const& a_account, QWidget* a_parent);
    ~CIcqProperties() override;

    // Writes the five values from the account.
    void update_account();

signals:
    void needToEdit();

private slots:
    void on_linkActivated(QString const& link);

private:
    AccountPtr m_account;
    Ui::CIcqPropertiesClass ui;
};
