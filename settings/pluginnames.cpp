/*
 * Defines the strings that name plug-ins, plus the two keys under which a plug-in's info holds its
 * author and name; CSettingsPlugin::init() fills both.
 */
#include "include/zyl/pluginnames.h"

namespace NPluginNames {
QString const settings = QStringLiteral("settingsPlugin");
QString const secret = QStringLiteral("secretPlugin");
QString const settingsWindow = QStringLiteral("settingsWindowPlugin");
QString const accounts = QStringLiteral("AccountsPlugin");
QString const messageWindow = QStringLiteral("MessageWindowPlugin");
QString const addContact = QStringLiteral("AddContactPlugin");
// The spellings follow no common pattern, here even with a space, so compare against the constant
// rather than a retyped string.
QString const contactList = QStringLiteral("ContactList plugin");
QString const zylServer = QStringLiteral("zyl-serverPlugin");
QString const history = QStringLiteral("historyPlugin");
QString const loginPlugin = QStringLiteral("LoginPlugin");
QString const antiSpam = QStringLiteral("antiSpam");
QString const smiles = QStringLiteral("smiles");
QString const srartUp = QStringLiteral("startupPlugin");
QString const debuger = QStringLiteral("debuger");
} // namespace NPluginNames

QString const Value_Author = QStringLiteral("author");
QString const Value_Name = QStringLiteral("name");
