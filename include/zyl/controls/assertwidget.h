#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTextEdit;

// The critical-error dialog: Ok lets the program go on, Cancel ends it.
class CAssertWidget : public QDialog
{
    Q_OBJECT
public:
    explicit CAssertWidget(QWidget* a_parent = nullptr, Qt::WindowFlags a_flags = Qt::WindowFlags());

    void setErrorText(QString const& a_text);
    QString errorText() const;

    // The developers' address shown in the heading.
    static void setSupportAddress(QString const& a_address);

private:
    QLabel* m_heading;
    QTextEdit* m_errorText;
    QLabel* m_closing;
    QDialogButtonBox* m_buttonBox;
};
