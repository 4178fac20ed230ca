#pragma once

namespace NZylNetwork::NOscar {

// The login server of an account whose settings name none. The stand-in
// servers listen on the loopback address with the protocol's usual port.
constexpr char kLoginHost[] = "127.0.0.1";
constexpr int kLoginPort = 5190;

// The rendezvous proxy of file transfers whose account names none in its
// "fileProxyHost" setting; zyl-sandbox runs its stand-in there.
constexpr char kFileProxyHost[] = "127.0.0.2";
constexpr unsigned short kFileProxyPort = 5190;

// The password-recovery page of the ICQ web site.
constexpr char kWebScheme[] = "http";
constexpr char kWebHost[] = "127.0.0.1";
constexpr char kPasswordRecoveryPath[] = "/password/retreive_password.php";

} // namespace NZylNetwork::NOscar
