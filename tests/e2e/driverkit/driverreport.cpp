/*
 * Appends lines to a text report and turns windows into image files in the same folder; free
 * functions beside it type into widgets and find windows by their labels. Pictures pass through
 * m_pictures: heldScreenshot only adds to it, while screenshot adds its own and then writes out
 * and empties the whole list. A held picture therefore reaches the disk only if a screenshot call
 * follows on the same object.
 */
#include "driverreport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

CDriverReport::CDriverReport(QString a_folder, QString const& a_fileName)
    : m_folder(std::move(a_folder))
    , m_path(QDir(m_folder).filePath(a_fileName))
{
}

void CDriverReport::note(QString const& a_line) const
{
    QFile report(m_path);
    if (!report.open(QIODevice::Append | QIODevice::Text))
        return;
    // Declared after the file, so it is destroyed first and flushes the line while the file is
    // still open.
    QTextStream out(&report);
    out.setCodec("UTF-8");
    out << a_line << '\n';
}

void CDriverReport::screenshot(QString const& a_name, QWidget* a_window) const
{
    heldScreenshot(a_name, a_window);
    savePictures();
}

void CDriverReport::heldScreenshot(QString const& a_name, QWidget* a_window) const
{
    // A translucent pop-up has no picture on the screen: it paints its own.
    QPixmap picture = a_window->screen()->grabWindow(a_window->winId());
    if (picture.isNull())
        picture = a_window->grab();
    m_pictures.push_back({ a_name, picture.toImage() });
}

void CDriverReport::savePictures() const
{
    // The image format comes from the name's suffix, and the outcome goes to the report: "picture
    // e2e-chat.png", with " failed" added when the save fails.
    for (auto const& [name, picture] : m_pictures)
        note(QStringLiteral("picture ") + name
            + (picture.save(QDir(m_folder).filePath(name)) ? QString() : QStringLiteral(" failed")));
    m_pictures.clear();
}

bool exposed(QWidget* a_widget)
{
    return a_widget && a_widget->isVisible() && a_widget->windowHandle() && a_widget->windowHandle()->isExposed();
}

void typeText(QWidget* a_widget, QString const& a_text)
{
    // QTest's own typing knows ASCII keys only: the other characters come
    // as text without a key.
    for (QChar const character : a_text) {
        // "a" (0x61) goes as a key click, "П" (0x41F) as bare text.
        if (character.unicode() < 0x80)
            QTest::keyClick(a_widget, char(character.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, a_widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

void typeInto(QWidget* a_widget, QString const& a_text)
{
    a_widget->setFocus(Qt::MouseFocusReason);
    typeText(a_widget, a_text);
}

bool showsText(QWidget* a_widget, QString const& a_start)
{
    // Searches at any depth and counts hidden labels too; an empty start matches the first label.
    for (QLabel* const text : a_widget->findChildren<QLabel*>())
        if (text->text().startsWith(a_start))
            return true;
    return false;
}

QWidget* windowShowing(QString const& a_start)
{
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (exposed(widget) && showsText(widget, a_start))
            return widget;
    return nullptr;
}
