/*
 * Turns RTF source into the internal message format in one recursive pass. ParseRtf sets up one
 * RtfCollect and hands it to a ParseRtfBlock for the whole text, which cuts it into text, command
 * and group tokens and starts a further block for a nested group. The blocks share the collector,
 * so text flows on across group borders. The collector holds plain text back in m_part and writes
 * it out before a tag, which keeps the two in order. begin() has to come before the blocks and
 * end() after them, as end() writes the last pending text and the closing tags.
 */
#include "rtf_reader.h"

#include "formatted_size.h"
#include "plain_parser.h"
#include "rtf_unicode.h"
#include "tags.h"
#include <weftline/logger/log.h>

#include <QTextCodec>

namespace textconvertor {
namespace {

// Deeper groups would exhaust the stack on hostile input, and every level
// reads its group's text once more; RTF of real messages nests a few levels.
constexpr int kMaxGroupDepth = 32;
constexpr int kHexEscapeLength = 4;

// The index of the brace that closes the group opened at a_open, or -1.
int groupClose(QString const& a_text, int a_open)
{
    // The brace at a_open is the first level: "{a{b}c}" from 0 rises to 2 at the inner brace and
    // reaches 0 at index 6.
    int depth = 1;
    for (int i = a_open + 1; i < a_text.size(); ++i) {
        QChar const c = a_text.at(i);
        // The character behind a backslash is passed over, so escaped braces don't change the
        // depth.
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}') && --depth == 0)
            return i;
    }
    return -1;
}

bool isDigitAt(QString const& a_text, int a_at)
{
    return a_at < a_text.size() && a_text.at(a_at).isDigit();
}

// The end of the decimal digits at a_at, signed ones behind an optional minus
// sign (RTF writes code points above 32767 as negative values).
int numberEnd(QString const& a_text, int a_at, bool a_signed)
{
    int end = a_at;
    if (a_signed && end < a_text.size() && a_text.at(end) == QLatin1Char('-') && isDigitAt(a_text, end + 1))
        ++end;
    while (isDigitAt(a_text, end))
        ++end;
    return end;
}

} // namespace

template <>
text::Internal convert<text::Internal, text::Rtf>(text::Rtf const& a_source, CSmileConvertor const* a_smiles)
{
    // Over-long source is not parsed as RTF at all; its control words are treated as plain text.
    if (a_source.value.size() > kMaxRtfLength)
        return convert<text::Internal, text::Plain>(text::Plain { a_source.value }, a_smiles);
    ParseRtf reader(a_source.value, a_smiles);
    reader.parse();
    return text::Internal { reader.result() };
}

RtfCollect::RtfCollect(CSmileConvertor const* a_smiles)
    : m_smiles(a_smiles)
{
}

void RtfCollect::begin()
{
    m_result = openMessageTag;
    m_part.clear();
    m_paragraphNeeded = true;
    m_paragraphOpen = false;
    m_codeDepth = 0;
}

void RtfCollect::end()
{
    appendPart();
    if (m_paragraphOpen)
        m_result += closePagaraphTag;
    m_result += closeMessageTag;
}

void RtfCollect::appendPart()
{
    if (m_part.isEmpty())
        return;
    // The paragraph tag is written with the first real text, not when the paragraph is asked for,
    // so a "\par" ahead of the text leaves no empty paragraph.
    if (m_paragraphNeeded) {
        m_result += openParagraphTag;
        m_paragraphOpen = true;
        m_paragraphNeeded = false;
    }
    ParsePlaintText reader(m_smiles, m_part);
    reader.simpleParse(false);
    m_result += reader.result();
    m_part.clear();
}

void RtfCollect::appendTag(QString const& a_tag)
{
    // Pending text goes out first; otherwise the tag would land in front of text that preceded it
    // in the source.
    appendPart();
    m_result += a_tag;
}

void RtfCollect::tab()
{
    appendTag(tabTag);
}

void RtfCollect::breakline()
{
    appendTag(breakLineTag);
}

// An open paragraph is closed and the next one opened at once; before the first text just the flag
// is set. So "\par a\par b" gives two paragraphs, not three.
void RtfCollect::paragraph()
{
    appendPart();
    if (m_paragraphOpen)
        m_result += closePagaraphTag + openParagraphTag;
    else
        m_paragraphNeeded = true;
}

void RtfCollect::unicode(int a_code)
{
    m_part += fromRtfUnicodeValue(a_code);
}

// Decodes one byte as Windows-1251, so 0xC0 becomes U+0410. The codec is looked up once; where it
// is missing, U+0000 takes the character's place.
void RtfCollect::ASCII(char a_byte)
{
    static QTextCodec* const codec = QTextCodec::codecForName("CP1251");
    QString const decoded = codec ? codec->toUnicode(&a_byte, 1) : QString();
    m_part += decoded.isEmpty() ? QChar(0) : decoded.at(0);
}

ParseRtfBlock::ParseRtfBlock(QString const& a_text, RtfCollect* a_collector, int a_depth)
    : m_text(a_text)
    , m_collector(a_collector)
    , m_depth(a_depth)
{
}

