#pragma once

#include <weftline/plugin/cplugin.h>
#include <zyl/gui/imessagewindowplugin.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>

#include <QDateTime>
#include <QHash>
#include <QPointer>

class CMessageWidget;
class CZylTab;
class HistoryWidget;
class QStackedWidget;
class QWidget;

// The one message window of the program: a tab bar over a stack of chat
// pages, one per Zyl contact. Every message the GUI core hands it goes to
// its contact's page, made when needed without showing the window.
class CMessageWindowPlugin : public CPlugin, public virtual IMessageWindowPlugin
{
    Q_OBJECT
public:
    explicit CMessageWindowPlugin(Ptr<IPluginManager> const& a_manager);
    ~CMessageWindowPlugin() override;

    using CPlugin::init;
    bool init() override;
    void start() override;
    bool finish() override;

    Ptr<IGuiCore> guiCore() const override;
    void openHistoryWidget(Ptr<IZylContact> const& a_contact) override;
    void addMessage(Ptr<IMessage> a_message) override;
    bool isActiveWindow() override;
    Ptr<IZylContact> currentZylContact() override;
    void alert() override;
    void openMessageWindow(Ptr<IZylContact> const& a_contact) override;

    // The contact's page, made on first use; null for a null contact.
    CMessageWidget* widgetFor(Ptr<IZylContact> const& a_contact);
    static Ptr<IZylContact> getZylContactByMessage(Ptr<IMessage> const& a_message);

    QWidget* window() const { return m_window; }
    CZylTab* tabBar() const { return m_tab; }
    QStackedWidget* stack() const { return m_stack; }
    // The open history viewer of the contact, or null.
    HistoryWidget* historyOf(Ptr<IZylContact> const& a_contact) const;

public slots:
    void setupInterconnections() override;
    void onSettingsChanged(QString a_settingName, QString a_settingGroup);
    void onLoggedIn();
    void closeAll();
    void onMessageDelivered(MessagePtr a_message, QDateTime a_dateTime, QString a_text);
    void onMessageDeliveredDelayed(MessagePtr a_message, QString a_text);
    void onMessageExchangeFailed(MessagePtr a_message, QString a_text);

protected slots:
    void openHistory(ZylContactPtr a_zylContact);
    void sendMessageWidget(QString a_taggedText, ZylContactPtr a_zylContact, ContactPtr a_contact);
    void onZylAccountChildrenChanged();
    void nextTab();
    void prevTab();
    void closeTab();
    void closeTab(ZylContactPtr a_zylContact);
    void closeAllOfflineTabs();
    void closeAllTabsButNotCurrent();
    void currentTabChanged(ZylContactPtr a_zylContact);
    void historyDestroyed(ZylContactPtr a_zylContact);
    void currentAccountChanged(ZylAccountPtr a_account);

private:
    bool sendThrough(Ptr<IContact> const& a_contact, QString const& a_taggedText);
    void showPage(CMessageWidget* a_page);
    void activate(QWidget* a_window);
    void selectPage(int a_step);
    void disconnectContact(Ptr<IZylContact> const& a_contact);
    void deliveryReport(MessagePtr const& a_message, void (CMessageWidget::*a_report)(MessagePtr));

    QWidget* m_window = nullptr;
    QStackedWidget* m_stack = nullptr;
    CZylTab* m_tab = nullptr;
    Ptr<IZylContact> m_current;
    QHash<Ptr<IZylContact>, CMessageWidget*> m_widgets;
    QHash<Ptr<IZylContact>, QPointer<HistoryWidget>> m_histories;
};
