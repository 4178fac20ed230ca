#pragma once

#include <zyl/controls/propertytree.h>
#include <zyl/protocol/iaccountsettings.h>

#include <QHash>

class IProtocol;

// One protocol account's connection settings (server, port, resource and
// proxy) as a property tree; hands the edits back as a new map.
class CAccountPropertyEditor : public CPropertyTree
{
    Q_OBJECT
public:
    explicit CAccountPropertyEditor(AccountSettings const& a_settings, QWidget* a_parent = nullptr);
    ~CAccountPropertyEditor() override;

    // Empties the tree and shows these settings, missing ones at their
    // defaults.
    void addSortedItems(AccountSettings const& a_settings);
    // One value item for the setting a_key; null for a value the tree
    // cannot show.
    QTreeWidgetItem* add(QVariant const& a_value, QString const& a_caption, QString a_key, QTreeWidgetItem* a_parent);
    void completeAccountSettingsHash();
    // The eight connection settings and "protocolSignature", each with the
    // local flag it came with. One the tree could not show comes back as
    // it was given.
    AccountSettings getSettings();

    // The settings with the server and port in use: where an account sets
    // none (empty, or 0), the protocol's first known login server.
    static AccountSettings withServerInUse(AccountSettings a_settings, IProtocol const* a_protocol);

private:
    QHash<QTreeWidgetItem*, QString> m_propertyKeys;
    AccountSettings m_settings;
};
