/*
 * Builds the history page by hand in a grid, without a form file. The check boxes and the login
 * are bound to settings of the Zyl server group, while the password is read from and written to
 * the secret plugin under the active Zyl account. A link at the bottom resets the settings and the
 * password together.
 */
#include "historypage.h"

#include "settingcheckbox.h"
#include "settinglineedit.h"
#include <weftline/reference/asserter.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolTip>

namespace {

using namespace NSettings::NZylServer;

// Serves as the link's target and is compared again in onLinkActivated, so both places must use
// this constant.
QString const kSetToDefault = QStringLiteral("setToDefault");
QString const kHistoryImport = QStringLiteral("historyImport");
// Columns 0 and 3 hold stretching spacers, column 1 the labels and column 2 the fields, which
// keeps the form centred.
constexpr int kLastColumn = 3;
constexpr int kColumns = kLastColumn + 1;

QSpacerItem* sideSpacer(int a_width = 100)
{
    return new QSpacerItem(a_width, 20, QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Returns the widget it was given, so creating, sizing and storing fit in one expression. The
// height is fixed so that spare room goes to the large spacer rather than to the controls.
template <class W> W* grown(W* a_widget, QSizePolicy::Policy a_horizontal = QSizePolicy::Preferred)
{
    a_widget->setSizePolicy(a_horizontal, QSizePolicy::Fixed);
    return a_widget;
}

} // namespace

CHistoryPage::CHistoryPage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : QWidget(a_parent)
    , CObjectWrapper<ISettingsPlugin>(a_settings)
    , m_password(nullptr)
    , m_historyDefaultPropertiesLabel(nullptr)
{
    auto* const grid = new QGridLayout;

    auto* const storeOnServer
        = grown(new SettingCheckBox(a_settings, serverHistory, groupName, false, this), QSizePolicy::Expanding);
    storeOnServer->setText(tr("Хранить историю на сервере ZYL"));
    grid->addWidget(storeOnServer, 0, 0, 1, kColumns);

    auto* const usePassword
        = grown(new SettingCheckBox(a_settings, useServerPassword, groupName, false, this), QSizePolicy::Expanding);
    usePassword->setText(tr("Защитить историю паролем"));
    usePassword->setEnabled(false);
    grid->addWidget(usePassword, 1, 0, 1, kColumns);

    auto* const loginLabel = grown(new QLabel(tr("Имя пользователя"), this));
    loginLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(loginLabel, 2, 1);
    auto* const login = grown(new SettingLineEdit(a_settings, serverLogin, groupName, false, this));
    // Shown only: a text set by the program is not stored.
    login->setText(tr("Введите имя..."));
    login->setEnabled(false);
    grid->addWidget(login, 2, 2);
    grid->addItem(sideSpacer(), 2, 0);
    grid->addItem(sideSpacer(), 2, kLastColumn);

    auto* const passwordLabel = grown(new QLabel(tr("Пароль"), this));
    passwordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(passwordLabel, 3, 1);
    // A plain line edit, not one bound to a setting, because the password lives in the secret
    // plugin.
    m_password = grown(new QLineEdit(this));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setEnabled(false);
    // Either the active account or the secret plugin may be absent; the field then stays empty.
    if (Ptr<IZylAccount> const account = core()->accountManager()->activeZylAccount())
        if (Ptr<ISecretPlugin> const secrets = core()->pluginManager()->secret())
            m_password->setText(secrets->getSecret(account, serverPassword));
    grid->addWidget(m_password, 3, 2);
    // Row 4 holds nothing but these spacers and so leaves a gap of 20 pixels above the button.
    for (int const row : { 3, 4 }) {
        grid->addItem(sideSpacer(), row, 0);
        grid->addItem(sideSpacer(), row, kLastColumn);
    }

    grid->addWidget(grown(new QPushButton(tr("Ok"), this)), 5, 2);
    grid->addItem(sideSpacer(200), 5, 0, 1, 2);
    grid->addItem(sideSpacer(), 5, kLastColumn);
    // This tall stretching spacer in row 10 takes the free height and pushes the link in row 11 to
    // the bottom.
    grid->addItem(new QSpacerItem(100, 1000, QSizePolicy::Expanding, QSizePolicy::Expanding), 10, 0, 1, kColumns);

    m_historyDefaultPropertiesLabel = grown(new QLabel(this), QSizePolicy::Expanding);
    m_historyDefaultPropertiesLabel->setObjectName(QStringLiteral("m_historyDefaultPropertiesLabel"));
    m_historyDefaultPropertiesLabel->setTextFormat(Qt::RichText);
    m_historyDefaultPropertiesLabel->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(kSetToDefault, tr("Вернуть настройки истории в первоначальный вид")));
    m_historyDefaultPropertiesLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_historyDefaultPropertiesLabel->setMinimumSize(100, 30);
    m_historyDefaultPropertiesLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(m_historyDefaultPropertiesLabel, 11, 0, 1, kColumns);
    ZYL_ASSERT(
        connect(m_historyDefaultPropertiesLabel, SIGNAL(linkActivated(QString)), this, SLOT(onLinkActivated(QString))));
    // textEdited fires for the user's typing only, so filling the field with the stored password
    // above or clearing it later does not write to the secret plugin.
    ZYL_ASSERT(connect(m_password, SIGNAL(textEdited(QString)), this, SLOT(onPasswordEdited(QString))));
    // The grid was created without a parent; from here on the page owns it.
    setLayout(grid);
}

void CHistoryPage::onLinkActivated(QString const& a_link)
{
    if (a_link != kSetToDefault)
        return;
    for (QString const& key : { serverHistory, useServerPassword, serverLogin })
        wrappedObject()->setSettingToDefault(key, groupName);
    m_password->clear();
    // Clearing the field emits no textEdited, so the empty password has to be stored explicitly.
    setHistoryPassword(QString());
    QToolTip::showText(m_historyDefaultPropertiesLabel->mapToGlobal(QPoint(0, 0)), tr("Настройки восстановлены"),
        m_historyDefaultPropertiesLabel);
}

void CHistoryPage::onPasswordEdited(QString const& a_password)
{
    setHistoryPassword(a_password);
}

void CHistoryPage::setHistoryPassword(QString const& a_password)
{
    // The account is looked up at every call, so the password goes to whichever account is active
    // now; without an account or a secret plugin nothing is stored.
    Ptr<IZylAccount> const account = core()->accountManager()->activeZylAccount();
    Ptr<ISecretPlugin> const secrets = core()->pluginManager()->secret();
    if (account && secrets)
        secrets->setSecret(account, serverPassword, a_password);
}
