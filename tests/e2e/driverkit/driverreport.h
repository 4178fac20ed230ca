#pragma once

#include <QImage>
#include <QString>
#include <QVector>

#include <utility>

class QWidget;

// The report a driver plug-in writes for its test, one line per event, and
// the screenshots it saves beside it.
class CDriverReport
{
public:
    CDriverReport(QString a_folder, QString const& a_fileName);

    void note(QString const& a_line) const;
    // What the X server shows of the window, or what the window paints of
    // itself when the screen holds no picture of it.
    void screenshot(QString const& a_name, QWidget* a_window) const;
    // The screenshot taken now and saved with the next one: Qt's image
    // writer loads every image-format plug-in, which a check of the
    // libraries mapped before then must not find.
    void heldScreenshot(QString const& a_name, QWidget* a_window) const;

private:
    void savePictures() const;

    QString m_folder;
    QString m_path;
    mutable QVector<std::pair<QString, QImage>> m_pictures;
};

// Shown and mapped on the X server.
bool exposed(QWidget* a_widget);
// Key by key, as a keyboard types it.
void typeText(QWidget* a_widget, QString const& a_text);
// Focuses the widget as a click would, and types the text.
void typeInto(QWidget* a_widget, QString const& a_text);
// Whether one of the widget's labels starts with the text.
bool showsText(QWidget* a_widget, QString const& a_start);
// The exposed top-level window one of whose labels starts with the text.
QWidget* windowShowing(QString const& a_start);
