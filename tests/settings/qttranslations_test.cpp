#include "qttranslations.h"
#include "support/qt_printers.h"
#include "support/texts/visible_texts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

namespace {

using namespace NSettings;

// Qt's own file dialog, as the accounts page opens it for an avatar file,
// speaks Russian once Qt's translation is in; the folder it shows is empty,
// so that only Qt's own texts are read.
TEST(QtTranslations, QtsFileDialogSpeaksTheProgramsLanguage)
{
    std::unique_ptr<QTranslator> const translator(installQtTranslations(
        QLocale(QStringLiteral("ru_RU")), QLibraryInfo::location(QLibraryInfo::TranslationsPath)));
    ASSERT_TRUE(translator) << "Debian's qttranslations5-l10n gives Qt's own Russian texts";
    QTemporaryDir const empty;
    QFileDialog dialog(nullptr, QString(), empty.path(), QStringLiteral("*.png"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // What the file system names (folders, dates) is no text of Qt's.
    QStringList const texts = visibleTexts::of(&dialog).filter(QRegularExpression(QStringLiteral("^\\D*$")));
    QCoreApplication::removeTranslator(translator.get());
    QStringList outside = QDir::currentPath().split(QLatin1Char('/'), Qt::SkipEmptyParts)
        + empty.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    outside << empty.path() << QDir::home().dirName();
    EXPECT_EQ(visibleTexts::foreign(texts, outside), QStringList()) << texts.join(QStringLiteral(" | ")).toStdString();
}

// Without Qt's translation files the program goes on with Qt's English.
TEST(QtTranslations, AMissingTranslationInstallsNothing)
{
    QTemporaryDir const empty;
    EXPECT_EQ(installQtTranslations(QLocale(QStringLiteral("ru_RU")), empty.path()), nullptr);
    EXPECT_EQ(installQtTranslations(QLocale(QStringLiteral("ru_RU")), QString()), nullptr);
}

} // namespace
