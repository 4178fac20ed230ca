#pragma once

namespace NZylNetwork::NMailRu {

// The login server of an account whose settings name none. The stand-in
// servers listen on the loopback address with the protocol's usual port.
constexpr char kLoginHost[] = "127.0.0.1";
constexpr int kLoginPort = 2042;

// The sign-up and password-reminder pages of the service's web site.
constexpr char kWebScheme[] = "http";
constexpr char kWebHost[] = "127.0.0.1";
constexpr char kSignUpPath[] = "/cgi-bin/signup";
constexpr char kPasswordReminderPath[] = "/cgi-bin/passremind";

// The service's picture server, "host[:port]", unless the account's setting
// kAvatarHostSetting names another; the sandbox's HTTP stand-in listens here.
constexpr char kAvatarHost[] = "127.0.0.1:8042";
constexpr char kAvatarHostSetting[] = "avatarHost";
// The web-mail login, scheme, host and port, unless the account's setting
// kWebMailUrlSetting names another; the link adds kWebMailPath and a query.
constexpr char kWebMailUrl[] = "https://127.0.0.1";
constexpr char kWebMailUrlSetting[] = "webMailUrl";
constexpr char kWebMailPath[] = "/cgi-bin/auth";

// The service's own mail domains, the only ones an account uin may have.
constexpr char const* kMailDomains[] = { "mail.ru", "inbox.ru", "bk.ru", "list.ru", "corp.mail.ru" };

} // namespace NZylNetwork::NMailRu
