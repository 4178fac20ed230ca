#pragma once

#include <weftline/plugin/cplugin.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylcontact.h>

#include <QString>

class CContactListWidget;
class ISettingsPlugin;

// The built-in plug-in that owns the contact list window, the program's
// main window. It keeps nothing of its own beyond the window and a sync
// text asked for before the window existed: every view switch lives in the
// active Zyl account's "ContactsList" settings and is re-applied to the
// window whenever the settings plug-in reports a change.
class CContactListPlugin : public CPlugin, public virtual IContactListPlugin
{
    Q_OBJECT
public:
    explicit CContactListPlugin(Ptr<IPluginManager> const& a_manager);
    // Never throws: a window still present is reported and deleted.
    ~CContactListPlugin() override;

    using CPlugin::init;
    bool init() override;
    // Hides a visible window; always true.
    bool finish() override;

    Ptr<IGuiCore> guiCore() const override;
    void alert() override;
    bool isActiveWindow() override;

    void show() override;
    void hide() override;
    bool isOfflinesVisible() const override;
    bool isGroupsVisible() const override;
    bool isEmptyGroupsVisible() const;
    // The negation of "View".
    bool isFull() const;
    void setFull(bool a_full);
    void startSync(QString const& a_text) override;
    void stopSync() override;

    Ptr<ISettingsPlugin> settingsPlugin() const;
    CContactListWidget* widget() const { return m_widget; }
    QString const& pendingSyncText() const { return m_syncText; }

public slots:
    void setupInterconnections() override;
    // Builds the window over the active Zyl account, which must exist.
    void start() override;
    sequence::deferred_result<void> close() override;
    void openContactList(ZylContactPtr const& a_zylContact) override;
    // Nothing: the window opens the merge window itself.
    void showMergeWidget(AccountPtr const& a_account) override;
    void refreshView(QString a_settingName, QString a_settingGroup);

private:
    bool switchValue(QString const& a_key, bool a_default) const;
    // Offline contacts, groups, view type and empty groups, from the settings.
    void applySwitches();
    void applyViewType();
    void activateWindow();

    CContactListWidget* m_widget = nullptr;
    QString m_syncText;
};
