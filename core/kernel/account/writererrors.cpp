/*
 * Turns failures of account operations into errors a user can read, and carries results over from
 * sequence to defer. The rewording functions take a caught failure, test its type, throw a new
 * error with a finished text for the kinds they know and rethrow the rest unchanged. That path
 * ends in toErrorFromException, through which makeDefer passes a failure to the waiting defer,
 * with a text or, for a refusal already told, without one. The type tests go by the dynamic type
 * of the error held in the sequence exception.
 */
#include "account/writererrors.h"

#include "account.h"
#include "accounterrors.h"
#include "contact.h"
#include "zylcontactgroup.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/sequence/notification_interfaces.h>
#include <weftline/sequence/notify.h>
#include <zyl/kernel/kernelerrors.h>

#include <functional>

// Registered in this order at start, each taking the next error number.
ZYL_DEFINE_ERROR(accountDisabledError, "Аккаунт %1 отключен");
ZYL_DEFINE_ERROR(accountNotConnectedError, "Аккаунт %1 не подлючен");
ZYL_DEFINE_ERROR(accountTemplateError,
    "Аккаунт %1 не поддерживает ни какие операции, потому что он предназначен для втурненних целей");
ZYL_DEFINE_ERROR(accountClNotLoadError, "Контакт лист для учетной записи %1 не загружен");
ZYL_DEFINE_ERROR(groupInActionError, "В аккаунте %1 группа %2 занята. Подождите завершение ранее запрошенной операции");
ZYL_DEFINE_ERROR(
    contactInActionError, "В аккаунте %1 контатк %2 занят. Подождите завершение ранее запрошенной операции");

namespace NKernel {

// Carries a text that is already complete, so its template is just the one argument.
ZYL_DEFINE_ERROR(errorFromNotification, "%1");

// Marks a refusal the user has already been told about. It is an operationError, so
// absorbOperationError accepts it, while isServerRefusal leaves it out and toErrorFromException
// reports it without a text.
toldRefusalError::toldRefusalError()
    : kernel::operationError(NZylNetwork::NErrors::UnknownError)
{
}

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

// The texts are looked up in the translation context NKernel::CConnectionWriter, although free
// functions use them; a translation filed under another context would not be found.
QString writerErrorText(char const* a_text)
{
    return QCoreApplication::translate("NKernel::CConnectionWriter", a_text);
}

QString const kWriterErrorCaption = QStringLiteral("@error@");

// Gives null when the failure is of another type, so the result serves both as a test and as
// access to the error.
template <class E> E const* writerErrorAs(sequence::exception const& a_exception)
{
    return dynamic_cast<E const*>(a_exception.get());
}

// Rethrows a contact the server does not know as a shown objectNotFound with
// the contact's uin and the account's caption; returns for any other failure.
void throwIfContactNotFound(sequence::exception const& a_exception, char const* a_text, Ptr<CContact> const& a_contact,
    Ptr<CAccount> const& a_account)
{
    if (!writerErrorAs<kernel::objectNotFound>(a_exception) || writerErrorAs<INotification>(a_exception))
        return;
    // The two-argument arg fills both places in one pass, so a uin or caption that itself contains
    // "%2" is left as it is.
    throw new notify<kernel::objectNotFound>(ProtocolErrors::NotFound,
        writerErrorText(a_text).arg(a_contact->uin(), a_account->caption()), kWriterErrorCaption, QString());
}

// Rethrows the server's code for a list edit it refused with the text the
// user reads, made from the code's meaning: what was refused, in which
// account, and why. Any other failure, or one told in words already, goes
// on as it is.
[[noreturn]] void throwRefusedEdit(
    sequence::exception const& a_exception, std::function<QString(QString const&)> const& a_text)
{
    kernel::operationError const* const error = writerErrorAs<kernel::operationError>(a_exception);
    // A toldRefusalError is an operationError too, so it has to be left out by its own test, or
    // the user would read the same refusal twice.
    if (!error || writerErrorAs<INotification>(a_exception) || writerErrorAs<toldRefusalError>(a_exception))
        throw a_exception;
    throw new notify<kernel::operationError>(error->code(), a_text(error->info()), kWriterErrorCaption, QString());
}

} // namespace

// Returns for an operationError and rethrows anything else. As the absorber of a COperationQueue
// this keeps the queue going after a refused operation and breaks it on other failures.
void absorbOperationError(sequence::exception const& a_exception)
{
    if (!writerErrorAs<kernel::operationError>(a_exception))
        throw a_exception;
}

