/*
 * Checks which sound files the sound core asks to have played, without playing one. The fixture
 * joins a CSoundCore to a fake GUI world and spies on playSoundSignal, whose first argument is the
 * file's path. Tests call playSound directly or let a fake account announce status changes, then
 * compare the recorded paths with those built by sound(). The last test leaves the temporary
 * folders and reads the WAV headers of the shipped schemas.
 */
#include "support/fakes/gui_world.h"
#include "support/qt_printers.h"
#include <zyl/settings/settingnames.h>
#include <zyl/soundcore/soundcore.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

using namespace NSettings::NSound;

// A Zyl account whose status the test sets and announces.
class CStatusAccount : public CFakeZylAccount
{
public:
    ContactStatus status() const override { return current; }
    // The status is stored before the signal goes out, because a listener that answers
    // updateProperties by asking for status() must find the new value.
    void become(int a_status)
    {
        current = a_status;
        emit updateProperties();
    }

    ContactStatus current = ContactStatus::Offline;
};

class SoundCoreTest : public testing::Test
{
protected:
    // The members, the sound core among them, exist before this body runs, so the core has to look
    // the folder up when it needs it rather than keep an early copy. Only the schema folders are
    // made, not the WAV files: the requests are checked, not the playback.
    SoundCoreTest()
    {
        QDir(folder.path()).mkpath(QStringLiteral("Default"));
        QDir(folder.path()).mkpath(QStringLiteral("Loud"));
        // Ends in a slash because sound() appends the schema's name directly, giving for example
        // "<folder>/Default/newmessage.wav".
        world.paths->sounds = folder.path() + QLatin1Char('/');
    }
    QStringList played() const
    {
        QStringList files;
        for (QList<QVariant> const& emitted : *spy)
            files.append(emitted[0].toString());
        return files;
    }
    QString sound(QString const& a_schema, QString const& a_event) const
    {
        return world.paths->sounds + a_schema + QLatin1Char('/') + a_event + QStringLiteral(".wav");
    }
    // Like become(), sets the state first and announces it afterwards, so that a listener can
    // already see the account as the active one.
    void activate(Ptr<CStatusAccount> const& a_account)
    {
        world.accounts->active = a_account;
        emit world.accounts->zylAccountActivated(a_account);
    }

    QTemporaryDir folder;
    CGuiWorld world;
    // Order matters in these members: the core needs the world's application, and the spy needs
    // the core.
    Ptr<CSoundCore> sounds = _new_ptr(new CSoundCore(world.application));
    std::unique_ptr<QSignalSpy> spy = std::make_unique<QSignalSpy>(sounds.get(), &CSoundCore::playSoundSignal);
    Ptr<CStatusAccount> account = _new_ptr(new CStatusAccount);
};

} // namespace

TEST_F(SoundCoreTest, aNewMessageWithTheDefaultsPlaysTheDefaultSchemasFile)
{
    sounds->playSound(QStringLiteral("newmessage"), false);
    EXPECT_EQ(played(), QStringList({ sound(QStringLiteral("Default"), QStringLiteral("newmessage")) }));
}

TEST_F(SoundCoreTest, switchedOffOnlyForcedRequestsPlay)
{
    // True under this key silences unforced sounds, whatever the key's name suggests; false lets
    // them through again.
    world.settings->setSharedSetting(souundOn, true, groupName);
    sounds->playSound(QStringLiteral("newmessage"), false);
    EXPECT_TRUE(played().isEmpty());
    sounds->playSound(QStringLiteral("newmessage"), true);
    EXPECT_EQ(played().size(), 1);
    world.settings->setSharedSetting(souundOn, false, groupName);
    // A key named after an event governs that event alone, and false mutes it. The count therefore
    // stays at the one forced sound.
    world.settings->setSharedSetting(QStringLiteral("connect"), false, groupName);
    sounds->playSound(QStringLiteral("connect"), false);
    EXPECT_EQ(played().size(), 1);
}

TEST_F(SoundCoreTest, aMissingSchemaFallsBackToTheDefault)
{
    world.settings->setSharedSetting(soundSchema, QStringLiteral("Missing"), groupName);
    sounds->playSound(QStringLiteral("newmessage"), false);
    EXPECT_EQ(played(), QStringList({ sound(QStringLiteral("Default"), QStringLiteral("newmessage")) }));
    // The fallback is also written back to the settings, so the missing schema's name is gone
    // after the first sound.
    EXPECT_EQ(world.settings->sharedSetting(soundSchema, groupName), QVariant(QStringLiteral("Default")));
    world.settings->setSharedSetting(soundSchema, QStringLiteral("Loud"), groupName);
    sounds->playSound(QStringLiteral("newmessage"), false);
    EXPECT_EQ(played().last(), sound(QStringLiteral("Loud"), QStringLiteral("newmessage")));
}

