#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/ptr.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylcore.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>

class IPlugin;

// What both message views share: the messages shown, in creation order with
// the id each got on arrival (1, 2, 3 ... since the last clear), and where a
// new one goes.
class CBaseMessageView : public CopyLogger
{
public:
    explicit CBaseMessageView(Ptr<IPlugin> const& a_plugin);
    virtual ~CBaseMessageView();

    // The index of the message the new one now follows, -1 when it stands
    // first, -2 when it is shown already (nothing changes then).
    virtual int insertMessage(Ptr<IMessage> const& a_message);
    virtual void clearMessages();

    // The plain view's date text.
    static QString dateFormat(QDateTime const& a_time);

protected:
    Ptr<IGuiCore> m_gui;
    Ptr<IZylApplication> m_application;
    Ptr<IZylCore> m_core;
    QList<QPair<int, Ptr<IMessage>>> m_messages;
    QSet<Ptr<IMessage>> m_shownMessages;

private:
    int m_lastId = 0;
};
