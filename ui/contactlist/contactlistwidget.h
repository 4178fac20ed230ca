#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/weak.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/gui/icontactlistplugin.h>

#include <QPointer>
#include <QString>
#include <QWidget>

class CAccountEditor;
class CAccountsToolBar;
class CFilterEditor;
class CLinkButton;
class CSettingPushButton;
class CSortMenu;
class CSyncItem;
class ISettingsPlugin;
class QGraphicsScene;
class QGraphicsView;
class QMessageBox;
class QPushButton;

namespace NContactList {
class CModel;
}

// The program's main window: the account header with the settings and
// help links and the add, groups and offline buttons, the contact tree on
// its graphics scene, and the filter line beside the accounts tool bar. It
// owns the scene, the model, the view and the sync panel, and turns its
// controls and the plug-in's requests into calls on the model and on the
// GUI core.
class CContactListWidget : public QWidget
{
    Q_OBJECT
public:
    // Built over the active Zyl account, which must exist.
    explicit CContactListWidget(Ptr<IContactListPlugin> const& a_plugin);
    ~CContactListWidget() override;

    void setOfflinesVisible(bool a_visible);
    void setEmptyGroupsVisible(bool a_visible);
    void setGroupsVisible(bool a_visible);
    void refresh();
    // Shows offline contacts for an offline merged contact, clears the
    // model's filter and scrolls to the object once the tree has settled.
    void ensureVisible(Ptr<ISmartObject> const& a_object);
    // At the program's quit: the model, its items and the scene they are on
    // stay to the process's end when the window goes.
    void leaveListToProcessEnd();
    // The sort menu as showSortMenu() runs it, not yet shown.
    CSortMenu* makeSortMenu();

    NContactList::CModel* model() const { return m_model; }
    QGraphicsView* view() const { return m_view; }
    CSyncItem* syncItem() const { return m_syncItem; }
    CAccountEditor* accountEditor() const { return m_accountEditor; }
    CFilterEditor* filterEditor() const { return m_filterEditor; }
    CLinkButton* settingsButton() const { return m_settingsButton; }
    CLinkButton* helpButton() const { return m_helpButton; }
    QPushButton* addButton() const { return m_addButton; }
    CSettingPushButton* groupsButton() const { return m_groupsButton; }
    CSettingPushButton* offlinesButton() const { return m_offlinesButton; }

public slots:
    virtual void toggleSortingByName();
    // The program's own help, one window however often "?" is clicked.
    void showHelp();
    virtual void refreshFilter(QString const& a_newFilter = QString());
    virtual void showSortMenu();
    virtual void showMergeWidget();
    virtual void startSync(QString a_text);
    virtual void stopSync();
    void onStatusChangedByUser(int a_status);
    void showSettingsWindow();
    void showSearchWindow();

protected:
    void resizeEvent(QResizeEvent* a_event) override;
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;
    // Without a system tray the window is the only way back into the
    // program, so closing it quits instead of hiding it.
    void closeEvent(QCloseEvent* a_event) override;

private:
    QWidget* makeHeaderControls();
    QPushButton* makeToolButton(QPushButton* a_button, QString const& a_toolTip, QString const& a_picture);

    Ptr<IContactListPlugin> plugin() const { return *m_plugin; }
    Ptr<ISettingsPlugin> settingsPlugin() const;

    // Weak: the plug-in owns the window, and a strong link back would keep
    // both alive when the plug-in is dropped without being closed.
    weak_link<IContactListPlugin> m_plugin;
    CAccountEditor* m_accountEditor = nullptr;
    CFilterEditor* m_filterEditor = nullptr;
    CLinkButton* m_settingsButton = nullptr;
    CLinkButton* m_helpButton = nullptr;
    QPointer<QMessageBox> m_helpWindow;
    QPushButton* m_addButton = nullptr;
    CSettingPushButton* m_groupsButton = nullptr;
    CSettingPushButton* m_offlinesButton = nullptr;
    QGraphicsScene* m_scene = nullptr;
    NContactList::CModel* m_model = nullptr;
    QGraphicsView* m_view = nullptr;
    CSyncItem* m_syncItem = nullptr;
    CAccountsToolBar* m_accountsToolBar = nullptr;
};
