/*
 * Gives test fakes do-nothing bases for the application, image path, GUI core and plug-in manager
 * interfaces, so that a fake overrides just the calls its test watches. The GUI core and the
 * plug-in manager take an owner in their constructors: the GUI core any smart object, the manager
 * a core. CRecordingGuiCore builds on the GUI core here, passing the application as its parent and
 * reaching the core and the image paths through it. The one data member declared here is the
 * manager's public list of external plug-ins, which the test fills itself.
 */
#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/plugin/ipluginmanager.h>

#include <QList>

// A source that converts or calls through a Ptr to one of these needs the type's own header:
// recording_gui_core.cpp includes the contact headers because it passes contacts on as
// Ptr<ISmartObject>.
class IImageRepository;
class ISettingsPlugin;
class IZylContact;
class IZylCore;

// An application object and a GUI core that answer nothing; test fakes
// derive from them and override what their test needs.
class CNullZylApplication : public CSmartObjectEx<ISmartObject>, public virtual IZylApplication
{
public:
    // CRecordingGuiCore::zylCore() asks its application for the core, so a fake application that
    // overrides this one method serves the GUI core under it too.
    Ptr<IZylCore> zylCore() const override;
    Ptr<IGuiCore> guiCore() const override;
    void quit() override;
    void canDestroy() override;
    int exec() override;
    Ptr<IImageRepository> imageRepository() override;
    QDateTime startTime() const override;
    int workTime() const override;
    void changeIcon() override;
    QApplication* application() override;
    Ptr<ISettingsPlugin> settings() override;
    // Hands out a pointer to const, so callers can reach just the const methods of the resolver.
    // CRecordingGuiCore::imagePathResolver() forwards to this as well.
    Ptr<IImagePathResolver const> imagePathResolver() const override;
    void addIconAction(QAction*) override;
};

// Folders that are all empty.
class CNullImagePathResolver : public virtual IImagePathResolver, public virtual NReference::CRefCounter
{
public:
    QString avatarPath(Ptr<ITalker> const&) const override;
    QString defaultAvatar() const override;
    QString avatar(QString const&, bool) const override;
    // Const in spite of its name, so that it can be called through the Ptr<IImagePathResolver
    // const> that the application and the GUI core hand out.
    void resetAvatar(QString const&) const override;
    QString statusIconPath(int) const override;
    QString guiPixmapPath(QString const&) const override;
    QString guiPixmapPath() const override;
    QString smilesPath() const override;
    QString zylAvatarsPath() const override;
    QString soundsPath() const override;
    QString messageThemes() const override;
    QString fileStorePath() const override;
    QString certificatesPath() const override;
    QString protocolPluginPath() const override;
    QString zylAvatarsCollectionPath() const override;
    QString writablePath() const override;
    QStringList translations() const override;
};

// Derived fakes replace the calls they watch and inherit the rest: CRecordingGuiCore overrides
// popupWarning(), moveToCenter() and a number of window requests, but leaves quit() and
// popupMessage() to this class.
class CNullGuiCore : public CSmartObjectEx<ISmartObject>, public virtual IGuiCore, public CopyLogger
{
public:
    // The parent defaults to a null Ptr, so a fake that needs no owner can be built without
    // arguments. CRecordingGuiCore passes its application here and reads it back with parent().
    explicit CNullGuiCore(Ptr<ISmartObject> const& a_parent = Ptr<ISmartObject>());