void ParseRtfBlock::parse()
{
    for (Token token = getToken(); token.first != endToken; token = getToken()) {
        switch (token.first) {
        case textToken:
            m_collector->appendText(token.second);
            break;
        case commandToken:
            parseCommand(token.second);
            break;
        case groupToken:
            parseBlock(token.second);
            break;
        }
    }
}

void ParseRtfBlock::parseBlock(QString const& a_group)
{
    // The whole text has depth 0, so 32 nested groups are read and a 33rd is dropped with all it
    // holds.
    if (m_depth >= kMaxGroupDepth) {
        LOG_WARN << L"RTF group nested deeper than " << kMaxGroupDepth << L" levels dropped";
        return;
    }
    // An unbalanced group runs to the end of the text and has no brace to drop.
    int const close = groupClose(a_group, 0);
    // "{ab}" and the unbalanced "{ab" both give "ab".
    QString const inner = close == a_group.size() - 1 ? a_group.mid(1, a_group.size() - 2) : a_group.mid(1);
    ParseRtfBlock(inner, m_collector, m_depth + 1).parse();
}

// Commands without a branch here are dropped, while the text around them is still read. Words like
// "\par" are compared whole, so "\pard" is not taken for a paragraph.
void ParseRtfBlock::parseCommand(QString const& a_command)
{
    if (a_command == QLatin1String("\\par")) {
        m_collector->paragraph();
    } else if (a_command == QLatin1String("\\line")) {
        m_collector->breakline();
    } else if (a_command == QLatin1String("\\tab")) {
        m_collector->tab();
    } else if (a_command.startsWith(QLatin1String("\\'"))) {
        m_collector->ASCII(char(a_command.mid(2, 2).toInt(nullptr, 16)));
    } else if (a_command.startsWith(QLatin1String("\\u"))) {
        m_collector->unicode(a_command.mid(2, numberEnd(a_command, 2, true) - 2).toInt());
    } else if (a_command == QLatin1String("\\\\") || a_command == QLatin1String("\\{")
        || a_command == QLatin1String("\\}")) {
        m_collector->appendText(a_command.mid(1));
    } else if (a_command == QLatin1String("\\zylcode")) {
        code();
    }
}

ParseRtfBlock::Token ParseRtfBlock::getToken()
{
    if (m_position >= m_text.size())
        return Token(endToken, QString());
    QChar const c = m_text.at(m_position);
    if (c == QLatin1Char('{'))
        return groupAt();
    if (c == QLatin1Char('\\'))
        return controlAt();
    // A text token takes at least one character, so parse() always moves on. A closing brace
    // without a partner ends up in the text.
    int end = m_position + 1;
    while (end < m_text.size() && m_text.at(end) != QLatin1Char('{') && m_text.at(end) != QLatin1Char('\\'))
        ++end;
    Token const token(textToken, m_text.mid(m_position, end - m_position));
    m_position = end;
    return token;
}

ParseRtfBlock::Token ParseRtfBlock::groupAt()
{
    int const close = groupClose(m_text, m_position);
    int const end = close < 0 ? m_text.size() : close + 1;
    Token const token(groupToken, m_text.mid(m_position, end - m_position));
    m_position = end;
    return token;
}

ParseRtfBlock::Token ParseRtfBlock::controlAt()
{
    int const start = m_position;
    int const size = m_text.size();
    // A lone backslash or a cut-off hex escape at the end of the text ends the block, and what is
    // left of it is dropped.
    if (start + 1 >= size)
        return Token(endToken, QString());
    QChar const next = m_text.at(start + 1);
    int end = start + 2;
    if (next == QLatin1Char('\'')) {
        if (start + kHexEscapeLength > size)
            return Token(endToken, QString());
        end = start + kHexEscapeLength;
    } else if (next == QLatin1Char('u')) {
        end = numberEnd(m_text, start + 2, true);
        // Taken into the command, the fallback doesn't show up as text beside the character it
        // stands for.
        if (end < size)
            ++end; // the fallback character
    } else if (next != QLatin1Char('{') && next != QLatin1Char('}') && next != QLatin1Char('\\')) {
        end = start + 1;
        while (end < size && m_text.at(end).isLetter())
            ++end;
        end = numberEnd(m_text, end, end > start + 1);
        // One space behind a control word ends the word and is swallowed: "\par text" goes on at
        // "text". A second space would be text.
        if (end < size && m_text.at(end) == QLatin1Char(' '))
            m_position = end + 1;
        else
            m_position = end;
        return Token(commandToken, m_text.mid(start, end - start));
    }
    m_position = end;
    return Token(commandToken, m_text.mid(start, end - start));
}

ParseRtf::ParseRtf(QString const& a_rtf, CSmileConvertor const* a_smiles)
    : m_rtf(a_rtf)
    , m_smiles(a_smiles)
{
}

void ParseRtf::parse()
{
    RtfCollect collector(m_smiles);
    collector.begin();
    ParseRtfBlock(m_rtf, &collector).parse();
    collector.end();
    m_result = collector.result();
}

} // namespace textconvertor
