/*
 * Checks that the assert dialog returns Accepted for Ok and Rejected for Cancel, and that it keeps
 * its error text and a limited height.
 */
#include <zyl/controls/assertwidget.h>

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

namespace {

int answerWith(QDialogButtonBox::StandardButton a_button)
{
    CAssertWidget dialog;
    dialog.setErrorText(QStringLiteral("assert \"x\" at f@1"));
    // exec() blocks, so the click is queued beforehand and runs once the dialog's own event loop
    // has started.
    QTimer::singleShot(
        0, &dialog, [&dialog, a_button] { dialog.findChild<QDialogButtonBox*>()->button(a_button)->click(); });
    return dialog.exec();
}

} // namespace

TEST(AssertWidget, okGoesOnAndCancelEnds)
{
    EXPECT_EQ(answerWith(QDialogButtonBox::Ok), QDialog::Accepted);
    EXPECT_EQ(answerWith(QDialogButtonBox::Cancel), QDialog::Rejected);
}

TEST(AssertWidget, showsTheErrorTextReadOnlyInAShortDialog)
{
    CAssertWidget dialog;
    dialog.setErrorText(QStringLiteral("Произошло исключение"));
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Произошло исключение"));
    EXPECT_LE(dialog.maximumHeight(), 200);
}