void toContactNotAddedError(sequence::exception const& a_exception, Ptr<CContact> const& a_contact,
    Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account)
{
    throwRefusedEdit(a_exception, [&](QString const& a_why) {
        return writerErrorText("Контакт \"%1\" не добавлен в группу \"%2\" контакт листа аккаунта \"%3\". %4")
            .arg(a_contact->caption(), a_group->caption(), a_account->caption(), a_why);
    });
}

// Does not return normally: the QVariant return type only lets it stand where a group id is
// expected. Unlike throwRefusedEdit, it rewords an operationError even when that already carries a
// message.
QVariant toGroupNotFoundError(
    sequence::exception const& a_exception, Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account)
{
    kernel::operationError const* const error = writerErrorAs<kernel::operationError>(a_exception);
    if (!error)
        throw a_exception;
    throw new notify<kernel::operationError>(error->code(),
        writerErrorText("Группа \"%1\" не найдена в контакт листе аккаунта \"%2\"")
            .arg(a_group->caption(), a_account->caption()),
        kWriterErrorCaption, QString());
}

void showGroupNotAddedError(
    sequence::exception const& a_exception, Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account)
{
    // The errback that posts the error is added before error is called on this defer, which is not
    // handed to the caller. The function itself reports nothing back, so a chain that calls it
    // goes on as if the failure were dealt with.
    Ptr<defer::defer_base> const shown = _new_ptr(new defer::defer_base);
    shown->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
    kernel::protocolError const* const error = writerErrorAs<kernel::protocolError>(a_exception);
    if (!error || writerErrorAs<INotification>(a_exception))
        return toErrorFromException(a_exception, shown);
    shown->error(notification::CError(errorFromNotification,
        writerErrorText("Группа \"%1\" не добавлена в контакт лист аккаунта \"%2\". %3")
            .arg(a_group->caption(), a_account->caption(), error->info())));
}

void toGroupNotRemovedError(
    sequence::exception const& a_exception, Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account)
{
    throwRefusedEdit(a_exception, [&](QString const& a_why) {
        return writerErrorText("Группа \"%1\" не удалена из контакт листа аккаунта \"%2\". %3")
            .arg(a_group->caption(), a_account->caption(), a_why);
    });
}

void toGroupNotRenamedError(
    sequence::exception const& a_exception, Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account)
{
    throwRefusedEdit(a_exception, [&](QString const& a_why) {
        return writerErrorText("Группа \"%1\" не переименована в контакт листе аккаунта \"%2\". %3")
            .arg(a_group->caption(), a_account->caption(), a_why);
    });
}

void toContactNotMovedError(
    sequence::exception const& a_exception, Ptr<CContact> const& a_contact, Ptr<CAccount> const& a_account)
{
    // Has to come first: throwRefusedEdit does not return, so after it a missing contact would not
    // get its own text. The removal and the change of a contact below keep the same order.
    throwIfContactNotFound(a_exception,
        "Контакт \"%1\" не может быть перемещен, т.к. он отсутсвует в Вашем списке контактов аккаунта \"%2\"",
        a_contact, a_account);
    throwRefusedEdit(a_exception, [&](QString const& a_why) {
        return writerErrorText("Контакт \"%1\" не перемещен в контакт листе аккаунта \"%2\". %3")
            .arg(a_contact->caption(), a_account->caption(), a_why);
    });
}

void toContactNotRemovedError(sequence::exception const& a_exception, Ptr<CContact> const& a_contact,
    Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account)
{
    throwIfContactNotFound(a_exception,
        "Контакт \"%1\" не может быть удален, т.к. он отсутсвует в Вашем списке контактов аккаунта \"%2\"", a_contact,
        a_account);
    throwRefusedEdit(a_exception, [&](QString const& a_why) {
        return writerErrorText("Контакт \"%1\" не удален из группы \"%2\" контакт листа аккаунта \"%3\". %4")
            .arg(a_contact->caption(), a_group->caption(), a_account->caption(), a_why);
    });
}

void toContactNotModifiedError(
    sequence::exception const& a_exception, Ptr<CContact> const& a_contact, Ptr<CAccount> const& a_account)
{
    throwIfContactNotFound(a_exception,
        "Контакт \"%1\" не может быть изменен, т.к. он отсутсвует в Вашем списке контактов аккаунта \"%2\"", a_contact,
        a_account);
    throwRefusedEdit(a_exception, [&](QString const& a_why) {
        return writerErrorText("Контакт \"%1\" не изменен в контакт листе аккаунта \"%2\". %3")
            .arg(a_contact->caption(), a_account->caption(), a_why);
    });
}

