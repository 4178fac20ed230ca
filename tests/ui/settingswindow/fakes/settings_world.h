#pragma once

#include "core/kernel/fakes/installed_kernel.h"
#include "core/kernel/fakes/scripted_plugin.h"
#include "ismile_set.h"
#include "support/fakes/null_services.h"
#include <weftline/plugin/cplugin.h>
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/gui/isoundcore.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/iantispamplugin.h>
#include <zyl/settingswindow/settingsbasepage.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

class CSettingsWidget;
class CSettingsWindowPlugin;
class QMovie;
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

// A smile set of three smiles, each a 16 x 16 picture.
class CThreeSmiles : public ISmileSet
{
public:
    CThreeSmiles();
    ~CThreeSmiles() override;

    bool isEmpty() const override { return false; }
    int count() const override { return m_smiles.size(); }
    QSize maximumSize() const override { return QSize(16, 16); }
    QMovie* smileById(int a_id) const override { return m_smiles.value(a_id); }
    QMovie* smile(QString const&) const override { return nullptr; }
    QString smileName(int) const override { return QString(); }
    QMap<int, SmileFinded> findSmiles(QString const&, int) override { return {}; }
    void load(QString const&) override { }
    void saveFile(QString const&) override { }
    QString pathToSmileSet() override { return QString(); }
    QString findFileName(QString const&, int) override { return QString(); }

private:
    QTemporaryDir m_folder;
    QList<QMovie*> m_smiles;
};

// A GUI core with that sound core, recording the windows it centres and
// gives their icon, the warnings it is asked to show, the accounts it is
// asked to add and the pop-ups to show. It offers the message themes "ZYL",
// with the variants "Blue.css" and "Green.css", and "Plain" without any,
// and the smile set "three".
class CSettingsGuiCore : public CNullGuiCore
{
public:
    Ptr<ISoundCore> soundCore() override { return sounds; }
    void addAccount() override { ++accountsAdded; }
    void popupMessage(Ptr<IMessage> a_message) override { popups.append(a_message); }
    QStringList getMessageWindowThemes() override { return { QStringLiteral("ZYL"), QStringLiteral("Plain") }; }
    QStringList getMessageWindowThemeVariants(QString a_theme) override
    {
        return a_theme == QStringLiteral("ZYL")
            ? QStringList { QStringLiteral("Blue.css"), QStringLiteral("Green.css") }
            : QStringList();
    }
    ISmileSet* getSmileSet(QString const& a_name) override
    {
        return a_name == QStringLiteral("three") ? &smiles : nullptr;
    }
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
    int accountsAdded = 0;
    QList<Ptr<IMessage>> popups;
    CThreeSmiles smiles;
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

// A secret store that keeps each account's secrets in memory.
class CKeptSecrets : public TScriptedPlugin<ISecretPlugin>
{
public:
    using TScriptedPlugin<ISecretPlugin>::TScriptedPlugin;

    bool hasSecret(Ptr<IZylAccount const> const& a_account, QString const& a_name) const override
    {
        return m_kept.contains({ a_account->id(), a_name });
    }
    QString getSecret(Ptr<IZylAccount const> const& a_account, QString const& a_name) const override
    {
        return m_kept.value({ a_account->id(), a_name });
    }
    void setSecret(Ptr<IZylAccount const> const& a_account, QString const& a_name, QString const& a_value) override
    {
        m_kept.insert({ a_account->id(), a_name }, a_value);
    }

private:
    QHash<QPair<QString, QString>, QString> m_kept;
};

// The real settings-window plug-in over the installed kernel (the real
// settings plug-in, the Zyl account "main" active), whose plug-in folder
// holds the test plug-in "pageWidgets"; the anti-spam plug-in is the fake
// one, or none. The application has its pixmap cache, the kernel a secret
// store that keeps what it is given.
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
