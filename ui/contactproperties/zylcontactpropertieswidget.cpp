/*
 * Shows a person's details in a form and adapts it to the person's kind, found by casting to
 * IContact. The constructor fills the fields through update_contact(), then hides the widgets that
 * do not apply. A click on the avatar button hands the contact's avatar to its Zyl contact.
 */
#include "zylcontactpropertieswidget.h"

#include <zyl/controls/gendertext.h>

#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/iperson.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>

#include <QIcon>
#include <QPixmap>

namespace {

QString const kEmailSeparator = QStringLiteral(";");

} // namespace

// The CWrapperPtr base is initialised before m_person, so core() is read from the parameter before
// the move empties it.
CZylContactPropertiesWidget::CZylContactPropertiesWidget(Ptr<IPerson> a_person, QWidget* a_parent)
    : QWidget(a_parent)
    , CWrapperPtr(a_person->core())
    , m_person(std::move(a_person))
{
    ui.setupUi(this);
    update_contact();
    ZYL_ASSERT(connect(ui.m_avatarPushButton, SIGNAL(clicked(bool)), this, SLOT(onAvatarClick(bool))));
    if (dyn_cast<IContact>(m_person)) {
        ui.lblAvatar->hide();
    } else {
        ui.m_uinLabel->hide();
        ui.m_uinLabelValue->hide();
        ui.m_avatarPushButton->hide();
    }
}

CZylContactPropertiesWidget::~CZylContactPropertiesWidget()
{
    m_person = nullptr;
}

void CZylContactPropertiesWidget::update_contact()
{
    Ptr<IImagePathResolver const> const paths = core()->imagePathResolver();
    QString const avatarPath = paths->avatar(m_person->avatar(), true);
    ui.lblAvatar->setPixmap(QPixmap(avatarPath));
    // Both avatar widgets are filled, whichever of them the constructor leaves visible.
    ui.m_avatarPushButton->setIcon(QIcon(paths->avatar(m_person->avatar(), true)));

    if (Ptr<IContact> const contact = dyn_cast<IContact>(m_person))
        ui.m_uinLabelValue->setText(contact->uin());
    ui.lblNick->setText(m_person->nickName());
    ui.lblName->setText(m_person->firstName());
    ui.lblFamily->setText(m_person->secondName());

    QString const email = m_person->email();
    QString const others = m_person->emails().join(kEmailSeparator);
    // The separator goes in only when both parts have text: "a" with "b;c" gives "a;b;c", while an
    // empty first part gives "b;c".
    ui.lblEmail->setText(email.isEmpty() || others.isEmpty() ? email + others : email + kEmailSeparator + others);

    ui.lblGender->setText(zylGenderText(m_person->sex()));
}

void CZylContactPropertiesWidget::onAvatarClick(bool)
{
    // Without a contact, or without a Zyl contact behind it, the click does nothing.
    Ptr<IContact> const contact = dyn_cast<IContact>(m_person);
    if (Ptr<IZylContact> const zylContact = contact ? contact->zylContact() : Ptr<IZylContact>())
        zylContact->setAvatar(contact->avatar());
}
