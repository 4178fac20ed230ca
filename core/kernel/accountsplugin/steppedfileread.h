#pragma once

#include <weftline/serialize/node.h>

#include <QString>

#include <memory>

class QFile;
class QXmlStreamReader;

namespace NSerialize {
class CElementRead;
}

namespace NAccountsPlugins {

// A profile file's root element read by the stream reader, without a DOM,
// a share of the file a step: at a large list the read of "cl.xml" alone
// holds the GUI thread for seconds. The file must outlive the read.
class CSteppedFileRead
{
public:
    // A root other than a_rootTag (when given) reads as one the stream
    // cannot read.
    CSteppedFileRead(QFile& a_file, QString const& a_rootTag);
    ~CSteppedFileRead();
    CSteppedFileRead(CSteppedFileRead const&) = delete;
    CSteppedFileRead& operator=(CSteppedFileRead const&) = delete;

    // Reads on for a step's share; true once the read has ended.
    bool step();
    // Once ended: the root, or null when the stream cannot read it; the DOM
    // parser then tells why, or takes what the stream refuses (control
    // characters).
    NSerialize::CNodePtr tree() const { return m_tree; }

private:
    bool end();

    QFile& m_file;
    std::unique_ptr<QXmlStreamReader> m_reader;
    std::unique_ptr<NSerialize::CElementRead> m_read;
    NSerialize::CNodePtr m_tree;
};

} // namespace NAccountsPlugins
