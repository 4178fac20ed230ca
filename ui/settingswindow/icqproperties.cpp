/*
 * Shows an account's card in labels, filled at construction and again on each update_account call;
 * a click on the edit link only emits needToEdit, so the receiver decides what opens.
 */
#include "icqproperties.h"

#include <zyl/controls/gendertext.h>

#include <weftline/reference/asserter.h>

CIcqProperties::CIcqProperties(AccountPtr const& a_account, QWidget* a_parent)
    : QWidget(a_parent)
    , m_account(a_account)
{
    ui.setupUi(this);
    ZYL_ASSERT(connect(ui.lblEdit, &QLabel::linkActivated, this, &CIcqProperties::on_linkActivated));
    // The labels exist only after setupUi, so the first fill comes last.
    update_account();
}

CIcqProperties::~CIcqProperties()
{
    m_account = nullptr;
}

void CIcqProperties::update_account()
{
    ui.lblNick->setText(m_account->caption());
    ui.lblName->setText(m_account->firstName());
    ui.lblFamily->setText(m_account->secondName());
    ui.lblGender->setText(zylGenderText(m_account->sex()));
    ui.lblEmail->setText(m_account->email());
}

void CIcqProperties::on_linkActivated(QString const&)
{
    emit needToEdit();
}
