#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>

#include <QList>
#include <QSet>
#include <QWidget>

// The tab bar of the message window: one tab per chat page, the current
// one, and which tabs have new messages.
class CZylTab : public QWidget
{
    Q_OBJECT
public:
    CZylTab(Ptr<IZylCore> const& a_core, QWidget* a_parent);

    // The caller makes sure that the contact has no tab yet.
    void append(Ptr<IZylContact> const& a_contact);
    void remove(Ptr<IZylContact> const& a_contact);
    Ptr<IZylContact> currentId() const;
    bool isEmpty() const;
    int getTabNumberByZylContact(Ptr<IZylContact> const& a_contact) const;
    void setCurrentTabById(int a_index);
    // True while the contact's tab shows that new messages came.
    bool hasNewMessage(Ptr<IZylContact> const& a_contact) const;

signals:
    void historyClicked(ZylContactPtr a_contact);
    void closeTab(ZylContactPtr a_contact);
    void currentChanged(ZylContactPtr a_contact);
    void nextTab();
    void prevTab();
    void closeCurrentTab();

public slots:
    void setNewMessage(Ptr<IZylContact> a_contact);
    void setCurrent(Ptr<IZylContact> a_contact);

private:
    Ptr<IZylCore> m_core;
    QList<Ptr<IZylContact>> m_tabs;
    QSet<Ptr<IZylContact>> m_newMessages;
    int m_current = -1;
};
