#pragma once

#include "messaging_fixture.h"
#include "mrimfilepeer.h"
#include "mrimwire.h"
#include "requests/mrimfiletransferrequest.h"
#include "support/event_wait.h"

#include <zyl/protocol/iconnectionrequest.h>
#include <zyl/protocol/protocolproperties.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// What one transfer request emitted, in order: "started", "progress NAME
// FILEDONE FILESIZE TOTALDONE TOTALSIZE", "complete", "failed", "destroyed";
// and the failure it gave.
class TransferWatch
{
public:
    explicit TransferWatch(IConnectionRequest* a_request)
    {
        using NZylNetwork::NMailRu::CMrimFileTransferRequest;
        auto* const request = qobject_cast<CMrimFileTransferRequest*>(a_request->getQObject());
        QObject::connect(request, &CMrimFileTransferRequest::started, &m_context, [this] { events << "started"; });
        QObject::connect(request, &CMrimFileTransferRequest::progress, &m_context,
            [this](QString const& a_name, quint64 a_fileDone, quint64 a_fileSize, quint64 a_totalDone,
                quint64 a_totalSize) {
                events << QStringLiteral("progress %1 %2 %3 %4 %5")
                              .arg(a_name)
                              .arg(a_fileDone)
                              .arg(a_fileSize)
                              .arg(a_totalDone)
                              .arg(a_totalSize);
            });
        QObject::connect(request, &CMrimFileTransferRequest::complete, &m_context, [this] { events << "complete"; });
        QObject::connect(request, &CMrimFileTransferRequest::failed, &m_context, [this, request] {
            events << "failed";
            failure = request->parameterValue(NRequests::transferFailure).toString();
        });
        QObject::connect(request, &QObject::destroyed, &m_context, [this] { events << "destroyed"; });
    }

    bool has(QString const& a_event) const { return events.contains(a_event); }
    QStringList progress() const { return events.filter(QRegularExpression(QStringLiteral("^progress "))); }
    bool ended() const { return has(QStringLiteral("complete")) || has(QStringLiteral("failed")); }

    QStringList events;
    // Why it failed, as the request said.
    QString failure;

private:
    QObject m_context;
};

// ann and bob signed on to the stand-in, with folders of their own for the
// files they send and receive, and the transfer's debug lines kept.
class MrimTransferTest : public MrimMessagingTest
{
protected:
    static constexpr quint32 kOffer = 0x1026;
    static constexpr quint32 kAcknowledgement = 0x1027;

    MrimTransferTest()
    {
        s_lines.clear();
        m_previousHandler = qInstallMessageHandler(&MrimTransferTest::keep);
        QDir(m_folders.path()).mkpath(QStringLiteral("out"));
        QDir(m_folders.path()).mkpath(QStringLiteral("in"));
    }
    ~MrimTransferTest() override { qInstallMessageHandler(m_previousHandler); }

    QString outPath(QString const& a_name) const { return m_folders.path() + QStringLiteral("/out/") + a_name; }
    // The receiving folder, written without a trailing slash.
    QString inFolder() const { return m_folders.path() + QStringLiteral("/in"); }
    QString inPath(QString const& a_name) const { return inFolder() + QLatin1Char('/') + a_name; }

    static QString writeFile(QString const& a_path, QByteArray const& a_bytes)
    {
        QFile file(a_path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(a_bytes);
        return a_path;
    }
    static QByteArray readFile(QString const& a_path)
    {
        QFile file(a_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The newest request the account was given, watched from now on.
    TransferWatch* watchLast(MrimSession const& a_session)
    {
        m_watches.push_back(std::make_unique<TransferWatch>(a_session.account.requests.last()));
        return m_watches.back().get();
    }

    // ann's offer of a.txt ("abc") to bob, which the stand-in keeps to
    // itself so that the test plays bob's side; null when it was never sent.
    TransferWatch* heldOffer(MrimSession const& a_ann)
    {
        m_standIn.fault(kOffer, NSandbox::NMrim::CMrimStandIn::Fault::Silence);
        a_ann.connection->sendFiles(QStringLiteral("bob@mail.ru"), { writeFile(outPath("a.txt"), "abc") });
        TransferWatch* const watch = watchLast(a_ann);
        return waitForSent(0, kOffer) ? watch : nullptr;
    }

    // An offer from ann that the stand-in brings to a_bob, from a_addresses:
    // his request of it, watched, or null when it never came.
    TransferWatch* offerToBob(
        MrimSession const& a_bob, quint32 a_cookie, quint32 a_total, QString const& a_files, QString const& a_addresses)
    {
        m_standIn.injectFileOffer(
            QStringLiteral("ann@mail.ru"), QStringLiteral("bob@mail.ru"), a_cookie, a_total, a_files, a_addresses);
        return waitForCall(a_bob, "onRequest") ? watchLast(a_bob) : nullptr;
    }

    // The offers or acknowledgements a stand-in connection sent.
    bool waitForSent(int a_connection, quint32 a_msg, int a_count = 1)
    {
        return eventWait::until([&] { return sent(a_connection, a_msg).size() >= a_count; });
    }

    // The port in the address list of ann's first recorded offer.
    quint16 annListeningPort()
    {
        NSandbox::NMrim::WireReader reader(sent(0, kOffer).value(0).body);
        QByteArray peer;
        quint32 number = 0;
        QByteArray params;
        reader.lps(peer);
        reader.ul(number);
        reader.ul(number);
        reader.lps(params);
        NSandbox::NMrim::WireReader block(params);
        QByteArray files;
        QByteArray unicode;
        QByteArray addresses;
        block.lps(files);
        block.lps(unicode);
        block.lps(addresses);
        return quint16(
            QString::fromUtf8(addresses).section(QLatin1Char(':'), 1).section(QLatin1Char(';'), 0, 0).toUInt());
    }

    static bool logged(QString const& a_line) { return s_lines.contains(a_line); }
    static QStringList loggedStarting(QString const& a_start)
    {
        QStringList found;
        for (QString const& line : s_lines) {
            if (line.startsWith(a_start))
                found << line;
        }
        return found;
    }
    static bool waitForLog(QString const& a_line)
    {
        return eventWait::until([&] { return logged(a_line); });
    }

    static inline QStringList s_lines;
    QTemporaryDir m_folders;
    std::vector<std::unique_ptr<TransferWatch>> m_watches;

private:
    static void keep(QtMsgType, QMessageLogContext const& a_context, QString const& a_text)
    {
        if (QLatin1String(a_context.category) == QLatin1String("zyl.network"))
            s_lines << a_text;
    }

    QtMessageHandler m_previousHandler = nullptr;
};
