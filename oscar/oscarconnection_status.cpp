// The session's status: the planned status and extended status as the
// status SNAC carries them, and the factories of their changes.
#include "oscarconnection.h"

#include "entryproperties.h"
#include "oscarcontactlist.h"
#include "requests/contactlisteditquery.h"
#include "requests/setstatusrequest.h"
#include "statuscodec.h"
#include <zyl/network/baseprotocol.h>
#include <zyl/protocol/iaccountinternal.h>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

// The visibility TLV of the permit-and-deny item: who may see the account.
constexpr unsigned short kVisibilityTlv = 0x00CA;
constexpr char kVisibleToPermitList = 3;
constexpr char kVisibleToAll = 1;

} // namespace

unsigned int COscarConnection::targetStatusWord() const
{
    return encodeStatus(targetStatus());
}

QString COscarConnection::targetXStatusMood() const
{
    IAccountInternal* const account = parentAccount();
    CBaseProtocol const* const owner = parentProtocol();
    int const icon = account ? account->xStatusIcon() : 0;
    return icon > 0 && owner ? owner->statusIconFromIndex(icon).toString() : QString();
}

QString COscarConnection::targetXStatusText() const
{
    IAccountInternal* const account = parentAccount();
    if (!account)
        return QString();
    QString const text = account->xStatusText();
    return text.isEmpty() ? account->xStatusHeader() : account->xStatusHeader() + QLatin1Char(' ') + text;
}

void COscarConnection::onSignOnStatusFailed()
{
    // A new session is online until a status SNAC of its own goes through;
    // a refusal that comes after a later change is past.
    auto const* const request = qobject_cast<CSetStatusRequest const*>(sender());
    if (!request || request->lastError() != OperationRejected)
        return;
    if (m_statusChangedSinceSignOn) {
        qCDebug(networkLog) << "The sign-on's status was refused after a later change: the later one stands";
        return;
    }
    signOnStatusRefused(ContactStatus::Online);
}

CQuery* COscarConnection::createChangeStatusRequest()
{
    if (!m_socket)
        return failing(NotConnected);
    // One that has ended is over even before it is gone.
    if (m_pendingStatus && !m_pendingStatus->hasEnded())
        return failing(AlreadyInProgress);
    auto* const request = new CSetStatusRequest(this, m_socket);
    m_pendingStatus = request;
    m_statusChangedSinceSignOn = true;
    request->setTargetStatus(targetStatusWord());
    bool const wasInvisible = status().value() == ContactStatus::Invisible;
    bool const becomesInvisible = targetStatus().value() == ContactStatus::Invisible;
    _LIST_ENTRY const* const privacy = m_contactList ? m_contactList->findEntryByType(kPrivacyItemType) : nullptr;
    if (wasInvisible != becomesInvisible && privacy) {
        _LIST_ENTRY visibility = *privacy;
        visibility.tlvs.insert(kVisibilityTlv, QByteArray(1, becomesInvisible ? kVisibleToPermitList : kVisibleToAll));
        auto* const edit = new CContactListEditQuery(this);
        edit->modifyEntry(&visibility);
        edit->launch();
    }
    return request;
}

CQuery* COscarConnection::createChangeExStatusRequest()
{
    if (!m_socket)
        return failing(NotConnected);
    IAccountInternal* const account = parentAccount();
    CBaseProtocol const* const owner = parentProtocol();
    QString const icon = account && owner && account->xStatusIcon() >= 0
        ? owner->statusIconFromIndex(account->xStatusIcon()).toString()
        : QString();
    auto* const request = new CSetStatusRequest(this, m_socket);
    request->setExtendedStatus(icon, targetXStatusText());
    return request;
}

} // namespace NZylNetwork::NOscar
