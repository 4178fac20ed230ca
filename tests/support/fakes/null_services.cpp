/*
 * Supplies inert application, path, window and plug-in services for tests. Most methods return a
 * default value or do nothing, and a few do more: popupWarningAbout() forwards to popupWarning(),
 * askPassword() returns an error deferred, and the plug-in manager reaches its core through its
 * smart-object parent. The services do not hand out one another, so a test that needs them
 * connected overrides the getters. Window requests are not recorded either; a fake that checks
 * them keeps its own list.
 */
#include "null_services.h"

#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/gui/isoundcore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/settings/isettingsplugin.h>

Ptr<IZylCore> CNullZylApplication::zylCore() const
{
    return {};
}
Ptr<IGuiCore> CNullZylApplication::guiCore() const
{
    return {};
}
void CNullZylApplication::quit() { }
void CNullZylApplication::canDestroy() { }
// Returns 0 at once without running an event loop, so code after the call continues immediately.
int CNullZylApplication::exec()
{
    return 0;
}
Ptr<IImageRepository> CNullZylApplication::imageRepository()
{
    return {};
}
QDateTime CNullZylApplication::startTime() const
{
    return {};
}
int CNullZylApplication::workTime() const
{
    return 0;
}
void CNullZylApplication::changeIcon() { }
// Null even when the test has created a QApplication of its own.
QApplication* CNullZylApplication::application()
{
    return nullptr;
}
Ptr<ISettingsPlugin> CNullZylApplication::settings()
{
    return {};
}
Ptr<IImagePathResolver const> CNullZylApplication::imagePathResolver() const
{
    return {};
}
void CNullZylApplication::addIconAction(QAction*) { }

// The avatar argument is not looked at: a known talker and an unknown one both get a null string.
QString CNullImagePathResolver::avatarPath(Ptr<ITalker> const&) const
{
    return {};
}
QString CNullImagePathResolver::defaultAvatar() const
{
    return {};
}
QString CNullImagePathResolver::avatar(QString const&, bool) const
{
    return {};
}
QString CNullImagePathResolver::statusIconPath(int) const
{
    return {};
}
QString CNullImagePathResolver::guiPixmapPath(QString const&) const
{
    return {};
}
QString CNullImagePathResolver::guiPixmapPath() const
{
    return {};
}
QString CNullImagePathResolver::smilesPath() const
{
    return {};
}
QString CNullImagePathResolver::zylAvatarsPath() const
{
    return {};
}
// Callers that append a file name get just the rest: soundsPath() + "/in.wav" is "/in.wav", a path
// from the root on Unix. Tests that touch files should override the path they use.
QString CNullImagePathResolver::soundsPath() const
{
    return {};
}
QString CNullImagePathResolver::messageThemes() const
{
    return {};
}
QString CNullImagePathResolver::fileStorePath() const
{
    return {};
}
QString CNullImagePathResolver::certificatesPath() const
{
    return {};
}
QString CNullImagePathResolver::protocolPluginPath() const
{
    return {};
}
QString CNullImagePathResolver::zylAvatarsCollectionPath() const
{
    return {};
}
QString CNullImagePathResolver::writablePath() const
{
    return {};
}
void CNullImagePathResolver::resetAvatar(QString const&) const { }
QStringList CNullImagePathResolver::translations() const
{
    return {};
}

// Only hands the parent on to the smart-object base.
CNullGuiCore::CNullGuiCore(Ptr<ISmartObject> const& a_parent)
    : CSmartObjectEx<ISmartObject>(a_parent)
{
}
CGeometryController* CNullGuiCore::geometryController() const
{
    return nullptr;
}
QColor CNullGuiCore::colorByStatus(ContactStatus)
{
    return {};
}
// Gives a null string, not the text passed in, so a test that compares displayed text must
// override it.
QString CNullGuiCore::truncateString(QString const&, QFont const&, int)
{
    return {};
}
// Zero for any text and font, so a layout computed from it sees text without width.
int CNullGuiCore::stringWidth(QString const&, QFont const&)
{
    return 0;
}
void CNullGuiCore::quit(bool) { }
void CNullGuiCore::openContactList(Ptr<IZylContact> const&) { }
void CNullGuiCore::openMessageWindow(Ptr<IZylContact> const&) { }
void CNullGuiCore::openSettings(SettingTabs, bool) { }
void CNullGuiCore::openHistory(Ptr<IZylContact> const&) { }
void CNullGuiCore::openInfo(Ptr<IZylContact> const&) { }
void CNullGuiCore::openInfo(Ptr<IContact> const&) { }
void CNullGuiCore::toogleAntiboss() { }
void CNullGuiCore::popupWarning(QString const&, QString const&) { }
// Drops the first argument and calls the virtual popupWarning(), so a fake that overrides
// popupWarning() alone catches both kinds of warning. It must override this method as well if it
// needs the first argument.
void CNullGuiCore::popupWarningAbout(QString const&, QString const& a_subject, QString const& a_message)
{
    popupWarning(a_subject, a_message);
}
// Not forwarded anywhere; a fake that tracks open warnings has to remove them here itself.
void CNullGuiCore::withdrawWarning(QString const&, QString const&) { }
void CNullGuiCore::popupMessage(Ptr<IMessage>) { }
void CNullGuiCore::sendFilesTo(Ptr<IZylContact> const&, QStringList) { }
void CNullGuiCore::openAddContact(QString const&) { }
void CNullGuiCore::openMergeWindow(Ptr<IAccount> const&) { }
void CNullGuiCore::login() { }
void CNullGuiCore::addAccount() { }
// Returns a deferred made by create_error(), not a default-constructed Ptr, so the caller has an
// object to attach its handlers to. A test in which the user enters a password overrides this.
Ptr<defer::defer_base> CNullGuiCore::askPassword(Ptr<IAccount>)
{
    return defer::create_error();
}
void CNullGuiCore::askClosePermission(QString const&) { }
void CNullGuiCore::promtZylAccountPasword(Ptr<IZylAccount> const&, QString const&) { }
void CNullGuiCore::openAuthorizationRequestWindow(Ptr<IZylContact> const&) { }
void CNullGuiCore::moveToCenter(QWidget*) { }
void CNullGuiCore::setupScrollBar(QAbstractScrollArea*) { }
void CNullGuiCore::setupPalette(QWidget*) { }
// Separate from the form without arguments below; a fake with smiles overrides whichever its code
// calls, or both.
ISmileSet* CNullGuiCore::getSmileSet(QString const&)
{
    return nullptr;
}
ISmileSet* CNullGuiCore::getSmileSet()
{
    return nullptr;
}
Ptr<ISoundCore> CNullGuiCore::soundCore()
{
    return {};
}
Ptr<IZylCore> CNullGuiCore::zylCore()
{
    return {};
}
Ptr<IZylApplication> CNullGuiCore::application()
{
    return {};
}
Ptr<IImagePathResolver const> CNullGuiCore::imagePathResolver() const
{
    return {};
}
void CNullGuiCore::loadStaticPlugins() { }
void CNullGuiCore::alertMessageWindow() { }
void CNullGuiCore::alertContactList() { }
void CNullGuiCore::applicationrReActivate() { }
void CNullGuiCore::contactListStartSync(QString) { }
void CNullGuiCore::contactListStopSync() { }
QStringList CNullGuiCore::getMessageWindowThemes()
{
    return {};
}
QStringList CNullGuiCore::getMessageWindowThemeVariants(QString)
{
    return {};
}

