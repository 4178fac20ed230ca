#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>
#include <weftline/reference/ptr.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/sequence/exception.h>
#include <zyl/kernel/kernelerrors.h>

#include <QString>
#include <QVariant>

// The connection writer's errors for the older callback results; each
// definition takes the account's caption as %1.
ZYL_DECLARE_ERROR(accountDisabledError);
ZYL_DECLARE_ERROR(accountNotConnectedError);
ZYL_DECLARE_ERROR(accountTemplateError);
ZYL_DECLARE_ERROR(accountClNotLoadError);
// %2 the group's caption.
ZYL_DECLARE_ERROR(groupInActionError);
// %2 the contact's caption.
ZYL_DECLARE_ERROR(contactInActionError);

namespace NKernel {

class CAccount;
class CContact;
class CZylContactGroup;

// Passes the message of another error on as it is.
ZYL_DECLARE_ERROR(errorFromNotification);

// Ends an edit that needed another, refused, whose refusal the user was
// told: the edit fails without a text of its own.
class toldRefusalError : public kernel::operationError
{
public:
    toldRefusalError();
};

// Handlers of catch steps: each turns one family of failures into a shown
// notification and rethrows every other failure unchanged.

// The operation queues' handler: an operation error ends only its own
// operation.
void absorbOperationError(sequence::exception const& a_exception);
// Never yields a value.
QVariant toGroupNotFoundError(
    sequence::exception const& a_exception, Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account);
// Tells the user of a group the account did not add, in words: a code
// with the group, the account and the code's meaning, another error as
// the older results carry it.
void showGroupNotAddedError(
    sequence::exception const& a_exception, Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account);
// Each of these rethrows a code the server gave for a list edit in words:
// what was refused, in which account, and the code's meaning.
void toContactNotAddedError(sequence::exception const& a_exception, Ptr<CContact> const& a_contact,
    Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account);
void toGroupNotRemovedError(
    sequence::exception const& a_exception, Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account);
void toGroupNotRenamedError(
    sequence::exception const& a_exception, Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account);
// A contact the server does not know is told so, with its uin.
void toContactNotMovedError(
    sequence::exception const& a_exception, Ptr<CContact> const& a_contact, Ptr<CAccount> const& a_account);
void toContactNotRemovedError(sequence::exception const& a_exception, Ptr<CContact> const& a_contact,
    Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account);
void toContactNotModifiedError(
    sequence::exception const& a_exception, Ptr<CContact> const& a_contact, Ptr<CAccount> const& a_account);
// %1 the account's caption, %2 the protocol's name.
void toAccountBlockedError(
    sequence::exception const& a_exception, QString const& a_caption, QString const& a_protocolName);
// %1 the protocol's name, %2 the account's caption.
void toAvatarNotSavedError(
    sequence::exception const& a_exception, QString const& a_protocolName, QString const& a_caption);
// The status request's handler: the account errors the user is to see for
// the codes of a refused status change.
void sendSetStatusToOldError(sequence::exception const& a_exception, Ptr<CAccount> const& a_account);

// The group's protocol id in the account; a plain objectNotFound when it has
// none there.
QVariant protocolGroupIdOf(Ptr<CZylContactGroup> const& a_group, Ptr<CAccount> const& a_account);

// A code the server gave for an edit it refused, rather than an account
// not ready for one.
bool isServerRefusal(sequence::exception const& a_exception);

// Fails the callback result with a user error made from the exception.
void toErrorFromException(sequence::exception const& a_exception, Ptr<defer::defer_base> const& a_result);
// The older callback result of a step chain; it completes from the event
// loop, after the chain.
Ptr<defer::defer_base> makeDefer(sequence::deferred_result<void> const& a_result);

} // namespace NKernel
