#include <weftline/serialize/attributebound.h>

namespace NSerialize {

namespace {

char16_t codeOf(char a_char)
{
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

QString CAttributeCount::refusal()
{
    return QStringLiteral("a start tag with more than %1 attributes").arg(kMaxXmlAttributes);
}

template <typename Char> qint64 CAttributeCount::takeText(Char const* a_text, qint64 a_size)
{
    if (m_exceeded)
        return 0;
    for (qint64 at = 0; at < a_size; ++at) {
        takeCharacter(codeOf(a_text[at]));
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
        if (a_char == u'>' && m_run >= 2)
            m_state = State::Text;
        m_run = a_char == closing ? m_run + 1 : 0;
        return;
    }
    case State::Instruction:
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
    if (a_char == kCommentOpening[m_run]) {
        if (++m_run == 4) {
            m_state = State::DeclarationComment;
            m_run = 0;
        }
        return;
    }
    m_run = a_char == u'<' ? 1 : 0;
    if (a_char == u'[')
        ++m_depth;
    else if (a_char == u']')
        --m_depth;
    else if (a_char == u'>' && m_depth <= 0)
        m_state = State::Text;
}

CAttributeBoundDevice::CAttributeBoundDevice(QIODevice& a_source)
    : m_source(a_source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 CAttributeBoundDevice::readData(char* a_data, qint64 a_size)
{
    if (m_count.isExceeded())
        return 0;
    qint64 const read = m_source.read(a_data, a_size);
    return read <= 0 ? read : m_count.take(a_data, read);
}

qint64 CAttributeBoundDevice::writeData(char const*, qint64)
{
    return -1;
}

} // namespace NSerialize
