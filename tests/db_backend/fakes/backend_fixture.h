#pragma once

#include "history_files.h"
#include "notification/fakes/gui_fixture.h"
#include "support/qt_printers.h"
#include <zyl/db_backend/backend.h>

#include <QTemporaryDir>

inline void PrintTo(Buddy const& a_buddy, std::ostream* a_out)
{
    *a_out << a_buddy.uin.toStdString() << '@' << a_buddy.net.toStdString();
}

// A server time (seconds) the tests stamp records with.
inline constexpr qint64 kT = 1000000000;

// A back end on "history.sqlite" in a temporary folder, run on the test's
// thread, with small makers of the records it stores; what the user is
// told arrives as pop-ups of the recording GUI core.
class BackEndTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("history.sqlite"));
    }

    // Closing a closed back end does nothing harmful.
    void TearDown() override
    {
        m_backEnd.close();
        GuiFixture::TearDown();
    }

    static Buddy buddy(char const* a_uin, char const* a_net = "icq")
    {
        return Buddy { QString::fromUtf8(a_uin), QString::fromLatin1(a_net) };
    }

    static QDateTime at(qint64 a_seconds) { return QDateTime::fromSecsSinceEpoch(a_seconds); }

    static zyl::Conversation conversation(
        QSet<Buddy> const& a_talkers, qint64 a_start, qint64 a_finish = 0, quint64 a_serverId = 0)
    {
        zyl::Conversation record;
        record.talkers = a_talkers;
        record.dateStart = at(a_start);
        if (a_finish != 0)
            record.dateFinish = at(a_finish);
        record.serverId = a_serverId;
        record.fill = true;
        return record;
    }

    static zyl::Message message(
        quint64 a_conversation, Buddy const& a_from, Buddy const& a_to, QString const& a_text, qint64 a_time)
    {
        zyl::Message record;
        record.from = a_from;
        record.to = a_to;
        record.text = a_text;
        record.formattedText = a_text;
        record.time = a_time;
        record.fill = true;
        record.conversation.localId = a_conversation;
        return record;
    }

    QVariant value(QString const& a_select) const { return historyFiles::value(m_path, a_select); }
    QList<QVariantList> rows(QString const& a_select) const { return historyFiles::rows(m_path, a_select); }

    QTemporaryDir m_dir;
    QString m_path;
    CopyLogger m_owner;
    NHistory::db::CBackEnd m_backEnd { &m_owner };
};