// The core becomes the smart-object parent, and core() depends on that. The tag is set in the body
// because tags() can be used only once the base has been constructed.
CNullPluginManager::CNullPluginManager(Ptr<IZylCore> const& a_core)
    : CSmartObjectEx<IZylCore>(a_core)
{
    tags()->set_tag(L"submodule", L"plugin manager");
}

// Casts the parent given to the constructor back to IZylCore; no separate core pointer is kept
// here, so the answer follows the parent.
Ptr<IZylCore> CNullPluginManager::core()
{
    return check_cast<IZylCore>(parent());
}
Ptr<IIterator<IPlugin>> CNullPluginManager::pluginsIterator()
{
    return {};
}
// QListIterator works on its own implicitly shared copy, so plug-ins put into the list after this
// call do not show up in an iterator already handed out.
QListIterator<Ptr<IPlugin>> CNullPluginManager::externalPluginsIterator()
{
    return QListIterator<Ptr<IPlugin>>(external);
}
// Refuses the plug-in and does not put it into the list that externalPluginsIterator() walks.
bool CNullPluginManager::addPlugin(Ptr<IPlugin> const&)
{
    return false;
}
bool CNullPluginManager::preparePlugins()
{
    return false;
}
void CNullPluginManager::loadPlugins() { }
void CNullPluginManager::loadExternalPlugins() { }
bool CNullPluginManager::registerPlugin(Ptr<IPlugin> const&)
{
    return false;
}
Ptr<IPlugin> CNullPluginManager::_plugin(QString const&) const
{
    return {};
}
// Behaves like _plugin() here: an absent plug-in gives a default-constructed Ptr and no exception,
// even though this one is called required.
Ptr<IPlugin> CNullPluginManager::requiredPlugin(QString const&) const
{
    return {};
}
bool CNullPluginManager::unregisterPlugin(Ptr<IPlugin> const&)
{
    return false;
}
int CNullPluginManager::protocolCount()
{
    return 0;
}
IProtocol* CNullPluginManager::protocolByIndex(int)
{
    return nullptr;
}
IProtocol* CNullPluginManager::protocolBySign(QString const&)
{
    return nullptr;
}
// Answers true, unlike the other yes-or-no methods here, so this manager does not hold up closing.
bool CNullPluginManager::canClose()
{
    return true;
}
Ptr<IZylServerPlugin> CNullPluginManager::zylServer()
{
    return {};
}
Ptr<IHistoryPlugin> CNullPluginManager::history()
{
    return {};
}
Ptr<ISettingsPlugin> CNullPluginManager::settings()
{
    return {};
}
Ptr<ISecretPlugin> CNullPluginManager::secret()
{
    return {};
}
Ptr<IAccountsPlugin> CNullPluginManager::accounts()
{
    return {};
}
Network CNullPluginManager::normalizeNetwork(QString const&) const
{
    return {};
}
Protocol CNullPluginManager::normalizeProtocol(QString const&) const
{
    return {};
}
// Returns a null string, not its input, in all three overloads. "1234" and "5678" therefore
// normalize to equal values, and a test that tells accounts apart by uin has to override the
// overload it uses.
QString CNullPluginManager::normalizeAccountUin(QString const&, Protocol const&) const
{
    return {};
}
QString CNullPluginManager::normalizeAccountUin(QString const&, IProtocol*) const
{
    return {};
}
QString CNullPluginManager::normalizeAccountUin(QString const&, Network const&) const
{
    return {};
}
// The uin and network do not affect the result, which is a default-constructed Protocol.
Protocol CNullPluginManager::defaultProtocol(QString const&, Network const&) const
{
    return {};
}
Network CNullPluginManager::networkForProtocol(Protocol const&) const
{
    return {};
}
