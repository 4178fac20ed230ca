#pragma once

#include <qt5keychain/keychain.h>

namespace NSettings {

// Runs a credential-store job to its end and answers its error; a store
// that does not answer within the timeout counts as QKeychain::NoBackendAvailable.
QKeychain::Error runKeychainJob(QKeychain::Job& a_job, int a_timeoutMs);

} // namespace NSettings
