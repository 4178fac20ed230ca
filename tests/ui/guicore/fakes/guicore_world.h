#pragma once

#include "core/kernel/fakeprotocol/fakeprotocolcontrol.h"
#include "core/kernel/fakes/kernel_world.h"
#include "recording_gui_plugins.h"
#include "support/fakes/memory_settings.h"
#include "support/fakes/null_services.h"
#include <zyl/guicore/guicore.h>
#include <zyl/popup/popupwindow.h>

#include <QList>
#include <QTemporaryDir>

// Folders of the GUI under one temporary folder: "images/" (the online and
// offline pictures, in two colours), "sounds/", "smiles/", "themes/" and
// "avatars/" (an avatar path is the folder and the name).
class CGuiCoreTestPaths : public CNullImagePathResolver
{
public:
    explicit CGuiCoreTestPaths(QString a_root);

    QString guiPixmapPath(QString const& a_name) const override;
    QString smilesPath() const override;
    QString soundsPath() const override;
    QString messageThemes() const override;
    QString avatar(QString const& a_name, bool) const override;
    // images/status<N>.png: online green, away yellow.
    QString statusIconPath(int a_status) const override;

private:
    QString m_root;
};

// The GUI core over the kernel test world: the fake protocol plug-in, the
// settings in memory with the program's defaults, test folders, and recording plug-ins under the five
// real names, loaded by loadStaticPlugins().
class GuiCoreWorld
{
public:
    GuiCoreWorld();
    ~GuiCoreWorld();
    GuiCoreWorld(GuiCoreWorld const&) = delete;
    GuiCoreWorld& operator=(GuiCoreWorld const&) = delete;

    // A protocol account "fake://" of the Zyl account, attached to it.
    Ptr<NKernel::CAccount> makeAccount(QString const& a_uin);
    // The fake connection the last account made got.
    IFakeConnectionControl& lastConnection() const;
    // The Zyl account active and connected through the account "100", with
    // the contact "300" in its list; answers that connection.
    IFakeConnectionControl& connectWithContact300();
    // Lets the GUI core go, as the application does.
    void releaseGui();
    // The GUI core's pop-ups of the kind P, in the order it keeps them.
    template <class P> QList<P*> shown() const
    {
        QList<P*> found;
        for (CPopupWindow* const popup : gui->popups()) {
            if (auto* const kind = qobject_cast<P*>(popup))
                found.append(kind);
        }
        return found;
    }

    QTemporaryDir folder;
    KernelWorld kernel;
    Ptr<CMemorySettingsPlugin> settings;
    Ptr<CGuiCoreTestPaths> paths;
    GuiPluginRecord plugins;
    Ptr<CGuiCore> gui;
    IFakeProtocolControl* control = nullptr;
};

// Delivers posted events round after round.
void settleGuiCoreEvents();
