/*
 * Asks the user in a modal box what to do about a failed assertion and returns the choice as a
 * number: 2 for abort, 1 for retry, 0 for anything else.
 */
#include <weftline/reference/asserter.h>

#include <QMessageBox>
#include <QPushButton>
#include <QString>

int _asserter_selector(char const* a_expression, char const* a_file, int a_line)
{
    QString const text = QString::fromLatin1("Assert in %1 at line %2:\n%3\nPress 'retry' for debug.")
                             .arg(QString::fromLocal8Bit(a_file))
                             .arg(a_line)
                             .arg(QString::fromLocal8Bit(a_expression));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Assert"), text, QMessageBox::NoButton);
    QPushButton* abortButton = box.addButton(QStringLiteral("Abort"), QMessageBox::RejectRole);
    QPushButton* retryButton = box.addButton(QStringLiteral("Retry"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Ignore"), QMessageBox::DestructiveRole);
    // Enter chooses Abort.
    box.setDefaultButton(abortButton);
    // With no escape button named, Qt looks for one itself and finds Abort, the one button with
    // the reject role.
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    if (box.clickedButton() == abortButton)
        return 2;
    if (box.clickedButton() == retryButton)
        return 1;
    return 0;
}