TEST_F(SoundCoreTest, listsItsEventsAndTheSchemaFolders)
{
    QList<QPair<QString, QString>> const events = sounds->eventsList();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0], qMakePair(QStringLiteral("Подключение к сети"), QStringLiteral("connect")));
    EXPECT_EQ(events[2].second, QStringLiteral("newmessage"));
    QStringList schemas = sounds->getSchemas();
    // Sorted so that the test does not depend on the order in which the folders are listed.
    schemas.sort();
    EXPECT_EQ(schemas, QStringList({ QStringLiteral("Default"), QStringLiteral("Loud") }));
}

TEST_F(SoundCoreTest, theActiveAccountComingOnlineAndGoingOfflineIsHeard)
{
    activate(account);
    // Gives the core a known starting status. Its own sound is cleared away, leaving the three
    // changes that follow.
    account->become(ContactStatus::Offline);
    spy->clear();
    // Offline to Away counts as connecting, Away to Online is silent and Online to Offline counts
    // as disconnecting: three changes, two sounds.
    account->become(ContactStatus::Away);
    account->become(ContactStatus::Online);
    account->become(ContactStatus::Offline);
    EXPECT_EQ(played(),
        QStringList({ sound(QStringLiteral("Default"), QStringLiteral("connect")),
            sound(QStringLiteral("Default"), QStringLiteral("disconnect")) }));
}

TEST_F(SoundCoreTest, theFirstStatusSeenOfflineIsHeardAndUnknownIsNot)
{
    activate(account);
    // Unknown makes no sound, yet the Offline after it is heard although the account was never
    // seen online.
    account->become(ContactStatus::Unknown);
    EXPECT_TRUE(played().isEmpty());
    account->become(ContactStatus::Offline);
    EXPECT_EQ(played(), QStringList({ sound(QStringLiteral("Default"), QStringLiteral("disconnect")) }));
}

TEST_F(SoundCoreTest, aDeactivatedAccountIsNoLongerFollowedAndAReactivatedOneOnce)
{
    activate(account);
    // Activated twice on purpose: if the core followed the account twice, going online would be
    // recorded as two sounds instead of one.
    activate(account);
    account->become(ContactStatus::Online);
    EXPECT_EQ(played().size(), 1);
    emit world.accounts->zylAccountDeactivated(account);
    account->become(ContactStatus::Offline);
    EXPECT_EQ(played().size(), 1);
}

// The shipped schemas: each holds a short mono or stereo PCM WAV file for
// every event, so that the sound page's list and its play button have
// something to offer.
TEST_F(SoundCoreTest, everyShippedSchemaHasAShortWaveForEachEvent)
{
    // Both getSchemas() and the sound() helper go by this path, so changing it turns the fixture
    // towards the shipped files.
    world.paths->sounds = QStringLiteral(ZYL_SHARED_DATA "/sounds/");
    QStringList const schemas = sounds->getSchemas();
    // Without this check an empty list of schemas would skip the loop and pass.
    EXPECT_TRUE(schemas.contains(QStringLiteral("Default"))) << schemas.join(QLatin1Char(' ')).toStdString();
    for (QString const& schema : schemas)
        for (QPair<QString, QString> const& event : sounds->eventsList()) {
            QString const path = sound(schema, event.second);
            SCOPED_TRACE(path.toStdString());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // A plain PCM WAV header takes 44 bytes. Asserting the full length keeps the reads at
            // fixed offsets below inside the array.
            QByteArray const header = file.read(44);
            ASSERT_EQ(header.size(), 44);
            EXPECT_EQ(header.mid(0, 4), QByteArray("RIFF"));
            // Bytes 4 to 7 hold a size that differs from file to file, so the comparison resumes
            // at byte 8.
            EXPECT_EQ(header.mid(8, 8), QByteArray("WAVEfmt "));
            EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 20), 1); // PCM
            quint32 const bytesPerSecond = qFromLittleEndian<quint32>(header.constData() + 28);
            ASSERT_GT(bytesPerSecond, 0u);
            // The whole file, header included, is set against two seconds of data. At 44100 Hz,
            // mono and 16 bits, the rate is 88200 bytes per second and the file must stay below
            // 176400 bytes.
            EXPECT_LT(file.size(), 2 * qint64(bytesPerSecond)); // under two seconds
        }
}
