#include "zylpropertieswidget.h"

#include <zyl/kernel/izylaccount.h>

CZylPropertiesWidget::CZylPropertiesWidget(Ptr<IZylAccount> const& a_account, QWidget* a_parent)
    : QWidget(a_parent)
    , m_account(a_account)
{
    ui.setupUi(this);
    update_account();
}

CZylPropertiesWidget::~CZylPropertiesWidget()
{
    m_account = nullptr;
}

void CZylPropertiesWidget::update_account()
{
    ui.lblNick->setText(m_account->caption());
    ui.lblName->setText(m_account->firstName());
    ui.lblFamily->setText(m_account->secondName());
    switch (m_account->sex()) {
    case 0:
        ui.lblGender->setText(tr("Не указан"));
        break;
    case 1:
        ui.lblGender->setText(tr("Жен."));
        break;
    case 2:
        ui.lblGender->setText(tr("Муж."));
        break;
    default:
        ui.lblGender->clear();
        break;
    }
    ui.lblEmail->setText(m_account->email());
}
