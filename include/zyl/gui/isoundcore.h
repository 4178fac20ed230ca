#pragma once

#include <weftline/smartobject/ismartobject.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The program's sound events: whether one is due, and which file it plays.
class ISoundCore : public virtual ISmartObject
{
public:
    // The installed sound schemas.
    virtual QStringList getSchemas() = 0;
    // A forced request plays whatever the switches say.
    virtual void playSound(QString const& a_event, bool a_force) = 0;
    // (display text, event name) in list order.
    virtual QList<QPair<QString, QString>> eventsList() = 0;
};
