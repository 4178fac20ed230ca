#pragma once

#include <weftline/serialize/node.h>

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

} // namespace NSerialize
