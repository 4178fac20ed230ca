/*
 * Cuts XML off inside the first start tag that has too many attributes, so that a parser never
 * gets that tag whole. A state machine fed one character at a time tells start tags from comments,
 * CDATA, instructions and document types, and keeps its state between calls, so a text may come in
 * pieces of any size. A read-only device puts that machine between a source and its reader: its
 * first read looks at the head, and from then on the bytes pass as they are or are decoded and
 * handed out as UTF-8. Once the bound is exceeded, nothing more is given.
 */
#include <weftline/serialize/attributebound.h>

#include "xmlcodec.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace NSerialize {

namespace {

constexpr int kUtf8Mib = 106;

char16_t codeOf(char a_char)
{
    // Without the cast a signed char would be sign-extended: the byte 0xC3 would become 0xFFC3,
    // not 0x00C3. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so none is
    // mistaken for markup and UTF-8 can be counted undecoded.
    return static_cast<unsigned char>(a_char);
}

char16_t codeOf(QChar a_char)
{
    return a_char.unicode();
}

} // namespace

qint64 CAttributeCount::take(char const* a_text, qint64 a_size)
{
    return takeText(a_text, a_size);
}

qint64 CAttributeCount::take(QChar const* a_text, qint64 a_size)
{
    return takeText(a_text, a_size);
}

bool CAttributeCount::isWithinSection() const
{
    // True from the second character of "<!" or "<?" until the '>' that closes the section.
    return m_state != State::Text && m_state != State::Open && m_state != State::StartTag && m_state != State::Quoted
        && m_state != State::EndTag;
}

QString CAttributeCount::refusal()
{
    // setContentWithin puts this in place of the stream reader's own error when the cut is what
    // ended the text early.
    return QStringLiteral("a start tag with more than %1 attributes").arg(kMaxXmlAttributes);
}

template <typename Char> qint64 CAttributeCount::takeText(Char const* a_text, qint64 a_size)
{
    if (m_exceeded)
        return 0;
    for (qint64 at = 0; at < a_size; ++at) {
        takeCharacter(codeOf(a_text[at]));
        // The '=' that breaks the bound is left out of the result: were the bound 1, <a b="1"
        // c="2"> would give 10, the characters before the second '='.
        if (m_exceeded)
            return at;
    }
    return a_size;
}

void CAttributeCount::takeCharacter(char16_t a_char)
{
    switch (m_state) {
    case State::Text:
        if (a_char == u'<')
            m_state = State::Open;
        return;
    case State::Open:
        // One set of counters serves every kind of markup, so each '<' in text starts them anew;
        // the attribute count is thus per tag.
        m_run = 0;
        m_depth = 0;
        m_attributes = 0;
        if (a_char == u'!')
            m_state = State::Bang;
        else if (a_char == u'?')
            m_state = State::Instruction;
        else if (a_char == u'/')
            m_state = State::EndTag;
        else
            m_state = a_char == u'>' ? State::Text : State::StartTag;
        return;
    case State::Bang:
        if (a_char == u'-')
            m_state = State::Comment;
        else if (a_char == u'[')
            m_state = State::CData;
        else
            m_state = a_char == u'>' ? State::Text : State::Declaration;
        return;
    case State::StartTag:
        if (a_char == u'"' || a_char == u'\'') {
            m_quote = a_char;
            m_state = State::Quoted;
        } else if (a_char == u'=') {
            // Each attribute has one '=' outside quotes. Those within a value are passed over in
            // Quoted, as is '>', so <a b="x>y=z"> counts one.
            m_exceeded = ++m_attributes > kMaxXmlAttributes;
        } else if (a_char == u'>') {
            m_state = State::Text;
        }
        return;
    case State::Quoted:
        if (a_char == m_quote)
            m_state = State::StartTag;
        return;
    case State::EndTag:
        if (a_char == u'>')
            m_state = State::Text;
        return;
    case State::Comment:
    case State::CData: {
        char16_t const closing = m_state == State::Comment ? u'-' : u']';
        // The run is tested before it is updated, since '>' itself resets it. Longer runs close
        // too: "]]]>" ends a CDATA section with a run of 3.
        if (a_char == u'>' && m_run >= 2)
            m_state = State::Text;
        m_run = a_char == closing ? m_run + 1 : 0;
        return;
    }
    case State::Instruction:
        // The '?' of the opening is not in the run, so "<?>" does not close the instruction.
        if (a_char == u'>' && m_run > 0)
            m_state = State::Text;
        m_run = a_char == u'?' ? 1 : 0;
        return;
    case State::Declaration:
        takeDeclarationCharacter(a_char);
        return;
    case State::DeclarationQuoted:
        if (a_char == m_quote)
            m_state = State::Declaration;
        return;
    case State::DeclarationComment:
        if (a_char == u'>' && m_run >= 2) {
            m_state = State::Declaration;
            m_run = 0;
            return;
        }
        m_run = a_char == u'-' ? m_run + 1 : 0;
        return;
    }
}

// Literals and comments of a document type may hold brackets and '>'
// that neither open, close nor end it.
void CAttributeCount::takeDeclarationCharacter(char16_t a_char)
{
    static constexpr char16_t kCommentOpening[] = u"<!--";
    if (a_char == u'"' || a_char == u'\'') {
        m_quote = a_char;
        m_state = State::DeclarationQuoted;
        m_run = 0;
        return;
    }
    // m_run is how much of "<!--" has matched so far. It stays below 4 here, because the fourth
    // match resets it, so the index is in range.
    if (a_char == kCommentOpening[m_run]) {
        if (++m_run == 4) {
            m_state = State::DeclarationComment;
            m_run = 0;
        }
        return;
    }
    // A '<' that breaks a match may begin the next one, as in "<<!--".
    m_run = a_char == u'<' ? 1 : 0;
    if (a_char == u'[')
        ++m_depth;
    else if (a_char == u']')
        --m_depth;
    else if (a_char == u'>' && m_depth <= 0)
        m_state = State::Text;
}

