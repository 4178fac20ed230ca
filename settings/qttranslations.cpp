/*
 * Loads the qtbase translation for a locale and installs it in the application, leaving everything
 * as it was when no file fits.
 */
#include "qttranslations.h"

#include <weftline/logger/log.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace NSettings {

QTranslator* installQtTranslations(QLocale const& a_locale, QString const& a_folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (a_folder.isEmpty() || !translator->load(a_locale, QStringLiteral("qtbase"), QStringLiteral("_"), a_folder)) {
        LOG_INFO << L"no Qt translation for " << a_locale.name() << L" in " << a_folder;
        return nullptr;
    }
    LOG_INFO << L"Qt translation " << translator->filePath() << L" loaded";
    // Installed for the life of the process, like the program's own modules.
    QCoreApplication::installTranslator(translator.get());
    // installTranslator() takes no ownership, and deleting a translator uninstalls it, hence the
    // release from the unique_ptr.
    return translator.release();
}

} // namespace NSettings
