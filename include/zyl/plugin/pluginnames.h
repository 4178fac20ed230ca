#pragma once

#include <QString>

// The names under which the plug-ins register and are found; header-only, so
// that every subsystem and plug-in may use them without linking the settings.
namespace NPluginNames {
inline QString const settings = QStringLiteral("settingsPlugin");
inline QString const secret = QStringLiteral("secretPlugin");
inline QString const settingsWindow = QStringLiteral("settingsWindowPlugin");
inline QString const accounts = QStringLiteral("AccountsPlugin");
inline QString const messageWindow = QStringLiteral("MessageWindowPlugin");
inline QString const addContact = QStringLiteral("AddContactPlugin");
inline QString const contactList = QStringLiteral("ContactList plugin");
inline QString const zylServer = QStringLiteral("zyl-serverPlugin");
inline QString const history = QStringLiteral("historyPlugin");
inline QString const loginPlugin = QStringLiteral("LoginPlugin");
inline QString const antiSpam = QStringLiteral("antiSpam");
inline QString const smiles = QStringLiteral("smiles");
// These two name no plug-in.
inline QString const srartUp = QStringLiteral("startupPlugin");
inline QString const debuger = QStringLiteral("debuger");
} // namespace NPluginNames

// The keys of a plug-in's information set "info".
inline QString const Value_Author = QStringLiteral("author");
inline QString const Value_Name = QStringLiteral("name");