    CGeometryController* geometryController() const override;
    QColor colorByStatus(ContactStatus) override;
    QString truncateString(QString const&, QFont const&, int) override;
    int stringWidth(QString const&, QFont const&) override;
    void quit(bool) override;
    void openContactList(Ptr<IZylContact> const&) override;
    void openMessageWindow(Ptr<IZylContact> const&) override;
    void openSettings(SettingTabs, bool) override;
    void openHistory(Ptr<IZylContact> const&) override;
    // A derived class that overrides just one of the two openInfo() overloads hides the other from
    // calls made through the derived type, so override both, as CRecordingGuiCore does.
    void openInfo(Ptr<IZylContact> const&) override;
    void openInfo(Ptr<IContact> const&) override;
    void toogleAntiboss() override;
    void popupWarning(QString const&, QString const&) override;
    // As a plain warning.
    void popupWarningAbout(QString const& a_about, QString const& a_subject, QString const& a_message) override;
    void withdrawWarning(QString const&, QString const&) override;
    void popupMessage(Ptr<IMessage>) override;
    void sendFilesTo(Ptr<IZylContact> const&, QStringList) override;
    void openAddContact(QString const&) override;
    void openMergeWindow(Ptr<IAccount> const&) override;
    void login() override;
    void addAccount() override;
    Ptr<defer::defer_base> askPassword(Ptr<IAccount>) override;
    void askClosePermission(QString const&) override;
    void promtZylAccountPasword(Ptr<IZylAccount> const&, QString const&) override;
    void openAuthorizationRequestWindow(Ptr<IZylContact> const&) override;
    void moveToCenter(QWidget*) override;
    void setupScrollBar(QAbstractScrollArea*) override;
    void setupPalette(QWidget*) override;
    ISmileSet* getSmileSet(QString const&) override;
    ISmileSet* getSmileSet() override;
    Ptr<ISoundCore> soundCore() override;
    Ptr<IZylCore> zylCore() override;
    Ptr<IZylApplication> application() override;
    // Const, while application() above is not: an override that goes through the application has
    // to cast the constness away first.
    Ptr<IImagePathResolver const> imagePathResolver() const override;
    void loadStaticPlugins() override;
    void alertMessageWindow() override;
    void alertContactList() override;
    void applicationrReActivate() override;
    void contactListStartSync(QString) override;
    void contactListStopSync() override;
    QStringList getMessageWindowThemes() override;
    QStringList getMessageWindowThemeVariants(QString) override;
};

// A plug-in manager under a core that registers nothing and finds nothing;
// external plug-ins are the list the test fills.
class CNullPluginManager : public CSmartObjectEx<IZylCore>, public virtual IPluginManager, public CopyLogger
{
public:
    // The core has no default, unlike the GUI core's parent, so a test has to state which core the
    // manager belongs to.
    explicit CNullPluginManager(Ptr<IZylCore> const& a_core);

    Ptr<IZylCore> core() override;
    Ptr<IIterator<IPlugin>> pluginsIterator() override;
    // A QListIterator keeps its own copy of the list it was made from, so a plug-in appended to
    // that list later does not show up in an iterator already handed out.
    QListIterator<Ptr<IPlugin>> externalPluginsIterator() override;
    bool addPlugin(Ptr<IPlugin> const&) override;
    bool preparePlugins() override;
    void loadPlugins() override;
    void loadExternalPlugins() override;
    bool registerPlugin(Ptr<IPlugin> const&) override;
    Ptr<IPlugin> _plugin(QString const&) const override;
    Ptr<IPlugin> requiredPlugin(QString const&) const override;
    bool unregisterPlugin(Ptr<IPlugin> const&) override;
    int protocolCount() override;
    IProtocol* protocolByIndex(int) override;
    IProtocol* protocolBySign(QString const&) override;
    bool canClose() override;
    Ptr<IZylServerPlugin> zylServer() override;
    Ptr<IHistoryPlugin> history() override;
    Ptr<ISettingsPlugin> settings() override;
    Ptr<ISecretPlugin> secret() override;
    Ptr<IAccountsPlugin> accounts() override;
    Network normalizeNetwork(QString const&) const override;
    Protocol normalizeProtocol(QString const&) const override;
    // Three overloads told apart by the second argument alone. Overriding one in a fake hides the
    // other two from calls through the fake's own type unless it brings them back with a using
    // declaration.
    QString normalizeAccountUin(QString const&, Protocol const&) const override;
    QString normalizeAccountUin(QString const&, IProtocol*) const override;
    QString normalizeAccountUin(QString const&, Network const&) const override;
    Protocol defaultProtocol(QString const&, Network const&) const override;
    Network networkForProtocol(Protocol const&) const override;

    // Nothing guards this list, so fill it before the code under test asks for the external
    // plug-ins.
    QList<Ptr<IPlugin>> external;
};
