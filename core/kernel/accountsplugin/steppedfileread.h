#pragma once

#include <weftline/serialize/node.h>

#include <QString>

#include <memory>

class QFile;
class QXmlStreamReader;

namespace NSerialize {
class CAttributeBoundDevice;
class CElementRead;
} // namespace NSerialize

namespace NAccountsPlugins {

// A profile file's root element read by the stream reader, without a DOM,
// a share of the file a step: at a large list the read of "cl.xml" alone
// holds the GUI thread for seconds. The reader takes the file's bytes
// through the attribute bound, so that no start tag holds a step, and a
// slice's bytes at a time, so that no long text does. The file must outlive
// the read.
class CAllowanceDevice;

class CSteppedFileRead
{
public:
    // A root other than a_rootTag (when given) reads as one the stream
    // cannot read.
    CSteppedFileRead(QFile& a_file, QString const& a_rootTag);
    ~CSteppedFileRead();
    CSteppedFileRead(CSteppedFileRead const&) = delete;
    CSteppedFileRead& operator=(CSteppedFileRead const&) = delete;

    // The reads begun on the GUI thread so far in the process: a login
    // after a read-ahead begins none.
    static int guiThreadReads();

    // Reads on for a step's share; true once the read has ended.
    bool step();
    // Once ended: the root, or null when the stream cannot read it; the DOM
    // parser then tells why, or takes what the stream refuses (control
    // characters).
    NSerialize::CNodePtr tree() const { return m_tree; }
    // Once ended without a root: why, with its line and column, when the
    // DOM parser would refuse the file too (it ends before its root does, or
    // a start tag is past the attribute bound); null when the DOM parser is
    // to tell. A large list cut short is not
    // read again whole in one turn only to be refused.
    QString damage() const { return m_damage; }

private:
    // Reads on toward the root's start tag; true once the read has ended
    // without a root to read.
    bool findRoot();
    bool end();
    // Where the reader stopped short, and why.
    QString damageText() const;

    QFile& m_file;
    QString m_rootTag;
    std::unique_ptr<NSerialize::CAttributeBoundDevice> m_bound;
    std::unique_ptr<CAllowanceDevice> m_allowance;
    std::unique_ptr<QXmlStreamReader> m_reader;
    std::unique_ptr<NSerialize::CElementRead> m_read;
    NSerialize::CNodePtr m_tree;
    QString m_damage;
    bool m_ended = false;
    qint64 m_sliceBytes = 0;
};

} // namespace NAccountsPlugins
