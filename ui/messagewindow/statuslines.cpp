/*
 * Turns a contact's status changes into service messages, holding each back until the status has
 * settled. onContactChanged() compares the present status with the one last told, prepares a
 * message in m_pending and starts the timer; onSettled() emits it and makes its status the told
 * one. At the unscaled delay, with online told, offline at 0 s and away at 2 s give a single line,
 * for away, at 5 s.
 */
#include "statuslines.h"

#include "specialmessage.h"
#include <weftline/application/time_seam.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/icontact.h>

#include <QCoreApplication>

namespace {

char const kStatusChanged[] = QT_TRANSLATE_NOOP("QObject", "Контакт %1 изменил статус на \"%2\"");

} // namespace

// The status at construction counts as told, so it gives no line by itself.
CStatusLines::CStatusLines(Ptr<IZylContact> const& a_contact)
    : m_contact(a_contact)
    , m_told(a_contact ? a_contact->status() : ContactStatus(ContactStatus::Offline))
{
    m_settle.setSingleShot(true);
    ZYL_ASSERT(connect(&m_settle, &QTimer::timeout, this, &CStatusLines::onSettled));
    if (m_contact)
        ZYL_ASSERT(connect(
            m_contact->getQObject(), SIGNAL(updateProperties()), this, SLOT(onContactChanged()), Qt::QueuedConnection));
}

void CStatusLines::onContactChanged()
{
    ContactStatus const status = m_contact->status();
    // Not known is no status of the contact's: our connection is away.
    if (status == ContactStatus::Unknown)
        return;
    if (status == m_told) {
        m_pending = nullptr;
        m_settle.stop();
        return;
    }
    // An update that leaves the pending status as it was must not restart the wait, or frequent
    // updates would keep putting the line off.
    if (m_pending && status == m_pendingStatus)
        return;
    Ptr<IIterator<IContact>> const contacts = m_contact->contactsIterator();
    if (!contacts || contacts->count() == 0)
        return;
    QString const text = QCoreApplication::translate("QObject", kStatusChanged)
                             .arg(m_contact->caption(), 0, QLatin1Char(' '))
                             .arg(status.toString(), 0, QLatin1Char(' '));
    m_pendingStatus = status;
    m_pending = _new_ptr<IMessage>(new CSpecialMessage(contacts->value(), text));
    m_settle.start(timeSeam::scaled(kSettle));
}

void CStatusLines::onSettled()
{
    if (!m_pending)
        return;
    m_told = m_pendingStatus;
    Ptr<IMessage> const told = m_pending;
    m_pending = nullptr;
    emit line(told);
}
