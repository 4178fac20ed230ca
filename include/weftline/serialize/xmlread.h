#pragma once

#include <weftline/serialize/node.h>

#include <cstddef>
#include <memory>

class QXmlStreamReader;

namespace NSerialize {

// The element the reader stands at (its start tag just read) and its
// subtree, read to its end tag, as fromXml over setTreeContent reads it:
// a node's text is its text pieces that are not blanks alone, or its blanks
// when it holds nothing else, or beside children its blanks before the
// first that are not the layout; a CDATA section is kept as it is. Null, with
// the reader's error raised, when the element breaks off, nests deeper
// than kMaxXmlDepth below the reader's current depth, or holds what the
// stream reader refuses and the DOM parser takes (control characters).
CNodePtr readElement(QXmlStreamReader& a_reader);

// The read of readElement() a share at a time, so that a large file's read
// spreads over turns of its thread; the reader must outlive it and be read
// by nothing else meanwhile. Where the reader's device has no more bytes
// for now but is not at its end, the read pauses: step() returns, and the
// next step reads on from there, within a text too.
class CElementRead
{
public:
    explicit CElementRead(QXmlStreamReader& a_reader);
    ~CElementRead();
    CElementRead(CElementRead const&) = delete;
    CElementRead& operator=(CElementRead const&) = delete;

    // Reads on until a_tokens more tokens are read, a start tag counted
    // once and once more for each of its attributes, which the reader's
    // work on it grows with, or until it pauses; true once the read has
    // ended.
    bool step(size_t a_tokens);
    // Once ended, what readElement() answers.
    CNodePtr result() const;

private:
    struct State;

    // The token's count.
    size_t readToken();

    QXmlStreamReader& m_reader;
    std::unique_ptr<State> m_state;
};

} // namespace NSerialize
