/*
 * Defines the group and key strings under which settings are kept. A setting is addressed by key
 * and group together, so each namespace holds one groupName and the keys that belong to it.
 * serialize() writes both strings into the document and lookups compare them exactly; changing a
 * character therefore cuts a setting off from the values already saved. The constants are built
 * during static initialisation, so static initialisers in other source files cannot count on them.
 */
#include <zyl/settings/settingnames.h>

namespace NSettings {

namespace NZylServer {
QString const groupName = QStringLiteral("zyl server");
QString const clientId = QStringLiteral("client id");
QString const serverHistory = QStringLiteral("use server history");
QString const serverSettings = QStringLiteral("use server settings");
// Camel case here, words with spaces above: "use server password" would be a different key.
QString const useServerPassword = QStringLiteral("useServerPassword");
QString const serverLogin = QStringLiteral("serverLogin");
QString const serverPassword = QStringLiteral("serverPassword");
QString const botList = QStringLiteral("bot list");
QString const serverHost = QStringLiteral("server host");
QString const serverPort = QStringLiteral("server port");
QString const serverTransport = QStringLiteral("server transport");
QString const serverCaFile = QStringLiteral("server ca file");
} // namespace NZylServer

namespace NStartUp {
QString const groupName = QStringLiteral("startup");
QString const login = QStringLiteral("default login");
// Listed in settingsProtectedSecrets(), so as a shared setting it is stored sealed and read back
// in clear. The list uses the constant, so both follow a change made here.
QString const password = QStringLiteral("default password");
QString const doSavePassword = QStringLiteral("do save password");
QString const passwordInStore = QStringLiteral("password in store");
QString const autoLogin = QStringLiteral("auto login");
QString const protocolId = QStringLiteral("default protocolId");
} // namespace NStartUp

namespace NProfile {
QString const groupName = QStringLiteral("profile");
QString const avatar = QStringLiteral("avatar");
QString const inbox = QStringLiteral("inbox");
} // namespace NProfile

namespace NMessageWindow {
QString const groupName = QStringLiteral("MessageWindow");
// The same string as in NContactList; the group alone keeps the two values apart.
QString const geometry = QStringLiteral("geometry");
QString const smileSet = QStringLiteral("smileSet");
QString const theme = QStringLiteral("theme");
QString const themeVariant = QStringLiteral("themeVariant");
} // namespace NMessageWindow

namespace NContactList {
// This string has an s that neither the namespace nor the plug-in's name has.
QString const groupName = QStringLiteral("ContactsList");
QString const sorting = QStringLiteral("Sorting");
QString const view = QStringLiteral("View");
QString const showOfflines = QStringLiteral("ShowOfflines");
QString const showGroups = QStringLiteral("ShowGroups");
QString const geometry = QStringLiteral("geometry");
QString const showEmptyGroups = QStringLiteral("showEmptyGroups");
QString const autoColumnCount = QStringLiteral("autoColumnCount");
QString const columnCount = QStringLiteral("columnCount");
} // namespace NContactList

namespace NWindowsNames {
QString const groupName = QStringLiteral("WindowGeometry");
QString const contactList = QStringLiteral("contactList");
// NStartUp::login is another string, "default login", in another group; keep the namespace visible
// when using either.
QString const login = QStringLiteral("login");
QString const messageWindow = QStringLiteral("messageWindow");
QString const messageWindowSplitter = QStringLiteral("messageWindowSplitter");
} // namespace NWindowsNames

namespace NKeys {
QString const groupName = QStringLiteral("keys");
QString const sendMessageKey = QStringLiteral("SendMessageKey");
QString const nextTab = QStringLiteral("NextTab");
QString const prevTab = QStringLiteral("PrevTab");
QString const closeTab = QStringLiteral("CloseTab");
QString const antiBoss = QStringLiteral("AntiBoss");
} // namespace NKeys

namespace NConnection {
QString const groupName = QStringLiteral("connection");
QString const isProxyEnabled = QStringLiteral("IsProxyEnabled");
QString const proxyType = QStringLiteral("ProxyType");
QString const proxyHost = QStringLiteral("ProxyHost");
QString const proxyPort = QStringLiteral("ProxyPort");
QString const isProxyAuthenticationEnabled = QStringLiteral("IsProxyAuthenticationEnabled");
QString const proxyLogin = QStringLiteral("ProxyLogin");
// Also listed in settingsProtectedSecrets(): setSharedSetting() seals a non-empty string under
// this key and stores an empty one as it is.
QString const proxyPassword = QStringLiteral("ProxyPassword");
} // namespace NConnection

namespace NSecurity {
QString const groupName = QStringLiteral("security");
QString const acceptMessagesFromMyContactsOnly = QStringLiteral("accept messages from contact in contact list only");
QString const isLinksEnabled = QStringLiteral("isLinksEnabled");
QString const useSecurityQuestion = QStringLiteral("use security question for unknown contact");
// The stored key is just "questions"; the constant's longer name does not reach the document.
QString const zylQuestionsList = QStringLiteral("questions");
} // namespace NSecurity

namespace NNotification {
QString const groupName = QStringLiteral("notificationGroup");
QString const writeNotification = QStringLiteral("writeNotification");
QString const noticeAll = QStringLiteral("NoticeAll");
// Constant and string differ: this one is stored as "NoticeBirthdays", so search a settings
// document for the string, not the constant.
QString const birthdaysNotification = QStringLiteral("NoticeBirthdays");
QString const newMessageNotification = QStringLiteral("NoticeNewMessage");
QString const gradientStart = QStringLiteral("gradientStart");
QString const gradientEnd = QStringLiteral("gradientEnd");
QString const showAvatar = QStringLiteral("showAvatar");
QString const width = QStringLiteral("width");
QString const height = QStringLiteral("height");
QString const transparency = QStringLiteral("transparency");
QString const textColor = QStringLiteral("textColor");
// Stored without the "show", unlike showAvatar above.
QString const showMailNotification = QStringLiteral("mailNotification");
} // namespace NNotification

namespace NText {
QString const groupName = QStringLiteral("text");
QString const familyFont = QStringLiteral("familyFont");
QString const color = QStringLiteral("color");
QString const backgroundColor = QStringLiteral("backgroundColor");
} // namespace NText

namespace NMain {
QString const groupName = QStringLiteral("Main");
QString const onTop = QStringLiteral("OnTop");
} // namespace NMain

namespace NSound {
QString const groupName = QStringLiteral("Sound");
// Stored as "On", which is clear only together with its group, "Sound".
QString const souundOn = QStringLiteral("On");
QString const soundSchema = QStringLiteral("Schema");
} // namespace NSound

namespace NMyStatusTimers {
QString const groupName = QStringLiteral("MyStatusTimers");
// Capitalised, while its neighbour notAvailable is not; both strings must stay as they are.
QString const Away = QStringLiteral("Away");
QString const notAvailable = QStringLiteral("notAvailable");
} // namespace NMyStatusTimers

namespace NAntiSpamPlugin {
QString const groupName = QStringLiteral("anti spam");
// The string is the stored key, spelling included; any other spelling would miss values already
// saved.
QString const maxAttemps = QStringLiteral("max attemps");
} // namespace NAntiSpamPlugin

namespace NLocalization {
QString const groupName = QStringLiteral("localization");
// Holds a locale name such as ru_RU. An empty value makes initLocalization() turn to the system's
// locale.
QString const locale = QStringLiteral("translation");
} // namespace NLocalization

namespace NNotifyPlugin {
QString const groupName = QStringLiteral("NotifyPlugin");
QString const useExternalNotifyEngine = QStringLiteral("UseExternalNotifyEngine");
} // namespace NNotifyPlugin

} // namespace NSettings
