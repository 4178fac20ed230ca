#pragma once

#include <zyl/plugins/isoundplayer.h>

// The program's own player: QSound for files, from its library loaded on
// the first file, a spawned process for programs. A start that fails is
// not reported: the sound is simply not heard.
class CSystemSoundPlayer : public ISoundPlayer
{
public:
    void playFile(QString const& a_fileName) override;
    void startProgram(QString const& a_program, QStringList const& a_arguments) override;
};
