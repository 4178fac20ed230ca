/*
 * Owns the contact list window for as long as the plug-in runs and keeps it in step with the
 * stored view switches. start() builds the window, registers it, applies the switches and shows
 * it; close() takes the registration back and deletes it, after which start() may run again. A
 * view change goes through the settings: their updateSetting signal reaches refreshView(), which
 * reads the stored value and hands it to the window. m_widget is null before start() and after
 * close(), and a sync text that arrives then waits in m_syncText.
 */
#include "contactlistplugin.h"

#include "contactlistwidget.h"
#include "model.h"
#include <weftline/application/first_show.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/contactlist/contactlistplugin.h>
#include <zyl/gui/iguicore.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/netwm/netwm.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QApplication>
#include <QX11Info>

namespace {

QString const kContactListAuthor = QStringLiteral("Pavel Sokolov");
// The right-hand sixth of the screen, full height.
QRectF const kContactListGeometry(5.0 / 6, 0, 1.0 / 6, 1);

} // namespace

Ptr<IContactListPlugin> gCreateContactListPlugin(Ptr<IZylCore> const& a_core)
{
    return _new_ptr<IContactListPlugin>(new CContactListPlugin(a_core->pluginManager()));
}

CContactListPlugin::CContactListPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    tags()->set_tag(L"plugin", L"ContactList");
}

CContactListPlugin::~CContactListPlugin()
{
    if (!m_widget)
        return;
    LOG_CRITICAL << L"Assertion failed: !m_widget (the plug-in is closed before it is destroyed)";
    delete m_widget;
}

bool CContactListPlugin::init()
{
    // The base writes an author of its own, so it goes first.
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Author, kContactListAuthor, info);
    setPropertyValue(Value_Name, NPluginNames::contactList, info);
    // The sign-on's pictures wait until the list has been shown.
    firstShow::expect();
    return true;
}

void CContactListPlugin::setupInterconnections()
{
    Ptr<ISettingsPlugin> const settings = settingsPlugin();
    ZYL_ASSERT(settings);
    // The names in SIGNAL and SLOT are matched as text at run time, so a renamed slot still
    // compiles and fails only here.
    ZYL_ASSERT(connect(
        settings->getQObject(), SIGNAL(updateSetting(QString, QString)), this, SLOT(refreshView(QString, QString))));
}

void CContactListPlugin::start()
{
    m_widget = new CContactListWidget(Ptr<IContactListPlugin>(this));
    Ptr<IGuiCore> const gui = guiCore();
    ZYL_ASSERT(gui);
    gui->geometryController()->registerWindow(
        NSettings::NWindowsNames::contactList, m_widget, kContactListGeometry, CWindowItem::Window);
    applySwitches();
    m_widget->show();
    // Takes up a sync asked for before there was a window; startSync() now finds one and clears
    // the kept text.
    if (!m_syncText.isEmpty())
        startSync(m_syncText);
}

bool CContactListPlugin::finish()
{
    if (m_widget && m_widget->isVisible())
        m_widget->hide();
    return true;
}

sequence::deferred_result<void> CContactListPlugin::close()
{
    if (m_widget) {
        if (Ptr<IGuiCore> const gui = guiCore())
            gui->geometryController()->unregWindow(NSettings::NWindowsNames::contactList);
        // The process ends with the quit: its list is not freed item by item.
        Ptr<IZylApplication> const zylApplication = application();
        // Has to come before the delete: the window's destructor asks whether the list is left to
        // the process end.
        if (zylApplication && quitting::hasBegun(*zylApplication))
            m_widget->leaveListToProcessEnd();
    }
    delete m_widget;
    // Null marks the plug-in as closed: refreshView() then ignores settings, and the destructor
    // has nothing to report.
    m_widget = nullptr;
    return CPlugin::close();
}

Ptr<IGuiCore> CContactListPlugin::guiCore() const
{
    Ptr<IZylApplication> const zylApplication = application();
    return zylApplication ? zylApplication->guiCore() : Ptr<IGuiCore>();
}

Ptr<ISettingsPlugin> CContactListPlugin::settingsPlugin() const
{
    Ptr<IZylApplication> const zylApplication = application();
    return zylApplication ? zylApplication->settings() : Ptr<ISettingsPlugin>();
}

void CContactListPlugin::alert()
{
    // A duration of 0 keeps the alert up until the window becomes active.
    QApplication::alert(m_widget, 0);
}

bool CContactListPlugin::isActiveWindow()
{
    return m_widget && m_widget->isActiveWindow();
}

