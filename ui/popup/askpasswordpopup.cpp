#include <zyl/popup/askpasswordpopup.h>

#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace NSettings::NStartUp;

// The settings as the account reaches them: its Zyl account, that
// account's core, the core's application.
Ptr<ISettingsPlugin> settingsOf(Ptr<IAccount> const& a_account)
{
    Ptr<IZylAccount> const zylAccount = a_account ? a_account->zylAccount() : nullptr;
    Ptr<IZylCore> const core = zylAccount ? zylAccount->core() : nullptr;
    Ptr<IZylApplication> const application = core ? core->application() : nullptr;
    return application ? application->settings() : nullptr;
}

} // namespace

CAskPasswordPopup::CAskPasswordPopup(Ptr<IGuiCore> const& a_guiCore, Ptr<IAccount> const& a_account)
    : CPopupWindow(a_guiCore, RightBottom, tr("Авторизация"))
    , m_password(new QLineEdit(this))
    , m_account(a_account)
    , m_remember(new QCheckBox(tr("Запомнить пароль"), this))
    , m_result(_new_ptr(new defer::defer_base))
{
    setAttribute(Qt::WA_DeleteOnClose);
    QString const uin = m_account ? m_account->uin() : QString();
    // An account without a password sent none: it is asked for, and no
    // refusal is told. A refused one may be right (a server whose database
    // is away refuses every login), so the text says no more than that.
    bool const refused = m_account && !m_account->password().isEmpty();
    QString const text = refused
        ? tr("Сервер не принял пароль учетной записи <b>%1</b>. Проверьте пароль и введите его ещё раз")
        : tr("Для подключения учетной записи <b>%1</b> требуется ввести пароль");
    auto* const label = new QLabel(text.arg(uin.toHtmlEscaped()), this);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    gridLayout()->addWidget(label, 1, 0, 1, 3);
    m_password->setEchoMode(QLineEdit::Password);
    gridLayout()->addWidget(m_password, 2, 0, 1, 3);
    auto* const buttons = new QHBoxLayout();
    m_connect = new QPushButton(tr("Подключиться"), this);
    auto* const disableButton = new QPushButton(tr("Отключить"), this);
    buttons->addWidget(m_connect);
    buttons->addWidget(disableButton);
    gridLayout()->addLayout(buttons, 4, 1, Qt::AlignCenter);
    ZYL_ASSERT(connect(m_connect, SIGNAL(clicked()), this, SLOT(onAccepted())));
    ZYL_ASSERT(connect(m_connect, SIGNAL(clicked()), this, SLOT(close())));
    ZYL_ASSERT(connect(disableButton, SIGNAL(clicked()), this, SLOT(onRejected())));
    ZYL_ASSERT(connect(disableButton, SIGNAL(clicked()), this, SLOT(close())));
    Ptr<ISettingsPlugin> const settings = settingsOf(m_account);
    m_remember->setChecked(settings && settings->sharedSetting(doSavePassword, groupName).toBool());
    m_remember->setToolTip(tr("Запомнить пароли всех учетных записей"));
    gridLayout()->addWidget(m_remember, 5, 0, 1, 2);
    // An account switched off meanwhile wants no password: the pop-up goes
    // as "Отключить" would, and a later click cannot seem to sign it on.
    if (QObject* const watched = m_account ? m_account->getQObject() : nullptr)
        ZYL_ASSERT(connect(watched, SIGNAL(updateProperties()), this, SLOT(onAccountChanged())));
    present();
}

CAskPasswordPopup::~CAskPasswordPopup()
{
    failOpenResult();
}

QString CAskPasswordPopup::id() const
{
    QString const ask = QStringLiteral("askPassword");
    return m_account ? ask + m_account->uin() : ask;
}

void CAskPasswordPopup::keyPressEvent(QKeyEvent* a_event)
{
    if (a_event->key() != Qt::Key_Return && a_event->key() != Qt::Key_Enter) {
        CPopupWindow::keyPressEvent(a_event);
        return;
    }
    auto* const focused = qobject_cast<QPushButton*>(focusWidget());
    (focused ? focused : m_connect)->click();
}

void CAskPasswordPopup::onAccepted()
{
    Ptr<ISettingsPlugin> const settings = application() ? application()->settings() : nullptr;
    if (settings)
        settings->setSharedSetting(doSavePassword, m_remember->isChecked(), groupName);
    if (!m_result->m_success && !m_result->m_error)
        m_result->done(m_password->text());
}

void CAskPasswordPopup::onRejected()
{
    failOpenResult();
}

void CAskPasswordPopup::onAccountChanged()
{
    // An answer given already switches the account itself, maybe from this
    // pop-up's own closing.
    if (m_result->m_success || m_result->m_error || m_account->isEnabled())
        return;
    failOpenResult();
    close();
}

void CAskPasswordPopup::failOpenResult()
{
    if (!m_result->m_success && !m_result->m_error)
        m_result->error();
}
