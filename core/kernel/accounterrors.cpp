/*
 * Turns account failures into the messages the user reads. A protocol's error code is first mapped
 * to one of the texts defined here; the text is then filled from the account and marked as being
 * about that account. The builders for cancelled, disabled, unsupported and already running
 * connections skip the mapping and name their text directly. Each builder reads the account at
 * once, so callers must pass one that is not null.
 */
#include "accounterrors.h"

#include "account.h"
#include <zyl/kernel/accountrefusal.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>

namespace NErrors::NAccount {

// accountError passes caption, uin and protocol name in that order, and the numbers in the text
// decide where they land. Caption Work, uin 123 and protocol P read "Work" (P/123) here, but
// "Work" (123/P) in unknownConnectionError. The words may be reordered freely; the numbers must
// keep their meaning.
ZYL_DEFINE_ERROR(disableConnectionError, "Учетная запись \"%1\" (%3/%2) отключена. Соединение невозможно.");
ZYL_DEFINE_ERROR(nonSupportedConnectonError,
    "Протокол \"%3\" не поддерживается. Учетная запись \"%1\" (%2) не может быть подключена.");
ZYL_DEFINE_ERROR(unknownConnectionError, "Неизвестная ошибка при подключении учетной записи \"%1\" (%2/%3).");
ZYL_DEFINE_ERROR(authorizeConnectionError, "Ошибка авторизации учетной записи \"%1\" (%2/%3).");
ZYL_DEFINE_ERROR(disconnectedError, "Соединение с учетной записью \"%1\" (%2/%3) потеряно.");
ZYL_DEFINE_ERROR(connectionLostError,
    "Связь учетной записи \"%1\" (%2/%3) с сервером прервалась. Программа подключится снова, как только сервер "
    "ответит.");
ZYL_DEFINE_ERROR(
    anotherConnectionError, "Учетная запись \"%1\" (%3/%2) используется на другом компьютере. Соединение потеряно.");
// The same three arguments, but the uin leads and the caption stands in brackets.
ZYL_DEFINE_ERROR(accountBannedError, "Учетная запись %2 (%1) временно заблокирована IM сервером %3");
ZYL_DEFINE_ERROR(connectionInProgressError,
    "Соединение по учетной записи \"%1\" (%3/%2) устанавливается. Дождитесь завершение операции.");
ZYL_DEFINE_ERROR(changeStatusCanceled, "Соединение по учетной записи \"%1\" (%3/%2) отменено пользователем.");
ZYL_DEFINE_ERROR(messageNotDelivered, "Сообщение контакту \"%2\" через аккаунт \"%1\" не может быть доставлено: %3");
ZYL_DEFINE_ERROR(protocolError, "Учетная запись \"%1\" (%3/%2) получила неизвестную ошибку: %4");
ZYL_DEFINE_ERROR(setMyAvatarError, "Не удалось установить аватар для учетной записи \"%1\"");
ZYL_DEFINE_ERROR(connectionError, "Невозможно установить сетевое подключение для учетной записи \"%1\"");

} // namespace NErrors::NAccount

namespace NKernel {

ZYL_DEFINE_ERROR(accountNotSupportMultigroupError, "Аккаунт %1 не поддерживает множественные группы.");

} // namespace NKernel

namespace NKernel::NAccount {

namespace {

using namespace NErrors::NAccount;
using NZylNetwork::NErrors::ProtocolErrors;

// Shown in place of the account's warning still showing.
notification::CError aboutAccount(notification::CError a_error, Ptr<CAccount const> const& a_account)
{
    // The qualifier picks the notification library's function over this one of the same name.
    a_error.setAbout(notification::aboutAccount(a_account->protocolName(), a_account->uin()));
    return a_error;
}

// The error of the kind with the account's caption, uin and protocol name.
notification::CError accountError(notification::CErrorFactory const& a_kind, Ptr<CAccount const> const& a_account)
{
    return aboutAccount(
        notification::CError(a_kind, a_account->caption(), a_account->uin(), a_account->protocolName()), a_account);
}

// Codes may share a text: the three invalid ones all read as an authorization failure, and
// isLoginRefusal relies on that. NetworkError and ConnectionLost differ, as only the latter's text
// promises a new connection.
notification::CErrorFactory const& connectionErrorKind(ProtocolErrors a_code)
{
    switch (a_code) {
    case NZylNetwork::NErrors::InvalidArguments:
    case NZylNetwork::NErrors::InvalidLogin:
    case NZylNetwork::NErrors::InvalidPassword:
        return authorizeConnectionError;
    case NZylNetwork::NErrors::AlreadyInProgress:
        return connectionInProgressError;
    case NZylNetwork::NErrors::NetworkError:
        return disconnectedError;
    case NZylNetwork::NErrors::ConnectionLost:
        return connectionLostError;
    case NZylNetwork::NErrors::ConflictError:
        return anotherConnectionError;
    case NZylNetwork::NErrors::OperationRejected:
        return accountBannedError;
    // A code without a case of its own still gives a message, the one for an unknown error.
    default:
        return unknownConnectionError;
    }
}

} // namespace

// Tests for the one error that InvalidArguments, InvalidLogin and InvalidPassword map to. If one
// of them were given another text, it would stop counting as a refusal here.
bool isLoginRefusal(notification::CError const& a_error)
{
    return a_error == authorizeConnectionError;
}

notification::CError makeConnectionError(Ptr<CAccount const> const& a_account, ProtocolErrors const& a_code)
{
    return accountError(connectionErrorKind(a_code), a_account);
}

notification::CError makeConnectionInProgressError(Ptr<CAccount const> const& a_account)
{
    return accountError(connectionInProgressError, a_account);
}

notification::CError makeSetStatusCanceled(Ptr<CAccount const> const& a_account)
{
    return accountError(changeStatusCanceled, a_account);
}

notification::CError makeNonSupportedConnectonError(Ptr<CAccount const> const& a_account)
{
    return accountError(nonSupportedConnectonError, a_account);
}

notification::CError makeDisableConnectionError(Ptr<CAccount const> const& a_account)
{
    return accountError(disableConnectionError, a_account);
}

// The text takes the caption alone and is the same for every code, so accountError with its three
// arguments does not fit.
notification::CError makeSetMyAvatarError(Ptr<CAccount const> const& a_account, ProtocolErrors const&)
{
    return aboutAccount(notification::CError(setMyAvatarError, a_account->caption()), a_account);
}

notification::CError makeSendMessageError(
    Ptr<CAccount const> const& a_account, Ptr<IContact> const& a_contact, ProtocolErrors const&)
{
    // A contact that belongs to no Zyl contact is named by its own caption; a_contact itself must
    // not be null.
    Ptr<IZylContact> const zylContact = a_contact->zylContact();
    QString const contactCaption = zylContact ? zylContact->caption() : a_contact->caption();
    return aboutAccount(notification::CError(messageNotDelivered, a_account->caption(), contactCaption,
                            QCoreApplication::translate("QObject", "ошибка протокола")),
        a_account);
}

// The protocol's own text goes in as %4, after the three usual arguments.
notification::CError makeProtocolError(Ptr<CAccount const> const& a_account, QString const& a_text)
{
    return aboutAccount(
        notification::CError(protocolError, a_account->caption(), a_account->uin(), a_account->protocolName(), a_text),
        a_account);
}

} // namespace NKernel::NAccount