namespace {

// Enough for any declaration of a real file, and the source's first read.
constexpr qint64 kHeadBytes = 4096;
// The source's bytes decoded at a time.
constexpr qint64 kDecodedChunkBytes = 16 * 1024;

bool isXmlBlank(QChar a_char)
{
    return a_char == u' ' || a_char == u'\t' || a_char == u'\r' || a_char == u'\n';
}

} // namespace

// The source's text by one codec, a chunk at a time, with a leading byte
// order mark dropped and the declaration's characters put as spaces (its
// line breaks kept, so that lines and columns stay as they were).
class CAttributeBoundDevice::CDecodedText
{
public:
    explicit CDecodedText(QTextCodec* a_codec)
        : m_decoder(a_codec->makeDecoder())
    {
    }

    QString decoded(QByteArray const& a_bytes)
    {
        // The decoder holds back a character cut by the end of a chunk and completes it with the
        // next one, so chunks must come in order.
        QString text = m_decoder->toUnicode(a_bytes);
        if (m_declaration == Declaration::Unseen) {
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            // The blank is required because "<?xml-stylesheet" begins with the same five
            // characters and must stay.
            bool const declared = text.size() > 5 && text.startsWith(QLatin1String("<?xml")) && isXmlBlank(text.at(5));
            m_declaration = declared ? Declaration::Within : Declaration::Passed;
        }
        for (int at = 0; m_declaration == Declaration::Within && at < text.size(); ++at) {
            QChar const character = text.at(at);
            // The flag is a member because "?>" may be split between two chunks. The '>' is still
            // blanked below before the loop ends.
            if (m_questionMark && character == u'>')
                m_declaration = Declaration::Passed;
            m_questionMark = character == u'?';
            if (character != u'\r' && character != u'\n')
                text[at] = u' ';
        }
        return text;
    }

private:
    enum class Declaration
    {
        Unseen,
        Within,
        Passed,
    };
    std::unique_ptr<QTextDecoder> m_decoder;
    Declaration m_declaration = Declaration::Unseen;
    bool m_questionMark = false;
};

CAttributeBoundDevice::CAttributeBoundDevice(QIODevice& a_source)
    : m_source(a_source)
{
    // atEnd() knows only m_pending and the source. Were QIODevice to buffer as well, it could
    // report the end while bytes still lay in that buffer.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// Defined here, where CDecodedText is complete, as deleting m_text needs.
CAttributeBoundDevice::~CAttributeBoundDevice() = default;

// A UTF-8 head whose declaration was read and names no other encoding
// leaves the reader nothing to decode otherwise: its bytes pass.
void CAttributeBoundDevice::begin()
{
    m_begun = true;
    QByteArray const head = m_source.read(kHeadBytes);
    // An empty read at the source's end is an empty document, not a failure.
    m_failed = head.isEmpty() && !m_source.atEnd();
    bool read = false;
    QTextCodec* const declared = declaredXmlCodec(head, &read);
    QTextCodec* const leading = leadingXmlCodec(head);
    bool const utf8 = leading->mibEnum() == kUtf8Mib && (!declared || declared->mibEnum() == kUtf8Mib);
    if (head.size() < 4 || (utf8 && read)) {
        m_pending = head.left(int(m_count.take(head.constData(), head.size())));
        return;
    }
    m_text = std::make_unique<CDecodedText>(declared ? declared : leading);
    QString const text = m_text->decoded(head);
    // The declaration is blanked by now, so the byte order mark is what tells the reader that
    // UTF-8 follows. It is added after counting.
    m_pending
        = QByteArrayLiteral("\xEF\xBB\xBF") + text.left(int(m_count.take(text.constData(), text.size()))).toUtf8();
}

qint64 CAttributeBoundDevice::readData(char* a_data, qint64 a_size)
{
    if (!m_begun)
        begin();
    // A chunk may decode to no text at all, so this reads on until there is something to hand out;
    // returning 0 early would look like the end.
    while (m_text && m_pendingAt == m_pending.size() && !m_count.isExceeded() && !m_failed && !m_source.atEnd()) {
        QByteArray const bytes = m_source.read(kDecodedChunkBytes);
        m_failed = bytes.isEmpty();
        QString const text = m_text->decoded(bytes);
        m_pending = text.left(int(m_count.take(text.constData(), text.size()))).toUtf8();
        m_pendingAt = 0;
    }
    if (m_pendingAt < m_pending.size()) {
        qint64 const size = std::min(a_size, qint64(m_pending.size()) - m_pendingAt);
        std::memcpy(a_data, m_pending.constData() + m_pendingAt, size_t(size));
        m_pendingAt += size;
        return size;
    }
    // Undecoded bytes go straight from the source into the caller's buffer once the head is used
    // up.
    return m_text ? 0 : readPassed(a_data, a_size);
}

qint64 CAttributeBoundDevice::readPassed(char* a_data, qint64 a_size)
{
    if (m_count.isExceeded())
        return 0;
    qint64 const read = m_source.read(a_data, a_size);
    m_failed = m_failed || read < 0;
    // The buffer may hold bytes past the bound; the smaller count returned keeps them from the
    // caller.
    return read <= 0 ? read : m_count.take(a_data, read);
}

// A source that failed has no more to come either.
bool CAttributeBoundDevice::atEnd() const
{
    return m_pendingAt == m_pending.size() && (m_count.isExceeded() || m_failed || m_source.atEnd());
}

qint64 CAttributeBoundDevice::writeData(char const*, qint64)
{
    return -1;
}

} // namespace NSerialize
