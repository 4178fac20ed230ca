#pragma once

#include <QString>

class QLocale;
class QTranslator;

namespace NSettings {

// Installs Qt's own translation (its dialogs and standard buttons) for the
// locale's language from the folder, normally Qt's translations folder.
// Answers the installed translator, which stays for the process, or null:
// a missing file is no error, since Qt then speaks English in its own
// dialogs and nothing else changes.
QTranslator* installQtTranslations(QLocale const& a_locale, QString const& a_folder);

} // namespace NSettings
