#pragma once

#include <zyl/settings/settingsdocument.h>

#include <QObject>

#include <memory>

namespace NSettings {

// One table of groups of keys, shared by its owner and its controllers.
// Holds no null value and no empty group.
class CSettingsStore : public QObject, public std::enable_shared_from_this<CSettingsStore>
{
    Q_OBJECT
public:
    CSettingsStore();

    SettingsTable const& groups() const;
    // The stored value, or an invalid one.
    QVariant value(QString const& a_key, QString const& a_group) const;

    // False when nothing had to change; a null value removes the key.
    bool set(QString const& a_key, QString const& a_group, QVariant const& a_value);
    void clear();

    // Merges a document in; on UnserializeError the table stays as it was.
    void unserialize(QString const& a_text, bool a_overwrite, DocumentAttributes& a_attributes);
    void unserialize(QString const& a_text, bool a_overwrite);

signals:
    void unserialized();

private:
    SettingsTable m_groups;
};

using SettingsStorePtr = std::shared_ptr<CSettingsStore>;

} // namespace NSettings
