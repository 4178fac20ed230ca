#pragma once

#include <QString>

// The setting vocabulary: group and key texts as they stand in the settings
// files and in the copy on the Zyl service. One namespace per group.
namespace NSettings {

namespace NZylServer {
extern QString const groupName;
extern QString const clientId;
extern QString const serverHistory;
extern QString const serverSettings;
extern QString const useServerPassword;
extern QString const serverLogin;
extern QString const serverPassword;
extern QString const botList;
// The service's endpoint, program-wide: host, port (0: the transport's
// own), transport ("tls", or "plain" only when asked for) and CA file
// (empty: the certificates folder's file named after the host).
extern QString const serverHost;
extern QString const serverPort;
extern QString const serverTransport;
extern QString const serverCaFile;
} // namespace NZylServer

namespace NStartUp {
extern QString const groupName;
extern QString const login;
extern QString const password;
extern QString const doSavePassword;
// Whether the credential store may hold the start-up password, whatever
// the saved choice now says: set before each write, cleared by a removal.
extern QString const passwordInStore;
extern QString const autoLogin;
extern QString const protocolId;
} // namespace NStartUp

namespace NProfile {
extern QString const groupName;
extern QString const avatar;
extern QString const inbox;
} // namespace NProfile

namespace NMessageWindow {
extern QString const groupName;
extern QString const geometry;
extern QString const smileSet;
extern QString const theme;
extern QString const themeVariant;
} // namespace NMessageWindow

namespace NContactList {
extern QString const groupName;
extern QString const sorting;
extern QString const view;
extern QString const showOfflines;
extern QString const showGroups;
extern QString const geometry;
extern QString const showEmptyGroups;
extern QString const autoColumnCount;
extern QString const columnCount;
} // namespace NContactList

namespace NWindowsNames {
extern QString const groupName;
extern QString const contactList;
extern QString const login;
extern QString const messageWindow;
extern QString const messageWindowSplitter;
} // namespace NWindowsNames

namespace NKeys {
extern QString const groupName;
extern QString const sendMessageKey;
extern QString const nextTab;
extern QString const prevTab;
extern QString const closeTab;
extern QString const antiBoss;
} // namespace NKeys

namespace NConnection {
extern QString const groupName;
extern QString const isProxyEnabled;
extern QString const proxyType;
extern QString const proxyHost;
extern QString const proxyPort;
extern QString const isProxyAuthenticationEnabled;
extern QString const proxyLogin;
extern QString const proxyPassword;
} // namespace NConnection

namespace NSecurity {
extern QString const groupName;
extern QString const acceptMessagesFromMyContactsOnly;
extern QString const isLinksEnabled;
extern QString const useSecurityQuestion;
extern QString const zylQuestionsList;
} // namespace NSecurity

namespace NNotification {
extern QString const groupName;
extern QString const writeNotification;
extern QString const noticeAll;
extern QString const birthdaysNotification;
extern QString const newMessageNotification;
extern QString const gradientStart;
extern QString const gradientEnd;
extern QString const showAvatar;
extern QString const width;
extern QString const height;
extern QString const transparency;
extern QString const textColor;
extern QString const showMailNotification;
} // namespace NNotification

namespace NText {
extern QString const groupName;
extern QString const familyFont;
extern QString const color;
extern QString const backgroundColor;
} // namespace NText

namespace NMain {
extern QString const groupName;
extern QString const onTop;
} // namespace NMain

namespace NSound {
extern QString const groupName;
extern QString const souundOn;
extern QString const soundSchema;
} // namespace NSound

namespace NMyStatusTimers {
extern QString const groupName;
extern QString const Away;
extern QString const notAvailable;
} // namespace NMyStatusTimers

namespace NAntiSpamPlugin {
extern QString const groupName;
extern QString const maxAttemps;
} // namespace NAntiSpamPlugin

namespace NLocalization {
extern QString const groupName;
extern QString const locale;
} // namespace NLocalization

// Registered by nobody: an unset value counts as false.
namespace NNotifyPlugin {
extern QString const groupName;
extern QString const useExternalNotifyEngine;
} // namespace NNotifyPlugin

} // namespace NSettings
