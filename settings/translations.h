#pragma once

#include <zyl/settings/localization.h>

#include <QList>
#include <QPair>
#include <QStringList>

class QTranslator;

namespace NSettings {

// The translation modules of the translations folders: listing them, and
// installing one with the modules it requires.
class CTranslations
{
public:
    explicit CTranslations(QStringList const& a_folders);

    // One record per loadable module, by module name.
    QList<Localization> available() const;

    // The installed translator (never deleted) and the name, or (null, "").
    QPair<QTranslator*, QString> load(QString const& a_name, QStringList const& a_chain) const;

    static Localization describe(QTranslator const& a_translator);

private:
    void install(QTranslator* a_translator, QStringList const& a_chain) const;

    QStringList m_folders;
};

} // namespace NSettings
