#pragma once

#include <weftline/reference/ptr.h>

#include <QEvent>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSplitter>
#include <QString>
#include <QWidget>

class IGuiCore;
class ISettingsPlugin;
class QScreen;

// The record of one window the geometry controller keeps.
class CWindowItem
{
public:
    enum ControlType
    {
        Window = 0,
    };

    CWindowItem(QString const& a_name, QWidget* a_widget, QRectF const& a_default, ControlType a_type);
    // Copies all but the last applied geometry.
    CWindowItem& operator=(CWindowItem const& a_other);
    // The same name or, failing that, the same widget.
    bool operator==(CWindowItem const& a_other) const;

    QString name;
    QPointer<QWidget> widget;
    ControlType controlType;
    // The client geometry the controller itself applied last.
    QRect lastApplied;
    // Fractions of the work area.
    QRectF defaultRect;
    // Placed before the window manager framed the window, whose frame was
    // then taken as its client area: the place is applied again once the
    // frame is known, and nothing is saved before.
    bool awaitingFrame = false;
};

// Keeps the main windows where the user put them and the splitters as the
// user set them, as fractions of the work area in the active Zyl account's
// settings, and puts them back when they register, when the stored value
// changes and when the work area changes.
class CGeometryController : public QObject
{
    Q_OBJECT
public:
    explicit CGeometryController(IGuiCore* a_guiCore);
    ~CGeometryController() override;

    // False for a name that is already registered.
    bool registerWindow(QString const& a_name, QWidget* a_widget, QRectF const& a_default,
        CWindowItem::ControlType a_type = CWindowItem::Window);
    bool unregWindow(QString const& a_name);
    CWindowItem* windowByName(QString const& a_name) const;
    // Splitters that share a name share their state.
    void registerSplitter(QString const& a_name, QSplitter* a_splitter);

signals:
    // A registered window was shown, moved or resized.
    void windowPlaced(QString const& a_name);

public:
    void correctSplitter(QSplitter* a_splitter);
    QRect convertToScreen(QRectF const& a_relative) const;
    // The frame fitted into the work area, as the client geometry to set.
    QRect ensureVisible(CWindowItem* a_item, QRect const& a_frame);
    void correctGeometry(CWindowItem* a_item);
    void saveGeometry(CWindowItem* a_item);

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private slots:
    void onSettingsUpdated(QString const& a_settingName, QString const& a_settingGroup);
    void onScreenResized();
    void onPrimaryScreenChanged(QScreen* a_screen);
    void onSplitterMoved(int a_pos, int a_index);
    void unregSplitter(QObject* a_object);

private:
    Ptr<ISettingsPlugin> settings() const;
    void correctAll();
    void followScreen(QScreen* a_screen);
    void applyOnceFramed(CWindowItem* a_item, QEvent::Type a_event);

    QHash<QString, CWindowItem*> m_windows;
    // Guarded as objects: a splitter being destroyed is no splitter any more.
    QHash<QString, QList<QPointer<QObject>>> m_splitters;
    IGuiCore* m_guiCore;
    QPointer<QScreen> m_screen;
    bool m_saving = false;
};
