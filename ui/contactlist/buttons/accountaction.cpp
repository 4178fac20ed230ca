/*
 * Keeps one tool bar action in step with its account: updateIcon runs once at construction and
 * again on each updateProperties signal.
 */
#include "accountaction.h"

#include "menus/statusmenu.h"

#include <weftline/reference/asserter.h>
#include <zyl/controls/plaintooltip.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/protocol/iprotocol.h>

#include <QCursor>

CAccountAction::CAccountAction(Ptr<IAccount> account, QObject* parent)
    : QAction(parent)
    , m_account(std::move(account))
{
    ZYL_ASSERT(connect(m_account->getQObject(), SIGNAL(updateProperties()), this, SLOT(updateIcon())));
    ZYL_ASSERT(connect(this, SIGNAL(triggered()), this, SLOT(onTriggered())));
    updateIcon();
    setToolTip(zylPlainToolTip(m_account->uin()));
}

void CAccountAction::onTriggered()
{
    CStatusMenu* const menu = new CStatusMenu(m_account, nullptr);
    menu->popup(QCursor::pos());
}

void CAccountAction::updateIcon()
{
    IProtocol* const protocol = m_account->protocol();
    QIcon const* const icon = protocol ? protocol->icon() : nullptr;
    // Without a protocol or an icon the action keeps the picture it had, while its visibility is
    // still brought up to date.
    if (icon) {
        // Only the picture is drawn in the disabled mode; the action stays enabled, so an offline
        // account can be clicked.
        bool const offline = !m_account->status().isConnected();
        setIcon(icon->pixmap(QSize(16, 16), offline ? QIcon::Disabled : QIcon::Normal, QIcon::Off));
    }
    setVisible(m_account->isEnabled());
}
