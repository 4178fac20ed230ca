#pragma once

#include <weftline/plugin/cobjectwrapper.h>
#include <weftline/reference/ptr.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/protocol/protocolrecords.h>

class IAccount;
class ISmartObject;
class IZylAccount;

// The status choice of a Zyl account (with one sub-menu per enabled protocol
// account) or of one protocol account. Every item carries the object it sets
// and the status; the menu applies the choice itself and deletes itself when
// closed.
class CStatusMenu : public CZylMenu, private CObjectWrapper<IZylAccount>
{
    Q_OBJECT
public:
    CStatusMenu(Ptr<IZylAccount> const& a_account, QWidget* a_parent);
    CStatusMenu(Ptr<IAccount> const& a_account, QWidget* a_parent);

    // Appends the eight statuses, marking a_status, each setting a_object.
    static void fillStatusList(CZylMenu* a_menu, ContactStatus a_status, Ptr<ISmartObject> const& a_object);

protected slots:
    void onActionTriggered(QAction* a_action);
    void updateStripeColor(QAction* a_action);

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private:
    CZylMenu* fillAccountSubMenu(Ptr<IAccount> const& a_account);
    void fillAccountsSubMenu();
    void connectActions();
    CZylMenu* ownedSubMenu();
};
