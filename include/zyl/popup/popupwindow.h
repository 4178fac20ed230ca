#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/weak.h>

#include <QFrame>

class IGuiCore;
class IZylApplication;
class IZylCore;
class QGridLayout;
class QTimeLine;

// The base of every pop-up: a top-level frame that stays on top, fades in
// along its time line and says when it goes away. It keeps the application
// and the kernel core, and reaches the GUI core (which owns pop-ups) only
// through a weak link.
class CPopupWindow : public QFrame
{
    Q_OBJECT
public:
    enum PopupPosition
    {
        // Placed and stacked by the pool; frameless.
        RightBottom = 0,
        // Centred by the GUI core; framed; never listed by the pool.
        Center = 1,
    };

    CPopupWindow(Ptr<IGuiCore> const& a_guiCore, PopupPosition a_position, QString const& a_title);
    ~CPopupWindow() override;

    // The identity under which the pool refuses a second pop-up.
    virtual QString id() const = 0;

    PopupPosition popupPosition() const;
    void moveToCenter();
    int getSettingsHeight() const;
    int getSettingsWidth() const;

    // Null once the GUI core is gone.
    Ptr<IGuiCore> guiCore() const;
    Ptr<IZylApplication> const& application() const { return m_application; }
    Ptr<IZylCore> const& zylCore() const { return m_core; }

    QTimeLine* timeLine() const { return m_timeLine; }
    bool opacityFollowsTimeLine() const { return m_opacityFlag; }

signals:
    void beforeClose(CPopupWindow* a_popup);

public slots:
    // The time line's value, 0 to 1.
    virtual void updateStep(qreal a_step);

protected:
    void resizeEvent(QResizeEvent* a_event) override;
    void closeEvent(QCloseEvent* a_event) override;
    void showEvent(QShowEvent* a_event) override;
    void hideEvent(QHideEvent* a_event) override;

    QGridLayout* gridLayout() const { return m_layout; }
    void setOpacityFollowsTimeLine(bool a_follows) { m_opacityFlag = a_follows; }
    // Rewinds and starts the time line.
    void startTimeLine();
    // Once the content is built: fades in, takes its size and, at Center,
    // is centred.
    void present();
    // Takes the size the content needs. A pop-up of fixed width grows or
    // shrinks in height until word-wrapped text shows whole.
    void fitToContents();
    // The notification setting as an int; 0 without a settings plug-in.
    int notificationSetting(QString const& a_key) const;

private:
    // Released in the reverse order: the GUI core's link, the core, the
    // application.
    Ptr<IZylApplication> m_application;
    Ptr<IZylCore> m_core;
    weak_link<IGuiCore> m_guiCore;
    QGridLayout* m_layout;
    QTimeLine* m_timeLine;
    bool m_opacityFlag = true;
    PopupPosition m_position;
};
