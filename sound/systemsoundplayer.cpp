#include "systemsoundplayer.h"

#include <QProcess>
#include <QSound>

void CSystemSoundPlayer::playFile(QString const& a_fileName)
{
    QSound::play(a_fileName);
}

void CSystemSoundPlayer::startProgram(QString const& a_program, QStringList const& a_arguments)
{
    QProcess::startDetached(a_program, a_arguments);
}
