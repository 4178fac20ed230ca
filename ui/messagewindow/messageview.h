#pragma once

#include "basemessageview.h"
#include <zyl/historyviewer/ihistoryview.h>

#include <QHash>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTimer>

class IPlugin;
class ISmileSet;

// The plain view of the history viewer: each message a coloured header line
// and its rich text, with smiles drawn by the smile handler; a message is
// written between the blocks of its neighbours in time.
class CMessageView : public QTextBrowser, public CBaseMessageView, public IHistoryView
{
    Q_OBJECT
public:
    CMessageView(Ptr<IPlugin> const& a_plugin, QWidget* a_parent);

    QWidget* widget() override { return this; }
    void addMessage(Ptr<IMessage> const& a_message) override;
    void clear() override;
    static QTextCharFormat statusFormat(bool a_outgoing);

signals:
    void focused();

public slots:
    void onTimer();

protected:
    void focusInEvent(QFocusEvent* a_event) override;

private slots:
    void onAnchorClicked(QUrl const& a_url);

private:
    QString senderName(Ptr<IMessage> const& a_message) const;

    QTimer m_timer;
    QHash<int, int> m_blockLengths;
    // The GUI core's; smiles outside it are shown as text.
    ISmileSet* m_smiles = nullptr;
};

// Plain views for the history windows.
HistoryViewFactory plainHistoryViews();
