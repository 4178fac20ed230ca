/*
 * Registers default settings from one table with the settings plugin, and builds a network proxy
 * from the stored connection settings. The flag at the end of a row decides which of the plugin's
 * two registration calls it goes through. getProxySettings() reads through sharedSetting(), so the
 * rows of the connection group have to keep the shared flag. When the proxy is switched off or its
 * type is unknown, the result is an explicit NoProxy.
 */
#include <zyl/settings/defaultsettings.h>

#include <weftline/logger/log.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QColor>
#include <QCoreApplication>

#include <cmath>

namespace NSettings {

namespace {

// One row of the table, which lives only while registerDefaultSettings() runs.
struct Default
{
    // Key and group are references, so a row must name strings that outlive the table; the value
    // is held by the row itself.
    QString const& key;
    QString const& group;
    QVariant value;
    bool shared;
};

// The key sequence is looked up among the translations when the table is built, so a translator
// installed later does not change the registered default. Without a translation the text itself is
// used, for example "Ctrl+F4".
QVariant shortcut(char const* a_text)
{
    return QCoreApplication::translate("QObject", a_text);
}

// These numbers are the stored values of the proxyType setting, so changing one would give
// settings saved earlier another meaning.
int const kHttpProxy = 0;
int const kSocks5Proxy = 1;
// The count of 16-bit port values, used as the modulus when a port is wrapped.
int const kPortRange = 65536;

} // namespace

void registerDefaultSettings(Ptr<ISettingsPlugin> const& a_plugin)
{
    // Named flags, so that a row shows how it is registered where a bare true could be taken for
    // its value.
    bool const shared = true;
    bool const perAccount = false;
    // The columns follow the order of Default's fields. Each QVariant takes its type from the
    // expression in the row: 90 is stored as an int, true as a bool. The proxy port is a text, and
    // getProxySettings() parses it as one, while the proxy type is an int.
    Default const defaults[] = {
        { NMain::onTop, NMain::groupName, true, perAccount },
        { NNotification::birthdaysNotification, NNotification::groupName, true, perAccount },
        { NNotification::newMessageNotification, NNotification::groupName, true, perAccount },
        { NNotification::gradientStart, NNotification::groupName, QColor(100, 100, 100, 255), perAccount },
        { NNotification::gradientEnd, NNotification::groupName, QColor(50, 50, 50, 255), perAccount },
        { NNotification::showAvatar, NNotification::groupName, true, perAccount },
        { NNotification::textColor, NNotification::groupName, QColor(Qt::white), perAccount },
        { NNotification::transparency, NNotification::groupName, 90, perAccount },
        { NNotification::width, NNotification::groupName, 300, perAccount },
        { NNotification::height, NNotification::groupName, 150, perAccount },
        { NNotification::showMailNotification, NNotification::groupName, true, perAccount },
        { NZylServer::serverSettings, NZylServer::groupName, true, perAccount },
        { NZylServer::serverHistory, NZylServer::groupName, true, perAccount },
        { NZylServer::useServerPassword, NZylServer::groupName, false, perAccount },
        { NZylServer::serverLogin, NZylServer::groupName, QString(""), perAccount },
        { NZylServer::serverPassword, NZylServer::groupName, QString(""), perAccount },
        { NZylServer::serverHost, NZylServer::groupName, QStringLiteral("127.0.0.1"), shared },
        { NZylServer::serverPort, NZylServer::groupName, 0, shared },
        { NZylServer::serverTransport, NZylServer::groupName, QStringLiteral("tls"), shared },
        { NZylServer::serverCaFile, NZylServer::groupName, QString(""), shared },
        { NText::familyFont, NText::groupName, QStringLiteral("Arial"), perAccount },
        { NText::color, NText::groupName, QColor(Qt::black), perAccount },
        { NText::backgroundColor, NText::groupName, QColor(Qt::white), perAccount },
        { NKeys::sendMessageKey, NKeys::groupName, shortcut("Ctrl+Return"), perAccount },
        { NKeys::nextTab, NKeys::groupName, shortcut("Ctrl+Tab"), perAccount },
        { NKeys::prevTab, NKeys::groupName, shortcut("Ctrl+Shift+Backtab"), perAccount },
        { NKeys::closeTab, NKeys::groupName, shortcut("Ctrl+F4"), perAccount },
        { NConnection::isProxyEnabled, NConnection::groupName, false, shared },
        { NConnection::proxyType, NConnection::groupName, kHttpProxy, shared },
        // No made-up host: the field starts empty until the user names one.
        { NConnection::proxyHost, NConnection::groupName, QString(""), shared },
        { NConnection::proxyPort, NConnection::groupName, QStringLiteral("80"), shared },
        { NConnection::isProxyAuthenticationEnabled, NConnection::groupName, false, shared },
        { NConnection::proxyLogin, NConnection::groupName, QString(""), shared },
        { NConnection::proxyPassword, NConnection::groupName, QString(""), shared },
        { NMessageWindow::theme, NMessageWindow::groupName, QStringLiteral("ZYL"), shared },
        { NMessageWindow::themeVariant, NMessageWindow::groupName, QString(""), shared },
        { NStartUp::login, NStartUp::groupName, QString(""), perAccount },
        { NStartUp::password, NStartUp::groupName, QString(""), perAccount },
        { NStartUp::doSavePassword, NStartUp::groupName, false, shared },
        { NStartUp::autoLogin, NStartUp::groupName, false, shared },
        { NMyStatusTimers::Away, NMyStatusTimers::groupName, 15, perAccount },
        { NMyStatusTimers::notAvailable, NMyStatusTimers::groupName, 60, perAccount },
        { NSound::soundSchema, NSound::groupName, QStringLiteral("Default"), shared },
        { NSound::souundOn, NSound::groupName, false, shared },
        { NContactList::sorting, NContactList::groupName, 0, perAccount },
        { NContactList::view, NContactList::groupName, false, perAccount },
        { NContactList::showOfflines, NContactList::groupName, true, perAccount },
        { NContactList::showGroups, NContactList::groupName, true, perAccount },
        { NContactList::showEmptyGroups, NContactList::groupName, true, perAccount },
        { NContactList::autoColumnCount, NContactList::groupName, true, perAccount },
        { NContactList::columnCount, NContactList::groupName, 2, perAccount },
    };
    // Both calls take the value before the group, unlike the order within a row.
    for (Default const& entry : defaults) {
        if (entry.shared)
            a_plugin->registerSharedSetting(entry.key, entry.value, entry.group);
        else
            a_plugin->registerSetting(entry.key, entry.value, entry.group);
    }
}

QNetworkProxy getProxySettings(Ptr<ISettingsPlugin> const& a_plugin)
{
    // Fixes the connection group and the shared lookup for all reads below. It holds a_plugin by
    // reference, so it must not outlive this call.
    auto const value = [&](QString const& a_key) { return a_plugin->sharedSetting(a_key, NConnection::groupName); };
    QNetworkProxy proxy;
    // A new QNetworkProxy has the type DefaultProxy, which follows the application's proxy; going
    // without one therefore needs NoProxy set explicitly.
    if (!value(NConnection::isProxyEnabled).toBool()) {
        proxy.setType(QNetworkProxy::NoProxy);
        return proxy;
    }
    proxy.setHostName(value(NConnection::proxyHost).toString());
    bool ok = false;
    // Parsing as a double accepts fractions, which are then cut off: "8080.9" gives 8080. Text
    // that is no number, an infinity or a NaN gives 0.
    double const port = value(NConnection::proxyPort).toString().toDouble(&ok);
    // Larger and negative numbers pass this step and are wrapped below: "65616" leaves 80 after
    // fmod, and "-1" becomes 65535.
    double const whole = ok && std::isfinite(port) ? std::trunc(port) : 0;
    // Within (-65536, 65536) after fmod, so the conversion is defined and
    // wraps like the 16-bit port it becomes.
    proxy.setPort(quint16(qint32(std::fmod(whole, kPortRange))));

    // A type from a damaged or hand-edited file must not stop the program.
    int const type = value(NConnection::proxyType).toInt();
    // The type decides whether the host and port set above are used at all.
    if (type == kHttpProxy) {
        proxy.setType(QNetworkProxy::HttpProxy);
    } else if (type == kSocks5Proxy) {
        proxy.setType(QNetworkProxy::Socks5Proxy);
    } else {
        // The host and port stay in the returned object but have no effect with NoProxy; the early
        // return also keeps the credentials out of it.
        LOG_WARN << L"unknown proxy type " << type << L", no proxy is used";
        proxy.setType(QNetworkProxy::NoProxy);
        return proxy;
    }

    // Reached only for an HTTP or SOCKS5 proxy. With the flag off, a stored login and password are
    // not passed on.
    if (value(NConnection::isProxyAuthenticationEnabled).toBool()) {
        proxy.setPassword(value(NConnection::proxyPassword).toString());
        proxy.setUser(value(NConnection::proxyLogin).toString());
    }
    return proxy;
}

} // namespace NSettings
