#pragma once

#include "ui_addcontactwidget.h"
#include <weftline/reference/ptr.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/isearchresults.h>

#include <QWidget>

class IZylAccount;
class IZylCore;

// The first window of adding a contact: one uin or address and a group.
// It asks the plug-in to search for exactly that uin and acts on the
// answer; a second button asks for the search window.
class CAddContactWidget : public QWidget, public Ui::AddContactWidget
{
    Q_OBJECT
public:
    // Throws a check exception when no Zyl account is active.
    CAddContactWidget(QWidget* a_parent, Ptr<IZylCore> const& a_core);
    ~CAddContactWidget() override;

signals:
    void startSearch(QString uin);
    // Empty results ask for an empty search window.
    void showParamSearch(Ptr<ISearchResults> a_searchResult);
    void closed();
    void addSearched(ContactPtr a_contact, QString a_groupName);

public slots:
    void searchEnd(Ptr<ISearchResults> a_searchResult);
    void searchError();

private slots:
    void uinChanged(QString const& uin);
    void addContactClicked();
    void searchClicked();
    // Under the line, until the next search.
    void showMessage(QString const& text);

protected:
    void closeEvent(QCloseEvent* a_event) override;

private:
    Ptr<IZylAccount> m_zylAccount;
    Ptr<IZylCore> m_ZylCore;
};
