#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/guipluginfactories.h>
#include <zyl/kernel/izylaccount.h>

#include <QApplication>

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSystemTrayIcon>

#include <memory>

class CApplication;
class CImageRepository;
class CStartWarmUp;
class CZylMenu;
class IImagePathResolver;
class IImageRepository;
class IProtocolPlugin;
class ISettingsPlugin;
class IZylCore;
class QAction;
class QTimer;
namespace paths {
class CUserFolderLock;
}

// The application object: owns the Qt application object, the tray icon,
// the pixmap cache and the cores, starts them in order and shuts them down.
class CZylApplication : public CSmartObjectEx<ISmartObject>, public virtual IZylApplication
{
    Q_OBJECT
public:
    // The GUI core makes its built-in plug-ins from the table.
    CZylApplication(int& a_argc, char** a_argv, GuiPluginFactories a_guiPlugins);
    ~CZylApplication() override;

    void init();

    int exec() override;
    Ptr<IZylCore> zylCore() const override;
    Ptr<IGuiCore> guiCore() const override;
    Ptr<IImageRepository> imageRepository() override;
    QDateTime startTime() const override;
    int workTime() const override;
    QApplication* application() override;
    Ptr<ISettingsPlugin> settings() override;
    void changeIcon() override;
    Ptr<IImagePathResolver const> imagePathResolver() const override;
    void addIconAction(QAction* a_action) override;

    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

    QSystemTrayIcon* trayIcon() const { return m_icon; }
    CZylMenu* trayMenu() const { return m_trayMenu; }

signals:
    void anotherExit();

public slots:
    void start();
    void onTrayMenuActivated(QSystemTrayIcon::ActivationReason a_reason);
    void quit() override;
    void canDestroy() override;
    void message(QString const& a_text, QString const& a_title);

protected slots:
    void loadPlugins();
    void loadExternalPlugins();
    void onZylAccountActivated(ZylAccountPtr a_account);
    void onZylServerReady();
    void onSettingsClicked();
    void onSettingsChanged(QString const& a_key, QString const& a_group);
    void onNewUinRegistered();
    void checkAnother();
    void showAccountStatusesMenu();

private slots:
    void onCounterTimer();

private:
    void createTrayMenu();
    // The tool tip of the tray icon for the active Zyl account (null: none).
    void updateTrayToolTip(Ptr<IZylAccount> const& a_account);
    void createImageRepository();
    void createZylCore();
    void createUiCore();
    // Says that another run holds the profiles and ends the event loop.
    void refuseBesideAnotherRun();
    // Tells the user why no profile was read, and ends the run.
    void refuseToStart(QString const& a_message);

    int m_argc;
    char** m_argv;
    GuiPluginFactories m_guiPlugins;
    QSystemTrayIcon* m_icon = nullptr;
    CApplication* m_application = nullptr;
    QDateTime m_startTime;
    Ptr<IZylCore> m_core;
    Ptr<IGuiCore> m_guiCore;
    Ptr<CImageRepository> m_images;
    QString zylOfflinePath;
    QString zylIconPath;
    QAction* m_statusAction = nullptr;
    CZylMenu* m_trayMenu = nullptr;
    QAction* m_exitAction = nullptr;
    QTimer* m_counterTimer;
    std::unique_ptr<CStartWarmUp> m_warmUp;
    // Held to the end of the process.
    std::unique_ptr<paths::CUserFolderLock> m_userFolderLock;
    // The protocol plug-ins of the session that quit, told of the process's
    // end once the event loop is over; their roots live to that end.
    QList<IProtocolPlugin*> m_protocolPlugins;
    QElapsedTimer m_anotherRunWait;
};

// Constructs the application object, takes its first reference and runs init().
Ptr<IZylApplication> gCreateZylApplication(int& a_argc, char** a_argv, GuiPluginFactories a_guiPlugins);
