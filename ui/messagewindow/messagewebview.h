#pragma once

#include "basemessageview.h"
#include "messagestyle.h"
#include <zyl/kernel/izylcontact.h>
#include <zyl/protocol/protocolrecords.h>

#include <QHash>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class CStatusLines;
class IConversationPage;
class IPlugin;

// The conversation area of a chat page: every message rendered through the
// chosen theme into the page skeleton, consecutive messages of one
// direction grouped into one block, and the contact's status changes as
// service lines. The page keeps the latest messages only, bounded in number
// and in length: the oldest blocks leave it, and the view, as new ones come,
// and the page's engine is made to let them go.
// Scripts wait until the skeleton has loaded. The page comes from its own
// library; without it nothing is shown.
class CMessageWebView : public QWidget, public CBaseMessageView
{
    Q_OBJECT
public:
    CMessageWebView(Ptr<IPlugin> const& a_plugin, Ptr<IZylContact> const& a_contact, QWidget* a_parent);
    ~CMessageWebView() override;

    void refreshStyle();
    // True while the skeleton of the last load has not finished loading or
    // scripts wait for their run.
    bool isLoading() const { return m_loading || !m_pendingScripts.isEmpty(); }
    IConversationPage* page() const { return m_page; }

signals:
    void focused();

public slots:
    void addMessage(MessagePtr a_message);
    void clearMessages() override;
    void onLinkClicked(QUrl a_url);
    void onUpdateSettings(QString a_name, QString a_group);

protected:
    void resizeEvent(QResizeEvent* a_event) override;

private slots:
    void onLoadFinished(bool a_ok);
    void runPendingScripts();
    void releaseDropped();

private:
    void runScript(QString const& a_script, QString const& a_summary);
    void dropOldestBlocks();
    void noteDropped(qint64 a_characters);

    IConversationPage* m_page = nullptr;
    CMessageStyle m_style;
    Ptr<IZylContact> m_zylContact;
    CStatusLines* m_statusLines = nullptr;
    bool m_oldQt = false;
    bool m_loading = false;
    QStringList m_pendingScripts;
    QTimer m_scriptTimer;
    // The id of the block each shown message stands in (its first
    // message's), how many messages and characters of HTML each block
    // holds, and the characters of the whole page.
    QHash<int, int> m_treeOf;
    QHash<int, int> m_treeSize;
    QHash<int, qint64> m_treeCharacters;
    qint64 m_pageCharacters = 0;
    // Characters of blocks removed since the page's engine last let go.
    qint64 m_droppedCharacters = 0;
    QTimer m_releaseTimer;
};
