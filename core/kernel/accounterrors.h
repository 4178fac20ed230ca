#pragma once

#include <weftline/notification/notification_error.h>
#include <weftline/reference/ptr.h>
#include <zyl/protocol/protocolproperties.h>

#include <QCoreApplication>
#include <QString>

class IContact;

namespace NErrors::NAccount {

// Unless said otherwise: %1 the account's caption, %2 its uin, %3 the name
// of its protocol.
ZYL_DECLARE_ERROR(disableConnectionError);
ZYL_DECLARE_ERROR(nonSupportedConnectonError);
ZYL_DECLARE_ERROR(unknownConnectionError);
ZYL_DECLARE_ERROR(authorizeConnectionError);
ZYL_DECLARE_ERROR(disconnectedError);
// The session ended unasked; the status keeper connects again.
ZYL_DECLARE_ERROR(connectionLostError);
ZYL_DECLARE_ERROR(anotherConnectionError);
ZYL_DECLARE_ERROR(accountBannedError);
ZYL_DECLARE_ERROR(connectionInProgressError);
ZYL_DECLARE_ERROR(changeStatusCanceled);
// %1 the account's caption, %2 the contact's, %3 the reason.
ZYL_DECLARE_ERROR(messageNotDelivered);
// %4 the protocol's text.
ZYL_DECLARE_ERROR(protocolError);
// %1 the account's caption alone.
ZYL_DECLARE_ERROR(setMyAvatarError);
ZYL_DECLARE_ERROR(connectionError);

} // namespace NErrors::NAccount

namespace NKernel {

class CAccount;

// %1 the account's caption.
ZYL_DECLARE_ERROR(accountNotSupportMultigroupError);

// The account errors the user is shown, built from the account as it is at
// the call. The codes are references so the builders bind into the action
// manager's error makers.
namespace NAccount {

notification::CError makeConnectionError(
    Ptr<CAccount const> const& a_account, NZylNetwork::NErrors::ProtocolErrors const& a_code);
notification::CError makeConnectionInProgressError(Ptr<CAccount const> const& a_account);
notification::CError makeSetStatusCanceled(Ptr<CAccount const> const& a_account);
notification::CError makeNonSupportedConnectonError(Ptr<CAccount const> const& a_account);
notification::CError makeDisableConnectionError(Ptr<CAccount const> const& a_account);
notification::CError makeSetMyAvatarError(
    Ptr<CAccount const> const& a_account, NZylNetwork::NErrors::ProtocolErrors const& a_code);
notification::CError makeSendMessageError(Ptr<CAccount const> const& a_account, Ptr<IContact> const& a_contact,
    NZylNetwork::NErrors::ProtocolErrors const& a_code);
notification::CError makeProtocolError(Ptr<CAccount const> const& a_account, QString const& a_text);

} // namespace NAccount

} // namespace NKernel
