/*
 * Holds setting values in a two-level table, group first and then key, changed one value at a time
 * by set or in bulk by merging a parsed document into it.
 */
#include <zyl/settings/settingsstore.h>

namespace NSettings {

CSettingsStore::CSettingsStore() = default;

SettingsTable const& CSettingsStore::groups() const
{
    return m_groups;
}

QVariant CSettingsStore::value(QString const& a_key, QString const& a_group) const
{
    auto const group = m_groups.constFind(a_group);
    return group == m_groups.constEnd() ? QVariant() : group->value(a_key);
}

bool CSettingsStore::set(QString const& a_key, QString const& a_group, QVariant const& a_value)
{
    if (value(a_key, a_group) == a_value)
        return false;
    // A null value means removal. The group goes with its last key, so set leaves no empty group
    // behind.
    if (a_value.isNull()) {
        auto group = m_groups.find(a_group);
        if (group != m_groups.end()) {
            group->remove(a_key);
            if (group->isEmpty())
                m_groups.erase(group);
        }
        return true;
    }
    m_groups[a_group].insert(a_key, a_value);
    return true;
}

void CSettingsStore::clear()
{
    m_groups.clear();
}

void CSettingsStore::unserialize(QString const& a_text, bool a_overwrite, DocumentAttributes& a_attributes)
{
    // The qualifier picks the free function, which the member of the same name would otherwise
    // hide.
    SettingsTable const document = NSettings::unserialize(a_text, a_attributes);
    m_groups = merge(m_groups, document, a_overwrite);
    emit unserialized();
}

void CSettingsStore::unserialize(QString const& a_text, bool a_overwrite)
{
    DocumentAttributes attributes;
    unserialize(a_text, a_overwrite, attributes);
}

} // namespace NSettings
