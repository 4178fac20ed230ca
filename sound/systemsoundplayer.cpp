/*
 * Plays sounds along two separate paths: a file goes to a function found in a loaded library, a
 * program is turned into a list of words and launched.
 */
#include "systemsoundplayer.h"

#include "programlauncher.h"
#include "qtplayer/qtsoundentry.h"
#include <weftline/plugin/partlibrary.h>

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <vector>

namespace {

// Qt's player from the folder beside the library this code is in: the
// plug-in folder.
PlaySoundFile qtPlayer()
{
    // Looked up on the first call and kept, so a lookup that gave null is not tried again.
    static PlaySoundFile const player = [] {
        Dl_info self {};
        QString const folder = dladdr(reinterpret_cast<void*>(&qtPlayer), &self) && self.dli_fname
            ? QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath() + QLatin1Char('/')
            : QString();
        return reinterpret_cast<PlaySoundFile>(
            partLibraryEntry(folder + QLatin1String(kQtSoundFolder), kQtSoundLibrary, kQtSoundEntry));
    }();
    return player;
}

} // namespace

void CSystemSoundPlayer::playFile(QString const& a_fileName)
{
    // A null entry means no player, and the file is skipped.
    if (PlaySoundFile const play = qtPlayer())
        play(a_fileName);
}

void CSystemSoundPlayer::startProgram(QString const& a_program, QStringList const& a_arguments)
{
    // The program comes first, its arguments follow in their order.
    std::vector<QByteArray> words { QFile::encodeName(a_program) };
    for (QString const& argument : a_arguments)
        words.push_back(QFile::encodeName(argument));
    launchProgram(std::move(words));
}
