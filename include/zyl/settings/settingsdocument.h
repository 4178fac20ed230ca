#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>

namespace NSettings {

// Group name -> key -> value.
using SettingsTable = QHash<QString, QHash<QString, QVariant>>;
using DocumentAttributes = QMap<QString, QString>;

// The settings document: root "settings" with the attributes, one "group"
// per group, one "setting" (name, typed value) per key.
QString serialize(SettingsTable const& a_table, DocumentAttributes const& a_attributes);

// Throws UnserializeError (through throw_exception) when the text has no
// root "settings"; a_attributes takes the root's attributes.
SettingsTable unserialize(QString const& a_text, DocumentAttributes& a_attributes);

// a_b's values win on shared keys only with a_overwrite; empty groups go.
SettingsTable merge(SettingsTable const& a_a, SettingsTable const& a_b, bool a_overwrite);

} // namespace NSettings
