#include "editicqproperties.h"

#include <zyl/kernel/iaccount.h>

namespace {

constexpr int kEditFemale = 1;
constexpr int kEditMale = 2;

} // namespace

CEditIcqProperties::CEditIcqProperties(Ptr<IAccount> const& a_account, QWidget* a_parent)
    : QWidget(a_parent)
    , m_account(a_account)
{
    ui.setupUi(this);
    ui.edtName->setText(m_account->firstName());
    ui.edtFamily->setText(m_account->secondName());
    ui.edtNick->setText(m_account->caption());
    int const sex = m_account->sex();
    ui.rdbttnMale->setChecked(sex == kEditMale);
    ui.rdbttnFemale->setChecked(sex == kEditFemale);
    ui.edtEmail->setText(m_account->email());
}

CEditIcqProperties::~CEditIcqProperties()
{
    m_account = nullptr;
}

void CEditIcqProperties::on_pushButton_2_clicked()
{
    emit editionFinished();
}

void CEditIcqProperties::on_pushButton_clicked()
{
    // Nothing stores an account's own card from here: the kernel offers no
    // operation for it, and no window shows this editor.
}
