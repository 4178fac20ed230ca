#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylcontact.h>

#include <QObject>

// Watches one sender of the blinking icon until it has no unread message.
class CBlinkItem : public QObject
{
    Q_OBJECT
public:
    CBlinkItem(QObject* a_parent, Ptr<IZylContact> const& a_contact);

signals:
    void allMessagesReaded(ZylContactPtr a_contact);

protected slots:
    void onUpdateProperties();

private:
    Ptr<IZylContact> m_contact;
};
