#pragma once

#include <QtGlobal>

// Sends Qt's messages (those of the plug-ins included, which link nothing
// of the program) into the program's log at their level: debug, info,
// warning as WARN, critical as ERROR, fatal as CRITICAL. Answers the handler
// it replaces.
QtMessageHandler installQtMessageLog();

// Until the log starts, a user's terminal shows only what is wrong: Qt's
// debug and info lines go nowhere, warnings and worse on to the handler this
// replaces. Answers that handler.
QtMessageHandler installQuietQtMessages();
