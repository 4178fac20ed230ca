#pragma once

#include <weftline/serialize/node.h>

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace NAccountsPlugins {

// A profile's files read into their trees on a worker while the start-up
// screen waits for the user, so that the login builds its objects from them
// without a read on the GUI thread. A file the stream reader refuses is
// read through a DOM as the login's own read does; one the DOM parser
// refuses too is left to the login's read, which keeps it aside and tells
// the user then. Dropped, it ends the worker's read; trees not taken are
// freed on the worker.
class CProfileReadAhead
{
public:
    struct File
    {
        QString path;
        // The root element the file must have; any when empty.
        QString rootTag;
    };

    CProfileReadAhead(QString const& a_profile, QVector<File> const& a_files);
    ~CProfileReadAhead();
    CProfileReadAhead(CProfileReadAhead const&) = delete;
    CProfileReadAhead& operator=(CProfileReadAhead const&) = delete;

    QString profile() const { return m_profile; }
    bool isDone() const;
    // Once done: every file there was read into its tree.
    bool isReadWhole() const;
    // Once done: every file asked for through take() is still what it was
    // read as, or still absent.
    bool isStillAsRead() const;
    // a_done runs on the GUI thread once the read is done, unless a_context
    // or the read-ahead has gone first.
    void whenDone(QObject* a_context, std::function<void()> a_done);
    // Once done: the file's tree when the file is still the one that was
    // read (its inode, size and times); null otherwise, or when it was not
    // read whole. Each tree is taken once.
    NSerialize::CNodePtr take(QString const& a_path);

private:
    struct State;

    QString m_profile;
    std::shared_ptr<State> m_state;
};

} // namespace NAccountsPlugins
