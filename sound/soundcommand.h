#pragma once

#include <QString>
#include <QStringList>

// The program and arguments of an external sound command.
struct SoundCommand
{
    QString program;
    QStringList arguments;
};

// The template is split as a command line first (blanks separate, double
// quotes group) and "%1" is then replaced in each part, so that the path
// stays within its part whatever it holds. An empty program means nothing
// is to be started.
SoundCommand soundCommand(QString const& a_template, QString const& a_fileName);
