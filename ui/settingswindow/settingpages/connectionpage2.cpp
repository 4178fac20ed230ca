/*
 * Ties the proxy fields to the connection settings and keeps them enabled or disabled to match two
 * check boxes, one for the proxy and one for its authentication. The constructor binds the fields
 * first and then calls both handlers by hand to set the first state.
 */
#include "connectionpage2.h"

#include <weftline/reference/asserter.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

namespace {

constexpr int kHighestPort = 65535;

} // namespace

CConnectionPage2::CConnectionPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : TSettingsPage(a_settings, a_parent, tr("Соединение"))
{
    using namespace NSettings::NConnection;
    bool const shared = true;
    bool const emptyRefused = false;
    m_page.m_useProxy->init(a_settings, isProxyEnabled, groupName, false, shared);
    ZYL_ASSERT(connect(m_page.m_useProxy, SIGNAL(stateChanged(int)), this, SLOT(onUseProxyStateChanged(int))));
    m_page.m_type->init(a_settings, proxyType, groupName, { tr("HTTP(S)"), tr("SOCKS5") }, shared);
    m_page.m_host->init(a_settings, proxyHost, groupName, emptyRefused, shared);
    m_page.m_port->init(a_settings, proxyPort, groupName, 0, kHighestPort, shared);
    m_page.m_auth->init(a_settings, isProxyAuthenticationEnabled, groupName, false, shared);
    ZYL_ASSERT(connect(m_page.m_auth, SIGNAL(stateChanged(int)), this, SLOT(onAuthorizationStateChanged(int))));
    m_page.m_userName->init(a_settings, proxyLogin, groupName, emptyRefused, shared);
    m_page.m_passw->init(a_settings, proxyPassword, groupName, emptyRefused, shared);

    // The order matters: the authentication handler ignores the proxy box, so the proxy handler
    // must have the last word. With the proxy off and authentication checked, the first call
    // enables login and password and the second disables them again.
    onAuthorizationStateChanged(m_page.m_auth->checkState());
    onUseProxyStateChanged(m_page.m_useProxy->checkState());
}

void CConnectionPage2::onUseProxyStateChanged(int a_state)
{
    bool const on = a_state == Qt::Checked;
    // The fields have different classes; the casts give the braced list the single element type it
    // needs.
    for (QWidget* const field : { static_cast<QWidget*>(m_page.m_type), static_cast<QWidget*>(m_page.m_host),
             static_cast<QWidget*>(m_page.m_port), static_cast<QWidget*>(m_page.m_auth) })
        field->setEnabled(on);
    bool const credentials = on && m_page.m_auth->isChecked();
    m_page.m_userName->setEnabled(credentials);
    m_page.m_passw->setEnabled(credentials);
}

void CConnectionPage2::onAuthorizationStateChanged(int a_state)
{
    // The proxy box need not be asked here, since the user can click this box only while the proxy
    // is on.
    bool const on = a_state == Qt::Checked;
    m_page.m_userName->setEnabled(on);
    m_page.m_passw->setEnabled(on);
}
