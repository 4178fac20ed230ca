#pragma once

#include "ui_paramsearchcontactwidget.h"
#include <weftline/reference/ptr.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/isearchresults.h>

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QVariant>
#include <QWidget>

class CSearchResultModel;
class IZylCore;

// The search window: finds contacts by e-mail, nickname or family name
// through the plug-in, lists them and hands the chosen one on for adding.
// It stays open after an add, so that more can be added from one list.
class CParamSearchContactWidget : public QWidget, private Ui::ParamSearchContactWidget
{
    Q_OBJECT
public:
    CParamSearchContactWidget(QWidget* a_parent, Ptr<IZylCore> const& a_core);
    ~CParamSearchContactWidget() override;

    // The group the contacts go to, chosen in the add window before.
    void chooseGroup(QString const& a_group);
    // Whether the whole text is an address the search may be given.
    bool CheckEmail(QString const& a_text) const;

signals:
    void closed();
    void addSearched(ContactPtr a_contact, QString a_groupName);
    void startSearch(QHash<QString, QVariant> a_params);

public slots:
    void onSearchEnd(Ptr<ISearchResults> a_result);

protected slots:
    void searchError();
    void onReturnPressed();

private slots:
    void textChanged(QString const& a_text);
    void onGroupBoxClick(bool a_value);
    void onContactsTableclicked(QModelIndex const& a_index);
    void onContactsTableViewDoubleClicked(QModelIndex const& a_index);
    void startSearch();
    void addContact();

protected:
    void closeEvent(QCloseEvent* a_event) override;

private:
    void setUpTable();

    QList<Ptr<IContact>> m_contacts;
    CSearchResultModel* m_model = nullptr;
    Ptr<IZylCore> m_ZylCore;
};