void CContactListPlugin::show()
{
    ZYL_ASSERT(m_widget);
    m_widget->show();
}

void CContactListPlugin::hide()
{
    ZYL_ASSERT(m_widget);
    m_widget->hide();
}

// a_default counts only while there is no settings plug-in. A stored value that is an invalid
// QVariant reads as false, whatever the default.
bool CContactListPlugin::switchValue(QString const& a_key, bool a_default) const
{
    Ptr<ISettingsPlugin> const settings = settingsPlugin();
    if (!settings)
        return a_default;
    return settings->setting(a_key, NSettings::NContactList::groupName).toBool();
}

bool CContactListPlugin::isOfflinesVisible() const
{
    return switchValue(NSettings::NContactList::showOfflines, true);
}

bool CContactListPlugin::isGroupsVisible() const
{
    return switchValue(NSettings::NContactList::showGroups, true);
}

bool CContactListPlugin::isEmptyGroupsVisible() const
{
    return switchValue(NSettings::NContactList::showEmptyGroups, true);
}

bool CContactListPlugin::isFull() const
{
    // Without settings the switch reads false, so the full view is the fallback.
    return !switchValue(NSettings::NContactList::view, false);
}

// Only stores the value; the model follows when the change comes back through refreshView().
void CContactListPlugin::setFull(bool a_full)
{
    if (Ptr<ISettingsPlugin> const settings = settingsPlugin())
        settings->setSetting(NSettings::NContactList::view, !a_full, NSettings::NContactList::groupName);
}

void CContactListPlugin::applyViewType()
{
    m_widget->model()->setViewType(isFull() ? NContactList::FullView : NContactList::BriefView);
}

void CContactListPlugin::applySwitches()
{
    m_widget->setOfflinesVisible(isOfflinesVisible());
    m_widget->setGroupsVisible(isGroupsVisible());
    applyViewType();
    m_widget->setEmptyGroupsVisible(isEmptyGroupsVisible());
}

void CContactListPlugin::activateWindow()
{
    m_widget->raise();
    // Raising changes only the stacking order; under X11 the window manager is also asked to
    // activate the window, with the time of the last user action in the request.
    if (QX11Info::isPlatformX11())
        netwm::climsg(m_widget->winId(), netwm::NET_ACTIVE_WINDOW, 2, long(QX11Info::appUserTime()), 0, 0, 0);
}

void CContactListPlugin::openContactList(ZylContactPtr const& a_zylContact)
{
    if (m_widget) {
        m_widget->show();
        m_widget->activateWindow();
        m_widget->ensureVisible(a_zylContact);
        activateWindow();
        return;
    }
    // The window's constructor asserts an active Zyl account, so without one the call ends here
    // instead of failing in start().
    Ptr<IAccountManager> const accounts = accountManager();
    if (!accounts || !accounts->activeZylAccount())
        return;
    start();
    m_widget->ensureVisible(a_zylContact);
}

void CContactListPlugin::showMergeWidget(AccountPtr const&) { }

void CContactListPlugin::startSync(QString const& a_text)
{
    if (!m_widget) {
        m_syncText = a_text;
        return;
    }
    // a_text may be m_syncText itself, as in the call from start(), so it is used before it is
    // cleared.
    m_widget->startSync(a_text);
    m_syncText.clear();
}

void CContactListPlugin::stopSync()
{
    // Without a window the kept text is dropped, so that start() does not show a sync that is
    // already over.
    if (m_widget)
        m_widget->stopSync();
    else
        m_syncText.clear();
}

void CContactListPlugin::refreshView(QString a_settingName, QString a_settingGroup)
{
    if (!m_widget)
        return;
    // A change in another group is ignored. An empty group re-applies all four switches, and the
    // name checks below run after it.
    if (a_settingGroup != NSettings::NContactList::groupName) {
        if (!a_settingGroup.isEmpty())
            return;
        applySwitches();
    }
    if (a_settingName == NSettings::NContactList::showOfflines)
        m_widget->setOfflinesVisible(isOfflinesVisible());
    if (a_settingName == NSettings::NContactList::showGroups)
        m_widget->setGroupsVisible(isGroupsVisible());
    if (a_settingName == NSettings::NContactList::view)
        applyViewType();
    if (a_settingName == NSettings::NContactList::showEmptyGroups)
        m_widget->setEmptyGroupsVisible(isEmptyGroupsVisible());
    if (a_settingName == NSettings::NContactList::autoColumnCount
        || a_settingName == NSettings::NContactList::columnCount)
        m_widget->refresh();
}
