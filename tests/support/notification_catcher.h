#pragma once

#include <QObject>
#include <QStringList>

// Takes the user notifications posted while it lives, before any handler
// shows them.
class CNotificationCatcher : public QObject
{
public:
    CNotificationCatcher();

    // The messages posted since the last call, oldest first.
    QStringList take();

protected:
    bool eventFilter(QObject* a_watched, QEvent* a_event) override;

private:
    QStringList m_posted;
};
