#pragma once

#include <QString>

// The names under which the plug-ins register and are found.
namespace NPluginNames {
extern QString const settings;
extern QString const secret;
extern QString const settingsWindow;
extern QString const accounts;
extern QString const messageWindow;
extern QString const addContact;
extern QString const contactList;
extern QString const zylServer;
extern QString const history;
extern QString const loginPlugin;
extern QString const antiSpam;
extern QString const smiles;
// These two name no plug-in.
extern QString const srartUp;
extern QString const debuger;
} // namespace NPluginNames

// The keys of a plug-in's information set "info".
extern QString const Value_Author;
extern QString const Value_Name;
