/*
 * Builds the status menus and carries out the choice made in them. fillStatusList puts an (object,
 * status) pair into the data of its entries; hovering and triggering read that pair back through
 * recordOf, so one pair of slots serves the main list and the account sub-menus alike. The
 * record's object decides the action: a Zyl account is also connected or disconnected, a protocol
 * account just gets its status. Sub-menus are filled before the stripe width is set and take it
 * over when shown.
 */
#include "statusmenu.h"

#include <weftline/defer/defer_callbacks.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/protocol/iprotocol.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QVariantList>

namespace {

// The order in which the menu offers the statuses.
constexpr int kStatusOrder[]
    = { ContactStatus::Offline, ContactStatus::Online, ContactStatus::FreeForChat, ContactStatus::Away,
          ContactStatus::Occupied, ContactStatus::NotAvailable, ContactStatus::DoNotDisturb, ContactStatus::Invisible };

constexpr int kStripeWidth = 5;
QColor const kNoRecordStripe(99, 99, 99);

// The status the menu marks: below 2 and above 8 count as offline.
int markedStatus(ContactStatus a_status)
{
    // The test relies on Invisible being the lowest and FreeForChat the highest of the statuses
    // that count as online; a status added outside that span would be marked as Offline.
    int const value = a_status.value();
    return value >= ContactStatus::Invisible && value <= ContactStatus::FreeForChat ? value
                                                                                    : int(ContactStatus::Offline);
}

// An item's (object, status) record, or a null object.
QPair<SmartObjectPtr, int> recordOf(QAction const* a_action)
{
    // An entry without data, such as the one that opens a sub-menu, gives an empty list here and
    // so a null object, which callers take as "nothing to set".
    QVariantList const record = a_action ? a_action->data().toList() : QVariantList();
    if (record.size() != 2 || !record.at(0).canConvert<SmartObjectPtr>())
        return { SmartObjectPtr(), 0 };
    return { record.at(0).value<SmartObjectPtr>(), record.at(1).toInt() };
}

QIcon protocolIcon(Ptr<IAccount> const& a_account)
{
    // A missing protocol or a protocol without an icon yields an empty QIcon, never a null
    // dereference.
    IProtocol* const protocol = a_account->protocol();
    QIcon const* const icon = protocol ? protocol->icon() : nullptr;
    return icon ? *icon : QIcon();
}

void postErrors(Ptr<defer::defer_base> const& a_result)
{
    // A null result gets no errback, so callers may pass on whatever connect() or disconnect()
    // returned.
    if (a_result)
        a_result->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
}

} // namespace

CStatusMenu::CStatusMenu(Ptr<IZylAccount> const& a_account, QWidget* a_parent)
    : CZylMenu(a_parent, true)
    , CObjectWrapper<IZylAccount>(a_account)
{
    setTitle(QCoreApplication::translate("QObject", "Статус"));
    fillStatusList(this, a_account->status(), a_account);
    fillAccountsSubMenu();
    connectActions();
}

// The wrapped object is the owning Zyl account, but the records carry a_account itself, so a
// choice here changes that protocol account alone.
CStatusMenu::CStatusMenu(Ptr<IAccount> const& a_account, QWidget* a_parent)
    : CZylMenu(a_parent, true)
    , CObjectWrapper<IZylAccount>(a_account->zylAccount())
{
    fillStatusList(this, a_account->status(), a_account);
    connectActions();
}

void CStatusMenu::connectActions()
{
    qRegisterMetaType<SmartObjectPtr>("SmartObjectPtr");
    // Qt also emits triggered on the top menu for entries of its sub-menus, so they need no
    // connection of their own.
    ZYL_ASSERT(connect(this, &QMenu::triggered, this, &CStatusMenu::onActionTriggered));
    ZYL_ASSERT(connect(this, &QMenu::hovered, this, &CStatusMenu::updateStripeColor));
    setStripeWidth(kStripeWidth);
}