void toAccountBlockedError(
    sequence::exception const& a_exception, QString const& a_caption, QString const& a_protocolName)
{
    if (!writerErrorAs<kernel::operationRejected>(a_exception))
        throw a_exception;
    throw new notify<kernel::operationRejected>(ProtocolErrors::OperationRejected,
        writerErrorText("Учетная запись \"%1\" заблокированна сервером \"%2\". Попробуйте войти позже.")
            .arg(a_caption, a_protocolName),
        kWriterErrorCaption, QString());
}

void toAvatarNotSavedError(
    sequence::exception const& a_exception, QString const& a_protocolName, QString const& a_caption)
{
    // Two failures get a text of their own: a command the protocol does not implement and an
    // account that is not ready. Both leave as commandNotImplemented with the code NoImplement, so
    // later handlers can tell them apart only by the message.
    QString message;
    if (writerErrorAs<kernel::commandNotImplemented>(a_exception))
        message = writerErrorText(
            "Установка аватара протоколом %1 пока не поддерживается. Аватар для учетной записи \"%2\" не сохранен.")
                      .arg(a_protocolName, a_caption);
    else if (writerErrorAs<kernel::accountNotReadyError>(a_exception))
        message = writerErrorText("Аватар для отключенной учетной записи \"%1\" не сохранен").arg(a_caption);
    else
        throw a_exception;
    throw new notify<kernel::commandNotImplemented>(
        ProtocolErrors::NoImplement, message, kWriterErrorCaption, QString());
}

// Maps protocol codes to the account's errors: a rejected operation becomes the ban error; invalid
// arguments, login or password all become the authorization error; a network error becomes the
// connection error. Other codes, and failures that are no operationError, go on as they were.
void sendSetStatusToOldError(sequence::exception const& a_exception, Ptr<CAccount> const& a_account)
{
    kernel::operationError const* const error = writerErrorAs<kernel::operationError>(a_exception);
    if (!error)
        throw a_exception;
    switch (error->code()) {
    case ProtocolErrors::OperationRejected:
        throw new notification::CError(
            NErrors::NAccount::accountBannedError, a_account->caption(), a_account->uin(), a_account->protocolName());
    case ProtocolErrors::InvalidArguments:
    case ProtocolErrors::InvalidLogin:
    case ProtocolErrors::InvalidPassword:
        throw new notification::CError(NErrors::NAccount::authorizeConnectionError, a_account->caption(),
            a_account->uin(), a_account->protocolName());
    case ProtocolErrors::NetworkError:
        throw new notification::CError(NErrors::NAccount::connectionError, a_account->caption());
    default:
        throw a_exception;
    }
}

// Asks for protocol info before reading the id, so a group without any for this account gives
// objectNotFound rather than an id.
QVariant protocolGroupIdOf(Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account)
{
    if (!a_group->hasAnyProtocolInfo(a_account))
        throw new kernel::objectNotFound(ProtocolErrors::NotFound);
    return a_group->anyProtocolGroupId(a_account);
}

// True for an operationError unless it is a toldRefusalError, whose refusal the user already
// knows.
bool isServerRefusal(sequence::exception const& a_exception)
{
    return writerErrorAs<kernel::operationError>(a_exception) && !writerErrorAs<toldRefusalError>(a_exception);
}

// The order of the tests matters, since one error can match several. A told refusal is an
// operationError and must end without a text; a notify error can also be a kernel error, and its
// finished message must win over the bare info. What is left gives its what text, or an empty one
// if there is no error object.
void toErrorFromException(sequence::exception const& a_exception, Ptr<defer::defer_base> const& a_result)
{
    std::exception const* const error = a_exception.get();
    if (dynamic_cast<toldRefusalError const*>(error))
        return a_result->error();
    if (auto const* const shown = dynamic_cast<notification::CError const*>(error))
        return a_result->error(*shown);
    if (auto const* const notification = dynamic_cast<INotification const*>(error))
        return a_result->error(notification::CError(errorFromNotification, notification->message()));
    if (auto const* const protocol = dynamic_cast<kernel::protocolError const*>(error))
        return a_result->error(notification::CError(errorFromNotification, protocol->info()));
    // The kernel's own texts are UTF-8.
    a_result->error(notification::CError(errorFromNotification, QString::fromUtf8(error ? error->what() : "")));
}

Ptr<defer::defer_base> makeDefer(sequence::deferred_result<void> const& a_result)
{
    Ptr<defer::defer_base> const deferred = _new_ptr(new defer::defer_base);
    // Both callbacks hold the defer, so it lives until the result completes, whichever way that
    // goes.
    a_result.add_callback([deferred] { deferred->done(); });
    a_result.add_exception_callback(
        [deferred](sequence::exception const& a_exception) { toErrorFromException(a_exception, deferred); });
    return deferred;
}

} // namespace NKernel
