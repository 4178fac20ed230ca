/*
 * Shows an account's connection settings as an editable property tree and reads them back.
 * addSortedItems fills gaps with defaults, builds the rows and remembers in m_propertyKeys which
 * setting each row edits. getSettings follows that map to lay the edited values over the stored
 * ones. withServerInUse stands apart from the tree: it completes a copy of the settings with the
 * server that the protocol reports.
 */
#include <zyl/settingswindow/accountpropertyeditor.h>

#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/protocolproperties.h>

CAccountPropertyEditor::CAccountPropertyEditor(AccountSettings const& a_settings, QWidget* a_parent)
    : CPropertyTree(a_parent)
{
    addSortedItems(a_settings);
}

CAccountPropertyEditor::~CAccountPropertyEditor() = default;

void CAccountPropertyEditor::addSortedItems(AccountSettings const& a_settings)
{
    clear();
    // The map is keyed by tree items, so it must be emptied along with the tree or it would keep
    // pointers to rows that are gone.
    m_propertyKeys.clear();
    m_settings = a_settings;
    // Has to run before the rows are built, since they read their values from m_settings.
    completeAccountSettingsHash();

    auto const valueOf = [this](QString const& a_key) { return m_settings.value(a_key).value; };
    add(valueOf(NZylNetwork::accountServer), tr("Сервер"), NZylNetwork::accountServer, nullptr);
    add(valueOf(NZylNetwork::accountServerPort), tr("Порт"), NZylNetwork::accountServerPort, nullptr);
    add(valueOf(NZylNetwork::accountResource), tr("Ресурс"), NZylNetwork::accountResource, nullptr);

    QTreeWidgetItem* group = addGroup(tr("Proxy"));
    // The stored number is handed to addEnumeration together with this list, so the order of the
    // captions matters.
    QStringList const proxyTypes { tr("настройки ZYL"), tr("SOCKS"), tr("без proxy"), tr("HTTPS"), tr("HTTP") };
    QVariant const proxyType = valueOf(NZylNetwork::accountProxyType);
    // A proxy type of another kind gets no row, and getSettings then returns it unchanged.
    if (proxyType.type() == QVariant::Int)
        m_propertyKeys.insert(
            addEnumeration(tr("Тип proxy"), proxyTypes, proxyType.toInt(), group), NZylNetwork::accountProxyType);
    add(valueOf(NZylNetwork::accountProxyHost), tr("Proxy cервер"), NZylNetwork::accountProxyHost, group);
    add(valueOf(NZylNetwork::accountProxyPort), tr("Proxy порт"), NZylNetwork::accountProxyPort, group);
    add(valueOf(NZylNetwork::accountProxyUser), tr("Пользователь proxy "), NZylNetwork::accountProxyUser, group);
    if (QTreeWidgetItem* password
        = add(valueOf(NZylNetwork::accountProxyPass), tr("Пароль proxy "), NZylNetwork::accountProxyPass, group))
        setPassword(password, true);
    group->setExpanded(false);
}

QTreeWidgetItem* CAccountPropertyEditor::add(
    QVariant const& a_value, QString const& a_caption, QString a_key, QTreeWidgetItem* a_parent)
{
    QTreeWidgetItem* item = addValue(a_caption, a_value, a_parent);
    if (item)
        m_propertyKeys.insert(item, std::move(a_key));
    return item;
}

void CAccountPropertyEditor::completeAccountSettingsHash()
{
    // Only missing keys are filled in; a value that is present stays, even an empty one.
    for (auto const& [key, value] : NZylNetwork::defaultAccountSettings())
        if (!m_settings.contains(key))
            m_settings.insert(key, Setting { value, true });
}

AccountSettings CAccountPropertyEditor::getSettings()
{
    AccountSettings result;
    // The default settings decide which keys are returned. Any other key in m_settings is left out
    // unless it has a row or is the signature added at the end.
    for (auto const& [key, value] : NZylNetwork::defaultAccountSettings())
        result.insert(key, m_settings.value(key));
    for (auto it = m_propertyKeys.cbegin(); it != m_propertyKeys.cend(); ++it) {
        // The qualified name is needed because the local variable hides the method called value.
        QVariant const value = CPropertyTree::value(it.key());
        Q_ASSERT_X(value.isValid(), Q_FUNC_INFO, "false");
        // An edit changes the value but keeps the local flag the setting had.
        result[it.value()] = Setting { value, m_settings.value(it.value()).local };
    }
    if (!m_settings.contains(NZylNetwork::protocolSignature))
        m_settings.insert(NZylNetwork::protocolSignature, Setting {});
    result.insert(NZylNetwork::protocolSignature, m_settings.value(NZylNetwork::protocolSignature));
    return result;
}

AccountSettings CAccountPropertyEditor::withServerInUse(AccountSettings a_settings, IProtocol const* a_protocol)
{
    QStringList const servers = a_protocol ? a_protocol->servers() : QStringList();
    if (servers.isEmpty())
        return a_settings;
    QString const server = servers.first();
    // Splits at the last colon: "host:5222" gives the server "host" and the port 5222. Without a
    // colon the whole text is the server and the port is left alone.
    int const colon = server.lastIndexOf(QLatin1Char(':'));
    // An unset value takes the one in use, in the type the account keeps it.
    auto const fill = [&a_settings](QString const& a_key, QVariant const& a_inUse) {
        auto found = a_settings.find(a_key);
        if (found == a_settings.end()) {
            a_settings.insert(a_key, Setting { a_inUse, true });
            return;
        }
        QString const text = found->value.toString();
        // Both an empty text and "0" count as unset. A port kept as a string becomes "5222", one
        // kept as a number becomes 5222.
        if (text.isEmpty() || text == QLatin1String("0"))
            found->value = found->value.type() == QVariant::String ? QVariant(a_inUse.toString()) : a_inUse;
    };
    fill(NZylNetwork::accountServer, colon < 0 ? server : server.left(colon));
    if (colon >= 0)
        fill(NZylNetwork::accountServerPort, server.mid(colon + 1).toInt());
    return a_settings;
}
