#pragma once

#include "ui_zylpropertieswidget.h"
#include <weftline/reference/ptr.h>

#include <QWidget>

class IZylAccount;

// A read-only view of the Zyl account's own card.
class CZylPropertiesWidget : public QWidget
{
    Q_OBJECT
public:
    CZylPropertiesWidget(Ptr<IZylAccount> const& a_account, QWidget* a_parent);
    ~CZylPropertiesWidget() override;

    // Writes the five values from the Zyl account.
    void update_account();

private:
    Ui::CZylPropertiesWidgetClass ui;
    Ptr<IZylAccount> m_account;
};
