/*
 * Splits the template and fills in the path: "aplay %1" with "/a b.wav" gives the program "aplay"
 * and the single argument "/a b.wav".
 */
#include "soundcommand.h"

#include <QProcess>

SoundCommand soundCommand(QString const& a_template, QString const& a_fileName)
{
    QStringList parts = QProcess::splitCommand(a_template);
    for (QString& part : parts)
        part.replace(QStringLiteral("%1"), a_fileName);
    SoundCommand command;
    if (!parts.isEmpty())
        command.program = parts.takeFirst();
    command.arguments = parts;
    return command;
}
