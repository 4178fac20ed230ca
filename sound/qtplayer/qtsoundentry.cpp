/*
 * Exports one function that plays a file with QSound, under an unmangled name so that it can be
 * found at run time.
 */
#include "qtsoundentry.h"

#include <QSound>

extern "C" Q_DECL_EXPORT void zylPlaySoundFile(QString const& a_fileName)
{
    QSound::play(a_fileName);
}
