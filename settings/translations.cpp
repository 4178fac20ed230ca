/*
 * Lists the translation modules found in a set of folders and installs one of them into the
 * application together with the modules it requires. A module describes itself through ordinary
 * translations: its names, authors and requirements are looked up under fixed keys with an empty
 * context. Loading and installing call each other, and the chain of names passed along stops
 * circular requirements. Requirements go in before the module that asked for them, since Qt
 * searches the translator installed last first.
 */
#include "translations.h"

#include <weftline/logger/log.h>
#include <zyl/zylutils/filelist.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMap>
#include <QTranslator>

#include <memory>

namespace NSettings {

char const localName[] = "localized_translate_module_name";
char const internationalName[] = "international_translate_module_name";
char const description[] = "translate_module_description";
char const authorsTr[] = "translate_module_authors";
char const infoTr[] = "translate_module_info";
char const requeries[] = "translate_module_reqs";

namespace {

// A key the module lacks gives an empty string, whereas QCoreApplication::translate in test()
// falls back to the key itself.
QString text(QTranslator const& a_translator, char const* a_key)
{
    return a_translator.translate("", a_key);
}

// The running translation's own name, written once a module is installed.
void test()
{
    qDebug().noquote() << QStringLiteral("\"%1\" \"%2\"")
                              .arg(QCoreApplication::translate("", localName),
                                  QCoreApplication::translate("", internationalName));
}

} // namespace

CTranslations::CTranslations(QStringList const& a_folders)
    : m_folders(a_folders)
{
}

Localization CTranslations::describe(QTranslator const& a_translator)
{
    Localization result;
    result.localName = text(a_translator, localName);
    result.internationalName = text(a_translator, internationalName);
    result.description = text(a_translator, description);
    result.authors = text(a_translator, authorsTr);
    result.info = text(a_translator, infoTr);
    return result;
}

QList<Localization> CTranslations::available() const
{
    LOG_INFO << L"get available translations modules";
    QMap<QString, Localization> modules;
    for (QString const& path : utils::fs::files(m_folders, { QStringLiteral("*.qm") })) {
        LOG_TRACE << L"get info for tr module " << path;
        QTranslator translator;
        if (!translator.load(path))
            continue;
        LOG_TRACE << L"get info for tr module " << path;
        Localization module = describe(translator);
        module.name = QFileInfo(path).completeBaseName();
        LOG_TRACE << localName << L": " << module.localName;
        LOG_TRACE << internationalName << L": " << module.internationalName;
        LOG_TRACE << description << L": " << module.description;
        LOG_TRACE << authorsTr << L": " << module.authors;
        LOG_TRACE << infoTr << L": " << module.info;
        // Keyed by name, so of two files with one base name the later replaces the earlier, and
        // the list comes out sorted by name.
        modules.insert(module.name, module);
    }
    return modules.values();
}

QPair<QTranslator*, QString> CTranslations::load(QString const& a_name, QStringList const& a_chain) const
{
    LOG_INFO << L"load locale: " << a_name;
    // The chain holds the modules now being loaded. If a requires b and b requires a, the second
    // request for a arrives with the chain a, b and ends here; b and then a are still installed.
    if (a_chain.contains(a_name)) {
        LOG_ERROR << L"cycle localization modules";
        return { nullptr, QString() };
    }
    QStringList const chain = a_chain + QStringList { a_name };

    QString const exact = utils::fs::file(m_folders, a_name);
    // A file found under the exact name settles the matter: if it does not load, the folders are
    // not searched.
    if (!exact.isEmpty()) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(exact)) {
            QTranslator* const installed = translator.release();
            install(installed, chain);
            LOG_TRACE << L"local " << a_name << L" loaded";
            return { installed, a_name };
        }
    } else {
        for (QString const& folder : m_folders) {
            LOG_TRACE << L"load locale: " << folder << L"," << a_name;
            auto translator = std::make_unique<QTranslator>();
            if (!translator->load(a_name, folder))
                continue;
            LOG_TRACE << L"local " << a_name << L" loaded";
            QTranslator* const installed = translator.release();
            install(installed, chain);
            return { installed, a_name };
        }
    }
    // The caller goes on with the next locale it knows.
    LOG_INFO << L"locale " << a_name << L" not found";
    return { nullptr, QString() };
}

void CTranslations::install(QTranslator* a_translator, QStringList const& a_chain) const
{
    // Owned here until installTranslator, so an exception while loading requirements frees it. Qt
    // does not take ownership.
    std::unique_ptr<QTranslator> owned(a_translator);
    QStringList const requirements = text(*owned, requeries).split(QLatin1Char(','));
    for (QString const& requirement : requirements) {
        // Splitting an empty text gives one empty entry, so a module without requirements passes
        // through here once.
        if (requirement.isEmpty())
            continue;
        LOG_INFO << L"req load local: " << requirement;
        // The result is ignored: a missing requirement does not keep the module from being
        // installed.
        load(requirement, a_chain);
    }
    QCoreApplication::installTranslator(owned.release());
    test();
}

} // namespace NSettings
