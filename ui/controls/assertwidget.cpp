/*
 * Shows an error text in a dialog and lets the user choose between going on and ending the
 * program. It only reports the choice as accepted or rejected; acting on it is left to whoever
 * runs the dialog.
 */
#include <zyl/controls/assertwidget.h>

#include <weftline/reference/asserter.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>

namespace {

// A static inside a function is built at its first use, so calls made during static initialisation
// find it ready. The reference lets the setter replace it.
QString& supportAddress()
{
    static QString address = QStringLiteral("support@zyl.weftline.ru");
    return address;
}

constexpr int kMaximumHeight = 200;

} // namespace

CAssertWidget::CAssertWidget(QWidget* a_parent, Qt::WindowFlags a_flags)
    : QDialog(a_parent, a_flags)
    , m_heading(new QLabel(this))
    , m_errorText(new QTextEdit(this))
    , m_closing(new QLabel(this))
    , m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    auto* layout = new QGridLayout(this);
    // The address is copied into the heading here, so setSupportAddress() affects only dialogs
    // built after it.
    m_heading->setText(tr("Критическая ошибка в приложении. Следующая информация может быть полезна разрабочикам (")
        + supportAddress() + QStringLiteral("): "));
    m_errorText->setReadOnly(true);
    m_closing->setText(tr("Чтобы продолжить работу, нажмите Ok, или cancel чтобы завершить приложение"));
    layout->addWidget(m_heading, 0, 0);
    layout->addWidget(m_errorText, 1, 0);
    layout->addWidget(m_closing, 2, 0);
    layout->addWidget(m_buttonBox, 3, 0);
    ZYL_ASSERT(connect(m_buttonBox, SIGNAL(accepted()), this, SLOT(accept())));
    ZYL_ASSERT(connect(m_buttonBox, SIGNAL(rejected()), this, SLOT(reject())));
    setMaximumHeight(kMaximumHeight);
}

void CAssertWidget::setErrorText(QString const& a_text)
{
    // Set as plain text, so markup in the message shows literally.
    m_errorText->setPlainText(a_text);
}

QString CAssertWidget::errorText() const
{
    return m_errorText->toPlainText();
}

void CAssertWidget::setSupportAddress(QString const& a_address)
{
    supportAddress() = a_address;
}
