#pragma once

#include <QGraphicsItem>
#include <QObject>

class IProtocol;
class QGraphicsItemAnimation;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsTextItem;
class QTimeLine;

// One protocol's button on the start-up screen: its large icon and name, a
// frame labelled "войти" that hovering zooms open, and the link "настроить"
// below the name.
class CProtocolItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // The protocol belongs to its plug-in, which outlives the screen.
    explicit CProtocolItem(IProtocol* a_protocol);

    IProtocol* protocol() const { return m_protocol; }
    bool canLogin() const { return m_canLogin; }
    bool isConnecting() const { return m_connecting; }

    QRectF boundingRect() const override;
    void paint(QPainter* a_painter, QStyleOptionGraphicsItem const* a_option, QWidget* a_widget) override;

    // Whether the typed login suits the protocol; a change to true shakes
    // the icon, false greys it.
    void setCanLogin(bool a_canLogin);
    // The connecting look ("подключаюсь"); switching it off also zooms out.
    void setConnectingStatus(bool a_connecting);
    void zoomIn();
    void zoomOut();

signals:
    void clicked(CProtocolItem* a_item);
    void settingsClicked(CProtocolItem* a_item);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* a_event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* a_event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* a_event) override;

private:
    void makeEnterFrameZoomAnimation();
    void makeCanLoginAnimation();
    void setIconMode(bool a_normal);
    void placeLoginLabel();
    void placeSettingsLabel();

    IProtocol* m_protocol;
    QGraphicsPixmapItem* m_icon;
    QGraphicsTextItem* m_nameLabel;
    QGraphicsRectItem* m_frame;
    QGraphicsTextItem* m_loginLabel;
    QGraphicsTextItem* m_settingsLabel;
    QTimeLine* m_zoomTimeLine;
    QGraphicsItemAnimation* m_frameAnimation;
    bool m_canLogin = false;
    QTimeLine* m_shakeTimeLine;
    QGraphicsItemAnimation* m_iconAnimation;
    bool m_connecting = false;
    // Down to the link's bottom.
    qreal m_height = 0;
};
