#pragma once

#include "contactlist_world.h"

#include <weftline/reference/ptr.h>
#include <zyl/guicore/geometrycontroller.h>

#include <QList>
#include <QUrl>
#include <QWidget>

#include <memory>

class CContactListPlugin;
class CContactListWidget;

// A GUI core with a real geometry controller, as the window registers with
// one.
class CGeometryGuiCore : public CStatusColourGuiCore
{
public:
    explicit CGeometryGuiCore(Ptr<IZylApplication> const& a_application);
    ~CGeometryGuiCore() override;

    CGeometryController* geometryController() const override { return m_controller.get(); }
    void quit(bool a_force) override { quits.append(a_force); }

    QList<bool> quits;

private:
    std::unique_ptr<CGeometryController> m_controller;
};

// Records the links that reach the desktop's handler, so that no browser
// starts.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    CUrlRecorder();
    ~CUrlRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(QUrl const& a_url);
};

// The contact-list world with the program's settings, an account manager
// whose active Zyl account is the world's, a GUI core with a geometry
// controller and the contact-list plug-in, set up and not yet started.
class CWindowWorld : public CContactListWorld
{
public:
    CWindowWorld();
    ~CWindowWorld();

    // The plug-in's window, started on first use.
    CContactListWidget& window();
    // No Zyl account is active from now on.
    void deactivate();
    // The top-level widgets of the type that are shown now.
    template <class W> QList<W*> shownTopLevels() const
    {
        QList<W*> found;
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            if (auto* const typed = qobject_cast<W*>(widget); typed && typed->isVisible())
                found.append(typed);
        }
        return found;
    }
    // Closes every shown pop-up but the window.
    static void closePopups(QWidget* a_window);

    Ptr<CGeometryGuiCore> geometryGui;
    Ptr<CFakeAccountManager> accounts;
    Ptr<CContactListPlugin> contactList;
};
