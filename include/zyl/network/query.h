#pragma once

#include <zyl/protocol/protocolproperties.h>

#include <QList>
#include <QObject>

namespace NZylNetwork {

// One asynchronous protocol operation of a connection. It is started once,
// ends through exactly one of complete() and failed(), and deletes itself
// from the event loop after either, so that the slots connected to them may
// still read it. It fails when its Qt parent goes.
class CQuery : public QObject
{
    Q_OBJECT
public:
    explicit CQuery(QObject* a_parent);

    // Connect complete() or failed() directly to a slot or signal of the
    // receiver, given as SLOT() or SIGNAL() text; false when that fails.
    bool addCallback(QObject* a_receiver, char const* a_member);
    bool addErrback(QObject* a_receiver, char const* a_member);
    // a_next starts when this query completes, and fails without starting
    // when this one fails.
    bool addNextQuery(CQuery* a_next);

    // The codes newest first; lastError() is 0 while there is none.
    void addError(NErrors::ProtocolErrors a_code);
    QList<NErrors::ProtocolErrors> errors() const;
    bool hasErrors() const;
    NErrors::ProtocolErrors lastError() const;

    void setActionCookie(quint64 a_cookie);
    quint64 actionCookie() const;

    // Whether complete() or failed() has been emitted.
    bool hasEnded() const;
    // Ends a query that will hear no answer: records the code and fails it,
    // unless it has ended already.
    void failWith(NErrors::ProtocolErrors a_code);
    // For a query that waits for a server's answer: it fails with 16 unless
    // it has ended kReplyTimeoutMs (scaled) from now, as a server may never
    // answer. A later call starts the wait again.
    void failUnlessAnswered();

    static constexpr int kReplyTimeoutMs = 30000;

signals:
    void complete();
    void failed();

public slots:
    virtual void start() = 0;
    // start() for every caller of the plug-in: a protocol exception that
    // leaves it fails the query with 16 instead of leaving the plug-in.
    void launch();
    void selfDestroy();

private slots:
    // Emits failed() unless the query has ended already.
    void failUnlessEnded();

private:
    QList<NErrors::ProtocolErrors> m_errors;
    quint64 m_cookie = 0;
    bool m_ended = false;
    // Counts the waits started, so that only the newest one ends the query.
    quint32 m_answerWait = 0;
};

} // namespace NZylNetwork
