#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlread.h>

#include "layoutblanks.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <memory>

namespace NSerialize {

namespace {

// The open elements of the read, the node and its text so far. A run of
// text between two pieces of markup is one text node of the DOM, dropped
// when it is blank.
struct OpenElement
{
    CNodePtr node;
    QString text;
    QString blanks;
    // The blanks before the first child when they are not the layout.
    QString leadingBlanks;
    QString run;
    bool hasText = false;
    bool hasChildren = false;

    void endRun()
    {
        if (run.isEmpty())
            return;
        bool const blank = std::all_of(run.begin(), run.end(), [](QChar a_char) { return a_char.isSpace(); });
        if (blank) {
            blanks += run;
        } else {
            text += run;
            hasText = true;
        }
        run.clear();
    }

    static OpenElement of(CNodePtr a_node)
    {
        OpenElement open;
        open.node = std::move(a_node);
        return open;
    }
};

void closeElement(OpenElement& a_open, Loader& a_strings)
{
    a_open.endRun();
    if (a_open.hasText)
        a_open.node->setText(a_open.text.isNull() ? QStringLiteral("") : a_strings.sharedText(a_open.text));
    else if (!a_open.hasChildren && !a_open.blanks.isEmpty())
        a_open.node->setText(a_strings.sharedText(a_open.blanks));
    else if (!a_open.leadingBlanks.isEmpty())
        a_open.node->setText(a_strings.sharedText(a_open.leadingBlanks));
}

} // namespace

struct CElementRead::State
{
    // Equal tags and texts share one string, as a DOM's read does.
    Loader strings;
    // Kept on the heap, so that no text nests the read into the stack.
    QVector<OpenElement> open;
    CNodePtr done;
    bool ended = false;
};

CElementRead::CElementRead(QXmlStreamReader& a_reader)
    : m_reader(a_reader)
    , m_state(std::make_unique<State>())
{
    if (!a_reader.isStartElement()) {
        m_state->ended = true;
        return;
    }
    m_state->open.append(
        OpenElement::of(std::make_shared<CNode>(m_state->strings.sharedTag(a_reader.qualifiedName().toString()))));
}

CElementRead::~CElementRead() = default;

bool CElementRead::step(size_t a_tokens)
{
    State& state = *m_state;
    for (size_t token = 0; !state.ended && token < a_tokens;) {
        if (m_reader.atEnd()) {
            state.ended = true;
            break;
        }
        token += readToken();
        if (m_reader.tokenType() == QXmlStreamReader::Invalid && !m_reader.atEnd())
            break;
    }
    return state.ended;
}

CNodePtr CElementRead::result() const
{
    return m_state->done;
}

size_t CElementRead::readToken()
{
    State& state = *m_state;
    QXmlStreamReader::TokenType const token = m_reader.readNext();
    // A pause keeps the text read so far open: it goes on in the next step.
    if (token == QXmlStreamReader::Invalid)
        return 1;
    OpenElement& current = state.open.last();
    if (token == QXmlStreamReader::Characters && !m_reader.isCDATA()) {
        current.run += m_reader.text();
        return 1;
    }
    current.endRun();
    if (token == QXmlStreamReader::Characters) {
        // A CDATA section is a node of its own, kept as it is.
        current.text += m_reader.text();
        current.hasText = true;
    } else if (token == QXmlStreamReader::StartElement) {
        if (state.open.size() >= kMaxXmlDepth) {
            m_reader.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(kMaxXmlDepth));
            state.ended = true;
            return 1;
        }
        auto node = std::make_shared<CNode>(state.strings.sharedTag(m_reader.qualifiedName().toString()));
        if (!current.hasChildren && !isLayoutBlanks(current.blanks))
            current.leadingBlanks = current.blanks;
        current.hasChildren = true;
        current.node->append(node);
        state.open.append(OpenElement::of(std::move(node)));
        // The reader's work on a start tag grows with its attributes.
        return 1 + size_t(m_reader.attributes().size());
    } else if (token == QXmlStreamReader::EndElement) {
        closeElement(current, state.strings);
        CNodePtr const done = state.open.takeLast().node;
        if (state.open.isEmpty()) {
            state.done = done;
            state.ended = true;
        }
    }
    return 1;
}

CNodePtr readElement(QXmlStreamReader& a_reader)
{
    CElementRead read(a_reader);
    read.step(std::numeric_limits<size_t>::max());
    return read.result();
}

} // namespace NSerialize
