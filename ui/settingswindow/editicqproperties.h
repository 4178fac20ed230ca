/*
 * Shows an account's names, sex and e-mail in editable fields filled once at construction, and
 * emits editionFinished when the user is done; nothing typed is written back to the account.
 */
#pragma once

#include "ui_editicqproperties.h"
#include <weftline/reference/ptr.h>

#include <QWidget>

class IAccount;

// An edit form of a protocol account's own card.
class CEditIcqProperties : public QWidget
{
    Q_OBJECT
public:
    CEditIcqProperties(Ptr<IAccount> const& a_account, QWidget* a_parent);
    ~CEditIcqProperties() override;

signals:
    void editionFinished();

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    Ptr<IAccount> m_account;
    Ui::CEditIcqPropertiesClass ui;
};
