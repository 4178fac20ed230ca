#include "systemsoundplayer.h"

#include "qtplayer/qtsoundentry.h"
#include <weftline/plugin/partlibrary.h>

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Qt's player from the folder beside the library this code is in: the
// plug-in folder.
PlaySoundFile qtPlayer()
{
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
    if (PlaySoundFile const play = qtPlayer())
        play(a_fileName);
}

// posix_spawn lets the child share the program's memory until its exec,
// where a fork (QProcess's way) copies the page tables of the whole program
// first. Even so the caller waits for the child's exec, with each message's
// sound: the player is spawned, and reaped so that it leaves no zombie
// behind, on a thread of its own, and the GUI thread only hands the words
// over. A thread that cannot start plays nothing.
void CSystemSoundPlayer::startProgram(QString const& a_program, QStringList const& a_arguments)
{
    std::vector<QByteArray> words { QFile::encodeName(a_program) };
    for (QString const& argument : a_arguments)
        words.push_back(QFile::encodeName(argument));
    try {
        std::thread([words = std::move(words)]() mutable {
            std::vector<char*> argv;
            for (QByteArray& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            pid_t child = 0;
            if (posix_spawnp(&child, argv.front(), nullptr, nullptr, argv.data(), environ) == 0)
                waitpid(child, nullptr, 0);
        }).detach();
    } catch (std::system_error const&) {
    }
}
