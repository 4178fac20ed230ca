#pragma once

#include <QString>

// Qt's sound player in a library of its own, in the folder "multimedia" of
// the plug-in folder: the sound plug-in loads it when it first plays a file
// itself, so that QtMultimedia and the sound libraries it links stay out of
// memory while the external program plays the sounds, as it does by
// default.
using PlaySoundFile = void (*)(QString const& a_fileName);

inline constexpr char kQtSoundFolder[] = "multimedia/";
inline constexpr char kQtSoundLibrary[] = "libzylqtsound.so";
inline constexpr char kQtSoundEntry[] = "zylPlaySoundFile";
