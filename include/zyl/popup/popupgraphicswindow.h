#pragma once

#include <zyl/popup/popupwindow.h>

#include <QGraphicsScene>
#include <QGraphicsView>

// A bottom-right pop-up whose content is a graphics scene of cards.
class CPopupGraphicsWindow : public CPopupWindow
{
    Q_OBJECT
public:
    explicit CPopupGraphicsWindow(Ptr<IGuiCore> const& a_guiCore);
    ~CPopupGraphicsWindow() override;

    QGraphicsView* view() { return &m_view; }
    QGraphicsScene* scene() { return &m_scene; }

protected:
    // A mouse release on the scene hides the frame.
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

    // The y at which a new card starts its slide.
    int startHeight() const { return m_startHeight; }
    void setStartHeight(int a_height) { m_startHeight = a_height; }

private:
    // The scene outlives the view that shows it.
    QGraphicsScene m_scene;
    QGraphicsView m_view;
    int m_startHeight;
};