void CStatusMenu::fillStatusList(CZylMenu* a_menu, ContactStatus a_status, Ptr<ISmartObject> const& a_object)
{
    int const marked = markedStatus(a_status);
    for (int const status : kStatusOrder) {
        QAction* const action = a_menu->addAction(ContactStatus(status).toString());
        // The order matters: recordOf expects exactly two elements, the object first and the
        // status second.
        action->setData(QVariantList { QVariant::fromValue(a_object), status });
        if (status != marked)
            continue;
        QFont font = action->font();
        font.setWeight(QFont::Bold);
        font.setUnderline(true);
        action->setFont(font);
    }
}

CZylMenu* CStatusMenu::fillAccountSubMenu(Ptr<IAccount> const& a_account)
{
    CZylMenu* const menu = ownedSubMenu();
    menu->setTitle(a_account->uin());
    if (a_account->protocol())
        menu->setIcon(protocolIcon(a_account));
    // The stripe width can't be copied here: the constructor calls this before connectActions sets
    // it. The filter copies it on the Show event instead.
    menu->installEventFilter(this);
    fillStatusList(menu, a_account->status(), a_account);
    return menu;
}

void CStatusMenu::fillAccountsSubMenu()
{
    CZylMenu* const accounts = ownedSubMenu();
    accounts->setTitle(QCoreApplication::translate("QObject", "Учетные записи"));
    // The entries here open sub-menus and carry no status, so there is no colour for a stripe to
    // show.
    accounts->setStripeWidth(0);
    Ptr<IIterator<IAccount>> const iterator = wrappedObject()->accountsIterator();
    for (iterator->reset(); iterator->isValid(); iterator->next()) {
        Ptr<IAccount> const account = iterator->value();
        if (account && account->isEnabled())
            accounts->addMenu(fillAccountSubMenu(account));
    }
    addMenu(accounts);
}

CZylMenu* CStatusMenu::ownedSubMenu()
{
    // Parentless, so that it pops up as a window of its own; a sub-menu the
    // user never opened (and so never closed) goes with this menu.
    CZylMenu* const menu = new CZylMenu(nullptr, true);
    // If the sub-menu is deleted first, Qt drops this connection, so it isn't deleted twice.
    ZYL_ASSERT(connect(this, &QObject::destroyed, menu, &QObject::deleteLater));
    return menu;
}

void CStatusMenu::onActionTriggered(QAction* a_action)
{
    QPair<SmartObjectPtr, int> const record = recordOf(a_action);
    if (!record.first)
        return;
    ContactStatus const status(record.second);
    if (Ptr<IZylAccount> const zylAccount = dyn_cast<IZylAccount>(record.first)) {
        zylAccount->setStatus(status);
        // Offline and any lower value disconnect, everything else connects: choosing Away sets
        // Away and then calls connect(). The status is set before either call.
        postErrors(status.value() <= ContactStatus::Offline ? zylAccount->disconnect() : zylAccount->connect());
    } else if (Ptr<IAccount> const account = dyn_cast<IAccount>(record.first)) {
        account->setStatus(status);
    }
}

void CStatusMenu::updateStripeColor(QAction* a_action)
{
    QPair<SmartObjectPtr, int> const record = recordOf(a_action);
    if (!record.first) {
        setStripeColor(kNoRecordStripe);
        return;
    }
    // addAction(text) makes the menu the action's parent, so the colour goes to the menu that
    // holds the hovered entry, which may be a sub-menu.
    CZylMenu* const holder = qobject_cast<CZylMenu*>(a_action->parent());
    if (holder && guiCore())
        holder->setStripeColor(guiCore()->colorByStatus(ContactStatus(record.second)));
}

bool CStatusMenu::eventFilter(QObject* a_watched, QEvent* a_event)
{
    // The event is passed on to the base class afterwards, so the sub-menu still handles its own
    // Show.
    if (a_event->type() == QEvent::Show) {
        if (CZylMenu* const menu = qobject_cast<CZylMenu*>(a_watched))
            menu->setStripeWidth(stripeWidth());
    }
    return CZylMenu::eventFilter(a_watched, a_event);
}
