/*
 * Keeps the button's icon and tooltip in step with the protocol contact chosen for sending.
 * refresh() runs at construction and at each updateChildren() of the Zyl contact, and hands that
 * contact's default child to setNewDefaultContact(). That method can also be called directly, and
 * it redraws only when the contact or its status has changed.
 */
#include "sendbutton.h"

#include <weftline/reference/asserter.h>
#include <zyl/controls/plaintooltip.h>
#include <zyl/kernel/iaccount.h>

#include <QCoreApplication>
#include <QIcon>

namespace {
char const kSendTip[] = QT_TRANSLATE_NOOP("QObject", "Отправить сообщение ");
char const kThroughAccount[] = QT_TRANSLATE_NOOP("QObject", " через аккаунт ");
} // namespace

CSendButton::CSendButton(Ptr<IZylContact> const& a_contact, QWidget* a_parent)
    : QToolButton(a_parent)
    , m_contact(a_contact)
    , m_status(ContactStatus::Unknown)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (m_contact)
        ZYL_ASSERT(connect(m_contact->getQObject(), SIGNAL(updateChildren()), this, SLOT(refresh())));
    refresh();
}

void CSendButton::refresh()
{
    Ptr<IIterator<IContact>> const contacts = m_contact ? m_contact->contactsIterator() : Ptr<IIterator<IContact>>();
    // With fewer than two protocol contacts there is nothing to choose, so the button and
    // defaultContact() stay as they were.
    if (!contacts || contacts->count() < 2)
        return;
    if (Ptr<IContact> const contact = dyn_cast<IContact>(m_contact->defaultChild(false)))
        setNewDefaultContact(contact);
}

void CSendButton::setNewDefaultContact(Ptr<IContact> const& a_contact)
{
    // The status is compared too, because the icon is a fixed picture: the same contact going
    // offline needs a new, disabled-looking one.
    if (!a_contact || (a_contact == m_defaultContact && a_contact->status() == m_status))
        return;
    m_defaultContact = a_contact;
    m_status = a_contact->status();
    QIcon const* const protocolIcon = a_contact->protocolIcon();
    QPixmap const picture = protocolIcon
        ? protocolIcon->pixmap(16, 16, m_status.isConnected() ? QIcon::Normal : QIcon::Disabled, QIcon::Off)
        : QPixmap();
    setIcon(QIcon(picture));
    Ptr<IAccount> const account = a_contact->account();
    setToolTip(zylPlainToolTip(QCoreApplication::translate("QObject", kSendTip) + a_contact->uin()
        + QCoreApplication::translate("QObject", kThroughAccount) + (account ? account->uin() : QString())));
}
