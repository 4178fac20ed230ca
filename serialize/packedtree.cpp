#include "packedtree.h"

#include "packedtags.h"

#include <weftline/reference/asserter.h>

#include <QUuid>

#include <cstring>

namespace NSerialize {

namespace {

// A text's header: 0 for null, else 1 + (size << 2 | kind). An id made as
// a QUuid's text, as every Zyl contact's is, takes its 16 bytes.
constexpr unsigned kNullText = 0;
enum TextKind : unsigned
{
    Latin1Text = 0,
    WideText = 1,
    UuidText = 2,
};
constexpr unsigned kKindBits = 2;
constexpr unsigned kKindMask = (1u << kKindBits) - 1;
constexpr int kUuidTextSize = 38;
constexpr int kUuidBytes = 16;

// Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes 0xAC 0x02.
void appendNumber(QByteArray& a_out, unsigned a_number)
{
    while (a_number >= 0x80) {
        a_out.append(char((a_number & 0x7f) | 0x80));
        a_number >>= 7;
    }
    a_out.append(char(a_number));
}

bool isLatin1(QString const& a_text)
{
    for (QChar const character : a_text) {
        if (character.unicode() > 0xff)
            return false;
    }
    return true;
}

// The uuid whose text is exactly this one, else null.
QUuid uuidOf(QString const& a_text)
{
    if (a_text.size() != kUuidTextSize || a_text.at(0) != QLatin1Char('{'))
        return QUuid();
    // An id in capitals parses but prints in small letters, so the comparison below refuses it and
    // it is stored as ordinary text.
    QUuid const uuid(a_text);
    return !uuid.isNull() && uuid.toString() == a_text ? uuid : QUuid();
}

void appendHeader(QByteArray& a_out, int a_size, TextKind a_kind)
{
    // Five Latin-1 characters give 1 + (5 << 2 | 0) = 21, a uuid's text 1 + (38 << 2 | 2) = 155.
    appendNumber(a_out, 1 + (unsigned(a_size) << kKindBits | a_kind));
}

void appendText(QByteArray& a_out, QString const& a_text)
{
    if (a_text.isNull()) {
        appendNumber(a_out, kNullText);
        return;
    }
    int const size = a_text.size();
    if (QUuid const uuid = uuidOf(a_text); !uuid.isNull()) {
        appendHeader(a_out, size, UuidText);
        a_out.append(uuid.toRfc4122());
        return;
    }
    if (isLatin1(a_text)) {
        appendHeader(a_out, size, Latin1Text);
        int const from = a_out.size();
        a_out.resize(from + size);
        char* const bytes = a_out.data() + from;
        for (int index = 0; index < size; ++index)
            bytes[index] = char(a_text.at(index).unicode());
        return;
    }
    appendHeader(a_out, size, WideText);
    a_out.append(reinterpret_cast<char const*>(a_text.utf16()), int(size * sizeof(ushort)));
}

// The byte size of a text of the header.
int textBytes(unsigned a_header)
{
    if (a_header == kNullText)
        return 0;
    int const size = int((a_header - 1) >> kKindBits);
    switch ((a_header - 1) & kKindMask) {
    case Latin1Text:
        return size;
    case WideText:
        return size * int(sizeof(ushort));
    default:
        return kUuidBytes;
    }
}

QString readText(char const* a_at, unsigned a_header)
{
    if (a_header == kNullText)
        return QString();
    int const size = int((a_header - 1) >> kKindBits);
    switch ((a_header - 1) & kKindMask) {
    case Latin1Text:
        // An empty text has header 1 and a null one 0, so each reads back as what it was.
        return size == 0 ? QStringLiteral("") : QString::fromLatin1(a_at, size);
    case WideText: {
        QString text(size, Qt::Uninitialized);
        // Copied bytewise, since the packed text may start at an odd address.
        std::memcpy(text.data(), a_at, size_t(size) * sizeof(ushort));
        return text;
    }
    default:
        return QUuid::fromRfc4122(QByteArray::fromRawData(a_at, kUuidBytes)).toString();
    }
}

} // namespace

bool packChildren(CNode::Children const& a_children, QByteArray& a_out)
{
    packCount(a_children.size(), a_out);
    for (CNodePtr const& child : a_children) {
        if (!packChild(child, a_out))
            return false;
    }
    return true;
}

void packCount(int a_count, QByteArray& a_out)
{
    appendNumber(a_out, unsigned(a_count));
}

bool packChild(CNodePtr const& a_child, QByteArray& a_out)
{
    if (a_child.use_count() > 1)
        return false;
    int const number = packedtags::numberOf(a_child->tag());
    appendNumber(a_out, unsigned(number + 1));
    if (number < 0)
        appendText(a_out, a_child->tag());
    appendText(a_out, a_child->text());
    if (CPackedBytes const packed = a_child->packed(); !packed.isEmpty()) {
        a_out.append(packed.data(), packed.size());
        return true;
    }
    return packChildren(a_child->children(), a_out);
}

namespace {

constexpr int kPackPartSize = 4 * 1024 * 1024;

} // namespace

QByteArray& openPackChunk(std::vector<QByteArray>& a_chunks)
{
    if (a_chunks.empty() || a_chunks.back().size() >= kPackPartSize) {
        a_chunks.emplace_back();
        a_chunks.back().reserve(kPackPartSize);
    }
    return a_chunks.back();
}

CNodePtr readPackedChild(CPackedReader& a_reader, CPackedBytes const& a_bytes, bool& a_more)
{
    QString const tag = a_reader.tag();
    QString const text = a_reader.text();
    bool const hasChildren = a_reader.childCount() > 0;
    int const from = a_reader.subtreeOffset();
    while ((a_more = a_reader.next()) && a_reader.depth() > 1) { }
    if (!hasChildren)
        return std::make_shared<CNode>(tag, text);
    int const to = a_more ? a_reader.nodeOffset() : a_bytes.size();
    return std::make_shared<CNode>(tag, text, CPackedBytes(a_bytes.data() + from, to - from));
}

CNodePtr readPackedChildAt(CPackedBytes const& a_bytes, int a_from, int a_to)
{
    CPackedReader reader(a_bytes, a_from, a_to);
    reader.next();
    QString const tag = reader.tag();
    QString const text = reader.text();
    if (reader.childCount() == 0)
        return std::make_shared<CNode>(tag, text);
    int const from = reader.subtreeOffset();
    return std::make_shared<CNode>(tag, text, CPackedBytes(a_bytes.data() + from, a_to - from));
}

CPackedReader::CPackedReader(CPackedBytes const& a_bytes)
    : m_bytes(a_bytes)
    , m_at(m_bytes.data())
    , m_end(m_at + m_bytes.size())
{
    m_topCount = int(readNumber());
    m_left.push_back(m_topCount);
}

CPackedReader::CPackedReader(CPackedBytes const& a_bytes, int a_from, int a_to)
    : m_bytes(a_bytes)
    , m_at(m_bytes.data() + a_from)
    , m_end(m_bytes.data() + a_to)
    , m_topCount(1)
{
    ZYL_ASSERT(0 <= a_from && a_from < a_to && a_to <= m_bytes.size());
    m_left.push_back(m_topCount);
}

bool CPackedReader::next()
{
    if (m_childCount > 0)
        m_left.push_back(m_childCount);
    while (!m_left.empty() && m_left.back() == 0)
        m_left.pop_back();
    if (m_left.empty())
        return false;
    --m_left.back();
    m_nodeStart = int(m_at - m_bytes.data());
    m_tagNumber = int(readNumber()) - 1;
    if (m_tagNumber < 0) {
        m_tagHeader = readNumber();
        m_tagText = m_at;
        m_at += textBytes(m_tagHeader);
    }
    m_textHeader = readNumber();
    m_text = m_at;
    m_at += textBytes(m_textHeader);
    m_subtreeStart = int(m_at - m_bytes.data());
    m_childCount = int(readNumber());
    ZYL_ASSERT(m_at <= m_end);
    return true;
}

QString CPackedReader::tag() const
{
    return m_tagNumber >= 0 ? packedtags::tagOf(m_tagNumber) : readText(m_tagText, m_tagHeader);
}

QString CPackedReader::text() const
{
    return readText(m_text, m_textHeader);
}

unsigned CPackedReader::readNumber()
{
    unsigned number = 0;
    for (int shift = 0;; shift += 7) {
        ZYL_ASSERT(m_at < m_end);
        unsigned char const byte = static_cast<unsigned char>(*m_at++);
        number |= unsigned(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return number;
    }
}

} // namespace NSerialize
