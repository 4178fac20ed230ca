#pragma once

#include "core/kernel/fakeprotocol/fakeprotocolcontrol.h"
#include "core/kernel/fakes/fake_smiles_plugin.h"
#include "core/kernel/fakes/kernel_world.h"
#include "fake_history_plugin.h"
#include "guicore/fakes/guicore_world.h"
#include "guicore/fakes/recording_gui_plugins.h"
#include "messagewindowplugin.h"
#include "support/fakes/memory_settings.h"
#include <zyl/guicore/guicore.h>

#include <QTemporaryDir>

#include <memory>

class CMessageWebView;
class CMessageWidget;

// The real GUI core that records its warning pop-ups instead of showing them
// and counts the texts it measures.
class CWarningsGuiCore : public CGuiCore
{
    Q_OBJECT
public:
    using CGuiCore::CGuiCore;
    void popupWarning(QString const& a_subject, QString const& a_message) override;
    void popupWarningAbout(QString const& a_about, QString const& a_subject, QString const& a_message) override;
    int stringWidth(QString const& a_text, QFont const& a_font) override;

    // "<caption>|<text>"
    QStringList warnings;
    // The texts measured.
    int measured = 0;
};

// The message window over the kernel test world: the real GUI core and
// message-window plug-in (the other GUI plug-ins record), the fake protocol,
// K5's fake smiles plug-in, the fake history plug-in, a pixmap cache, the
// default theme "ZYL" and the test smile set "test" in the GUI folders.
class MessageWindowWorld
{
public:
    explicit MessageWindowWorld(bool a_withSmiles = true);
    ~MessageWindowWorld();
    MessageWindowWorld(MessageWindowWorld const&) = delete;
    MessageWindowWorld& operator=(MessageWindowWorld const&) = delete;

    CMessageWindowPlugin& window() const;
    // The Zyl account active with the account "100"; connected unless told
    // otherwise, with the contacts of the list in its group.
    IFakeConnectionControl& signOn(QStringList const& a_contacts, bool a_connect = true);
    Ptr<IContact> contact(QString const& a_uin) const;
    Ptr<IZylContact> zylContact(QString const& a_uin) const;
    Ptr<NKernel::CAccount> makeAccount(QString const& a_uin);
    IFakeConnectionControl& lastConnection() const;
    CMessageWidget* page(QString const& a_uin) const;
    CMessageWebView* view(QString const& a_uin) const;
    // A theme of the test's own under the themes folder: file name to text.
    void writeTheme(QString const& a_name, QHash<QString, QString> const& a_files);

    QTemporaryDir folder;
    KernelWorld kernel;
    Ptr<CMemorySettingsPlugin> settings;
    Ptr<CGuiCoreTestPaths> paths;
    GuiPluginRecord plugins;
    Ptr<CWarningsGuiCore> gui;
    Ptr<CFakeSmilesPlugin> smiles;
    std::unique_ptr<CFakeHistoryPlugin> history = std::make_unique<CFakeHistoryPlugin>();
    IFakeProtocolControl* control = nullptr;
};

// Runs the event loop until the view's page has loaded and its scripts ran.
void waitForPage(CMessageWebView* a_view);
// Evaluates a script in the view's page.
QVariant pageValue(CMessageWebView* a_view, QString const& a_script);
void settleEvents();
