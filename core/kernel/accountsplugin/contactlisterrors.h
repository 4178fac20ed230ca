#pragma once

#include <weftline/notification/notification_error.h>
#include <weftline/sequence/check_exception.h>

// The refusals of a profile's contact list at login, shown to the user on
// the start-up screen; thrown by pointer.
namespace NAccountsPlugins {

class ContactListFileNotOpen : public CCheckException
{
public:
    ContactListFileNotOpen();
};

class ContactListFileInvalide : public CCheckException
{
public:
    ContactListFileInvalide();
};

class ContactListFileFormatInvalide : public CCheckException
{
public:
    ContactListFileFormatInvalide();
};

class ContactListParseError : public CCheckException
{
public:
    ContactListParseError();
};

// The service found no identity entry to log in with.
ZYL_DECLARE_ERROR(identityNotFoundError);
// A profile that a login could not open, with the reason as told.
ZYL_DECLARE_ERROR(profileOpenError);

} // namespace NAccountsPlugins
