#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points HOME at a fresh temporary folder for its lifetime, so that the
// per-user folder ~/.ZYL of the code under test lies there.
class CTempHome
{
public:
    CTempHome();
    ~CTempHome();
    CTempHome(CTempHome const&) = delete;
    CTempHome& operator=(CTempHome const&) = delete;

    // The home folder, without a trailing separator.
    QString path() const;
    // The per-user folder, ending with a separator.
    QString zylPath() const;

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
    bool m_hadPrevious;
};
