/*
 * Runs the contact-list plug-in on fake kernel objects. The constructor installs settings, GUI
 * core and active account before it creates and sets up the plug-in, window() starts it on demand,
 * and the destructor closes it before it withdraws the GUI core and accounts. The URL recorder
 * stands apart and catches web links while it lives.
 */
#include "window_world.h"

#include "contactlistplugin.h"
#include "contactlistwidget.h"

#include <QApplication>
#include <QDesktopServices>

CGeometryGuiCore::CGeometryGuiCore(Ptr<IZylApplication> const& a_application)
    : CStatusColourGuiCore(a_application)
    , m_controller(std::make_unique<CGeometryController>(this))
{
}

CGeometryGuiCore::~CGeometryGuiCore() = default;

CUrlRecorder::CUrlRecorder()
{
    // Qt finds the slot by its name, so "open" must match the slot below.
    for (char const* const scheme : { "http", "https" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

CUrlRecorder::~CUrlRecorder()
{
    for (char const* const scheme : { "http", "https" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void CUrlRecorder::open(QUrl const& a_url)
{
    opened.append(a_url);
}

CWindowWorld::CWindowWorld()
    : accounts(_new_ptr(new CFakeAccountManager))
{
    useSettings();
    geometryGui = _new_ptr(new CGeometryGuiCore(application));
    application->gui = geometryGui;
    accounts->active = account;
    core->accounts = accounts;
    contactList = _new_ptr(new CContactListPlugin(manager));
    contactList->init();
    contactList->setupInterconnections();
}

CWindowWorld::~CWindowWorld()
{
    // If the window was never started this is null, and every visible pop-up closes.
    closePopups(contactList->widget());
    contactList->close();
    contactList = nullptr;
    core->accounts = nullptr;
    accounts = nullptr;
    // The base world's GUI core returns before geometryGui is let go.
    application->gui = gui;
    geometryGui = nullptr;
}

CContactListWidget& CWindowWorld::window()
{
    if (!contactList->widget())
        contactList->start();
    return *contactList->widget();
}

void CWindowWorld::deactivate()
{
    accounts->active = nullptr;
}

void CWindowWorld::closePopups(QWidget* a_window)
{
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (widget != a_window && widget->isVisible() && widget->windowType() == Qt::Popup)
            widget->close();
    }
    // Carries out pending deleteLater calls now, without waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
