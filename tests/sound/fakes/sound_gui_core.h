#pragma once

#include "support/fakes/null_services.h"
#include <weftline/smartobject/smartobject.h>
#include <zyl/gui/isoundcore.h>
#include <zyl/plugins/isoundplayer.h>

#include <QList>
#include <QStringList>

// A sound core that plays nothing itself: the test makes it emit.
class CEmittingSoundCore : public CSmartObjectEx<ISmartObject>, public virtual ISoundCore
{
    Q_OBJECT

public:
    QStringList getSchemas() override { return {}; }
    void playSound(QString const&, bool) override { }
    QList<QPair<QString, QString>> eventsList() override { return {}; }

signals:
    void playSoundSignal(QString const& a_fileName);
};

class CSoundGuiCore : public CNullGuiCore
{
public:
    Ptr<ISoundCore> soundCore() override { return sounds; }

    Ptr<CEmittingSoundCore> sounds = _new_ptr(new CEmittingSoundCore);
};

// What the plug-in asked to be played: the files given to Qt's player, and
// each program started, followed by its arguments.
class CRecordingSoundPlayer : public ISoundPlayer
{
public:
    void playFile(QString const& a_fileName) override { files.append(a_fileName); }
    void startProgram(QString const& a_program, QStringList const& a_arguments) override
    {
        starts.append(QStringList { a_program } + a_arguments);
    }

    QStringList files;
    QList<QStringList> starts;
};
