#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <memory>

// How the sound plug-in makes a sound: a file played by Qt's sound player,
// or a program started detached with its arguments, through no shell.
class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    virtual void playFile(QString const& a_fileName) = 0;
    virtual void startProgram(QString const& a_program, QStringList const& a_arguments) = 0;
};

// The sound plug-in's object, found with qobject_cast on it, takes another
// player through this.
class ISoundPlayerSeam
{
public:
    virtual ~ISoundPlayerSeam() = default;
    // Null puts the program's own player back.
    virtual void setSoundPlayer(std::shared_ptr<ISoundPlayer> a_player) = 0;
};

#define ZYL_SOUND_PLAYER_SEAM_IID "ru.weftline.zyl.SoundPlayerSeam/1"

Q_DECLARE_INTERFACE(ISoundPlayerSeam, ZYL_SOUND_PLAYER_SEAM_IID)
