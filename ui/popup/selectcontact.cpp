/*
 * Lets the user pick one of the contacts behind a Zyl contact and delivers the choice both through
 * m_result and through a signal. The constructor fills the combo box and m_contacts side by side,
 * and the chosen row is later used as the index into that list. Rejecting, or destroying the
 * window without a choice, ends m_result with an exception, so it does not stay open.
 */
#include <zyl/popup/selectcontact.h>

#include "popupshared.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/iterator.h>
#include <zyl/kernel/izylcontact.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>

#include <algorithm>
#include <stdexcept>

CSelectContact::CSelectContact(Ptr<IZylContact> const& a_contact, QString const& a_prompt,
    Ptr<IGuiCore> const& a_guiCore, PopupPosition a_position, QString const& a_title)
    : CPopupWindow(a_guiCore, a_position, a_title)
    , m_contact(a_contact)
    , m_label(new QLabel(a_prompt, this))
    , m_choice(new QComboBox(this))
{
    // Queued connections look up an argument's type by its name, hence the registration.
    qRegisterMetaType<ContactPtr>("ContactPtr");
    setAttribute(Qt::WA_DeleteOnClose);
    gridLayout()->addWidget(m_label, 0, 0);
    gridLayout()->addWidget(m_choice, 1, 0);
    Ptr<IIterator<IContact>> const contacts = m_contact ? m_contact->contactsIterator() : nullptr;
    for (; contacts && contacts->isValid(); contacts->next()) {
        Ptr<IContact> const contact = contacts->value();
        // A null contact is skipped before either list grows, which keeps row N of the combo box
        // equal to m_contacts[N].
        if (!contact)
            continue;
        QIcon const* const icon = contact->protocolIcon();
        m_choice->addItem(
            icon ? *icon : QIcon(), contact->caption() + QStringLiteral(" (") + contact->uin() + QStringLiteral(")"));
        m_contacts.append(contact);
    }
    auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    gridLayout()->addWidget(buttons, 2, 0);
    // Connected ahead of close(), so the result is settled before the window goes.
    ZYL_ASSERT(connect(buttons, SIGNAL(accepted()), this, SLOT(onAccpted())));
    ZYL_ASSERT(connect(buttons, SIGNAL(accepted()), this, SLOT(close())));
    ZYL_ASSERT(connect(buttons, SIGNAL(rejected()), this, SLOT(onRejected())));
    ZYL_ASSERT(connect(buttons, SIGNAL(rejected()), this, SLOT(close())));
    present();
}

CSelectContact::~CSelectContact()
{
    failOpenResult();
}

QString CSelectContact::id() const
{
    return QStringLiteral("selectContact");
}

void CSelectContact::onAccpted()
{
    int const index = m_choice->currentIndex();
    // The index is -1 when the combo box is empty, for instance for a null contact. That counts as
    // a rejection, and the close() connected to the same signal still follows.
    if (index < 0) {
        LOG_ERROR << L"Не выбран ни один элемент combobox(а)";
        onRejected();
        return;
    }
    if (index >= m_contacts.size()) {
        LOG_ERROR << L"Неправильный индекс combobox(а)";
        onRejected();
        return;
    }
    // A result can be completed only once, so one that is already complete is left as it is.
    if (!m_result.is_complited())
        m_result._toResult(m_contacts[index]);
    emit accepted(m_contacts[index]);
}

void CSelectContact::onRejected()
{
    failOpenResult();
    emit rejected();
}

void CSelectContact::failOpenResult()
{
    if (!m_result.is_complited())
        m_result._toException(sequence::exception(new std::runtime_error("no contact selected")));
}

void CSelectContact::updateStep(qreal a_step)
{
    if (opacityFollowsTimeLine())
        setWindowOpacity(std::min(a_step, NPopup::kAnswerOpacity));
}
