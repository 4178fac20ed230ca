#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/protocol/protocolrecords.h>

#include <QObject>
#include <QTimer>

#include <chrono>

// The service lines of a chat page's contact: a status change is told once
// it has held for a moment. An outage of our own connection takes every
// contact through the unknown status, then offline at the list's load,
// then back with its presence: none of that is the contact's, and a
// contact back in the status last told gives no line.
class CStatusLines : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettle { 3000 };

    explicit CStatusLines(Ptr<IZylContact> const& a_contact);

signals:
    // The line, made when the change came.
    void line(Ptr<IMessage> a_line);

private slots:
    void onContactChanged();
    void onSettled();

private:
    Ptr<IZylContact> m_contact;
    ContactStatus m_told;
    ContactStatus m_pendingStatus;
    Ptr<IMessage> m_pending;
    QTimer m_settle;
};
