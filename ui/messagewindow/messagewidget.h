/*
 * Declares the widget for one conversation, which shows and edits text but does not send or close
 * anything itself. Requests leave it as signals, and the owner answers through addMessage,
 * setFocusEdit and clearInput. The child widgets are plain pointers owned by the Qt parent tree,
 * while the contact, the plug-in and the history query are held through Ptr.
 */
#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/plugins/ihistoryquery.h>

#include <QHash>
#include <QKeySequence>
#include <QVariant>
#include <QWidget>

class CMessageWebView;
class CSendButton;
class CSmileButton;
class CTextEdit;
class CZylMenu;
class ISettingsPlugin;
class QAction;
class QKeyEvent;
class QSplitter;
class QToolButton;

// One chat page: the conversation view over the input editor, the smile,
// close and send buttons, the user's keys, and the contact's most recent
// conversation from the history.
class CMessageWidget : public QWidget, public CopyLogger
{
    Q_OBJECT
    Q_INTERFACES(CopyLogger)
public:
    CMessageWidget(Ptr<IGuiPlugin> const& a_plugin, Ptr<IZylContact> const& a_contact, QWidget* a_parent);
    ~CMessageWidget() override;

    void clearInput();
    void messageDelivered(MessagePtr a_message);
    void messageDeliveredDelayed(MessagePtr a_message);
    void messageExchangeFailed(MessagePtr a_message);
    void loadKeySequences();
    // Public and separate from the event handlers, since both the editor's event filter and the
    // page's keyPressEvent go through it. True means the key was acted on.
    bool checkForKnownKeySequence(QKeyEvent* a_event);

    Ptr<IZylContact> contact() const { return m_contact; }
    // This and the accessors below lend out children of the page: the pointers are valid only
    // while the page lives.
    CMessageWebView* view() const { return m_webView; }
    CTextEdit* editor() const { return m_inputWidget; }
    CSendButton* sendButton() const { return m_sendButton; }
    CSmileButton* smileButton() const { return m_smileButton; }
    QToolButton* closeButton() const { return m_closeButton; }
    CZylMenu* sendViaMenu() const { return m_menuSendVia; }

signals:
    // a_contact names the one contact to send through; empty leaves the choice to the receiver.
    void sendMessage(QString a_taggedText, ZylContactPtr a_zylContact, ContactPtr a_contact);
    void nextTab();
    void prevTab();
    void closeTab();
    void closeAllOfflineTabs();
    void closeAllTabsButNotCurrent();

public slots:
    void addMessage(MessagePtr a_message);
    void setFocusEdit();

protected:
    bool eventFilter(QObject* a_object, QEvent* a_event) override;
    void keyPressEvent(QKeyEvent* a_event) override;
    void focusInEvent(QFocusEvent* a_event) override;

protected slots:
    void sendButtonClicked();
    void smileButtonClicked(QString a_smile);
    void textExists(bool a_ok);
    void onFilesDroped(QStringList a_list);
    void sendMyMessage(QString a_taggedText);
    void sendViaClicked(bool a_value);
    void childFocused();
    void fillActionHash();
    void onSettingChanged(QString a_settingName, QString a_settingGroup, QVariant a_settingValue);

private:
    void buildButtons(QSplitter* a_splitter);
    Ptr<ISettingsPlugin> settingsPlugin() const;
    void fillFromHistory();

    Ptr<IZylContact> m_contact;
    // Held as a member because its message signal feeds addMessage and the query must outlive
    // fillFromHistory.
    Ptr<IHistoryQuery> m_query;
    CMessageWebView* m_webView = nullptr;
    CTextEdit* m_inputWidget = nullptr;
    CSendButton* m_sendButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    CSmileButton* m_smileButton = nullptr;
    Ptr<IGuiPlugin> m_plugin;
    CZylMenu* m_menuSendVia = nullptr;
    // Valid for the current filling of the send-via menu only; the menu and the hash are cleared
    // together.
    QHash<QAction*, Ptr<IContact>> m_actionHash;
    QAction* m_closeAllOffline = nullptr;
    QAction* m_closeCurrent = nullptr;
    QAction* m_closeNotCurrent = nullptr;
    // The four sequences are copies of the settings, refreshed by loadKeySequences; an empty one
    // disables its action.
    QKeySequence m_sendKey;
    QKeySequence m_nextTabKey;
    QKeySequence m_prevTabKey;
    QKeySequence m_closeTabKey;
};
