/*
 * Shows an account's nick, names, gender and e-mail in labels; the values are read at construction
 * and again at each update_account() call.
 */
#include "zylpropertieswidget.h"

#include <zyl/controls/gendertext.h>

#include <zyl/kernel/izylaccount.h>

CZylPropertiesWidget::CZylPropertiesWidget(Ptr<IZylAccount> const& a_account, QWidget* a_parent)
    : QWidget(a_parent)
    , m_account(a_account)
{
    ui.setupUi(this);
    // Needs the labels that setupUi() makes and a non-null account, since it reads through
    // m_account at once.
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
    // A value the service does not know stays blank rather than "not given".
    int const sex = m_account->sex();
    ui.lblGender->setText(sex >= 0 && sex <= 2 ? zylGenderText(sex) : QString());
    ui.lblEmail->setText(m_account->email());
}
