#pragma once

#include <weftline/notification/notification_error.h>

namespace NKernel::NAccount {

// Whether an account's connection error says that the server did not accept
// its login and password (the protocol codes 1, 3 and 4).
bool isLoginRefusal(notification::CError const& a_error);

} // namespace NKernel::NAccount
