/*
 * Builds the help message box from two translatable texts, filling the version into the second,
 * and hands it back without showing it.
 */
#include "helpwindow.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace NContactList {

namespace {

char const kHelpTitle[] = QT_TRANSLATE_NOOP("QObject", "Помощь");
char const kHelpText[] = QT_TRANSLATE_NOOP("QObject",
    "ZYL %1 — клиент мгновенных сообщений: учетные записи ICQ, AIM и Mail.Ru Агента в одном списке контактов.\n\n"
    "Двойной щелчок по контакту открывает чат, правый щелчок — меню контакта.\n"
    "Кнопка «+» ищет и добавляет контакты.\n"
    "«Настройки...» — учетные записи, уведомления, звуки и история.");

} // namespace

// The caller shows the window and must not keep the plain pointer past its closing.
QMessageBox* makeHelpWindow(QWidget* a_parent, char const* a_version)
{
    // The version replaces %1 after translation, so a translated text needs that mark too.
    auto* const window = new QMessageBox(QMessageBox::Information, QCoreApplication::translate("QObject", kHelpTitle),
        QCoreApplication::translate("QObject", kHelpText).arg(QLatin1String(a_version)), QMessageBox::Close, a_parent);
    window->setTextFormat(Qt::PlainText);
    // Set before the window is shown, as a visible window does not take on a new modality.
    window->setWindowModality(Qt::NonModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace NContactList
