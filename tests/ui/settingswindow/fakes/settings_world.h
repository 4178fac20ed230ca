#pragma once

#include "core/kernel/fakes/installed_kernel.h"
#include "support/fakes/null_services.h"
#include <weftline/plugin/cplugin.h>
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/gui/isoundcore.h>
#include <zyl/plugins/iantispamplugin.h>
#include <zyl/settingswindow/settingsbasepage.h>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

class CSettingsWidget;
class CSettingsWindowPlugin;
class QStackedWidget;
class QTreeWidget;

// The sound core's three events, registered on by default as the real one
// does; records what it is asked to play.
class CRecordingSoundCore : public CSmartObjectEx<ISmartObject>, public virtual ISoundCore
{
public:
    QStringList getSchemas() override { return { QStringLiteral("Default"), QStringLiteral("Soft") }; }
    void playSound(QString const& a_event, bool a_force) override { played.append({ a_event, a_force }); }
    QList<QPair<QString, QString>> eventsList() override;
    void registerEvents(ISettingsPlugin& a_settings);

    QList<QPair<QString, bool>> played;
};

// A GUI core with that sound core, recording the windows it centres and
// gives their icon, and the warnings it is asked to show.
class CSettingsGuiCore : public CNullGuiCore
{
public:
    Ptr<ISoundCore> soundCore() override { return sounds; }
    void setupPalette(QWidget* a_widget) override { palettes.append(a_widget); }
    void moveToCenter(QWidget* a_widget) override { centred.append(a_widget); }
    void popupWarning(QString const& a_subject, QString const& a_message) override
    {
        warnings.append({ a_subject, a_message });
    }

    Ptr<CRecordingSoundCore> sounds = _new_ptr(new CRecordingSoundCore);
    QList<QPointer<QWidget>> palettes;
    QList<QPointer<QWidget>> centred;
    QList<QPair<QString, QString>> warnings;
};

// An anti-spam plug-in whose tasks are their own question, with no answer;
// it registers the security defaults as the real one does.
class CFakeAntiSpam : public CPlugin, public virtual IAntiSpamPlugin
{
public:
    CFakeAntiSpam(Ptr<IPluginManager> const& a_manager, ISettingsPlugin& a_settings);

    QString description(QString const& a_task) const override { return a_task; }
    QString answer(QString const&) const override { return QString(); }
    QString makeSimpleQuestion(QString const& a_question, QString const&) const override { return a_question; }
    bool isEditable(QString const&) const override { return true; }
    QList<Ptr<IContact>> spamContacts(Ptr<IZylAccount> const&) const override { return {}; }
    QList<Ptr<IContact>> checkContacts(Ptr<IZylAccount> const&) const override { return {}; }
};

// The real settings-window plug-in over the installed kernel (the real
// settings plug-in, the Zyl account "main" active), whose plug-in folder
// holds the test plug-in "pageWidgets"; the anti-spam plug-in is the fake
// one, or none.
class SettingsWindowWorld
{
public:
    explicit SettingsWindowWorld(bool a_withAntiSpam = true);
    ~SettingsWindowWorld();
    SettingsWindowWorld(SettingsWindowWorld const&) = delete;
    SettingsWindowWorld& operator=(SettingsWindowWorld const&) = delete;

    Ptr<ISettingsPlugin> settings() const { return kernel.settings(); }
    // The open window, null while none is open.
    CSettingsWidget* window() const;
    QTreeWidget* tree() const;
    QStackedWidget* stack() const;
    CSettingsBasePage* page(int a_index) const;
    // The page's control of that name.
    template <class T> T* control(int a_page, char const* a_name) const
    {
        return page(a_page)->template findChild<T*>(QString::fromLatin1(a_name));
    }
    // The pages the test plug-in was asked for, in order.
    QList<int> askedPages() const;
    // Closes the open window and lets it be deleted.
    void closeWindow();

    Ptr<CSettingsGuiCore> gui = _new_ptr(new CSettingsGuiCore);
    InstalledKernel kernel;
    Ptr<ISettingsWindowPlugin> plugin;
};
