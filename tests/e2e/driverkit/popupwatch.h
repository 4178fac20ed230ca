#pragma once

#include <QObject>
#include <QSet>

#include <functional>

class QGraphicsScene;
class QWidget;

// Hands each pop-up to its callback when it is shown and whenever its scene
// changes, as a card is added to a pop-up already shown: a pop-up is seen
// when it is made, not when a poll finds it on the screen.
class CPopupWatch : public QObject
{
public:
    using Seen = std::function<void(QWidget*)>;

    void start(Seen a_seen);

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private:
    void watchScenes(QWidget* a_popup);

    Seen m_seen;
    QSet<QGraphicsScene*> m_scenes;
};
