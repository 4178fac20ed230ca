#pragma once

#include "ui/messagewindow/fakes/fake_message.h"
#include "ui/messagewindow/fakes/messagewindow_world.h"
#include <zyl/historyviewer/historywidget.h>

#include <QString>

#include "core/kernel/fakes/scripted_plugin.h"
#include "support/fakes/null_zylserver.h"
#include <zyl/plugin/pluginnames.h>

class QLabel;
class QProgressBar;

// The service client, logged in or not as the test says.
class CAuthorizingZylServer : public TScriptedPlugin<CNullZylServerOperations>
{
public:
    using TScriptedPlugin<CNullZylServerOperations>::TScriptedPlugin;

    bool isAuthorize(Ptr<IZylAccount> const&) override { return authorized; }
    sequence::deferred_result<QPair<int, QString>> getSetting(Ptr<IZylAccount> const&, QString const&) override
    {
        return {};
    }
    sequence::deferred_result<int> setSetting(Ptr<IZylAccount> const&, QString const&, int, QString const&) override
    {
        return {};
    }

    bool authorized = false;
};

// The message window's world with the user notifications shown through its
// GUI core, signed on with the contact "300" captioned "Иван", on a clock
// fixed by the test.
class HistoryViewerWorld
{
public:
    explicit HistoryViewerWorld(QDateTime const& a_now);
    ~HistoryViewerWorld();

    // Opens the contact's viewer through the message window and lets its
    // first search deliver.
    HistoryWidget* open(QString const& a_uin = QStringLiteral("300"));
    CFakeHistoryQuery& lastQuery() const;
    // Runs the action of the search button's menu with that text.
    void choose(HistoryWidget* a_viewer, QString const& a_action) const;
    // The shown text of the viewer's message view.
    static QString shownText(HistoryWidget* a_viewer);
    static QLabel* statusLabel(HistoryWidget* a_viewer);
    static QProgressBar* progressBar(HistoryWidget* a_viewer);

    MessageWindowWorld world;
    PluginScript serviceScript { NPluginNames::zylServer };
    Ptr<CAuthorizingZylServer> service;
};

void deliverEvents();
