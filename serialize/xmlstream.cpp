#include <weftline/serialize/xmlstream.h>

#include <QByteArray>
#include <QIODevice>

#include <vector>

namespace NSerialize {

namespace {

// The text gathered before it goes to the device, in UTF-16 characters.
constexpr int kPartSize = 1 << 15;

// What the DOM writes for a character of an element's text other than
// itself; null when the character stands as it is. Quotes stay, and a ">"
// is escaped only after "]]". The DOM's UTF-8 codec takes every other
// character, control characters and unpaired surrogate halves too.
char const* escaped(QChar const* a_text, int a_at)
{
    ushort const code = a_text[a_at].unicode();
    switch (code) {
    case '<':
        return "&lt;";
    case '&':
        return "&amp;";
    case '\r':
        return "&#xd;";
    case '>':
        if (a_at >= 2 && a_text[a_at - 1] == QLatin1Char(']') && a_text[a_at - 2] == QLatin1Char(']'))
            return "&gt;";
        return nullptr;
    default:
        return nullptr;
    }
}

void appendText(QString& a_out, QString const& a_text)
{
    QChar const* const text = a_text.constData();
    int const size = a_text.size();
    int plainFrom = 0;
    for (int at = 0; at < size; ++at) {
        char const* const replacement = escaped(text, at);
        if (!replacement)
            continue;
        a_out.append(text + plainFrom, at - plainFrom);
        a_out.append(QLatin1String(replacement));
        plainFrom = at + 1;
    }
    a_out.append(text + plainFrom, size - plainFrom);
}

void indent(QString& a_out, int a_depth)
{
    for (int at = 0; at < a_depth; ++at)
        a_out.append(QLatin1Char(' '));
}

void appendTag(QString& a_out, char const* a_before, QString const& a_tag, char const* a_after)
{
    a_out.append(QLatin1String(a_before));
    a_out.append(a_tag);
    a_out.append(QLatin1String(a_after));
}

} // namespace

bool writeAll(QIODevice& a_device, QByteArray const& a_bytes)
{
    for (qint64 written = 0; written < a_bytes.size();) {
        qint64 const taken = a_device.write(a_bytes.constData() + written, a_bytes.size() - written);
        if (taken <= 0)
            return false;
        written += taken;
    }
    return true;
}

// Each element starts on a line of its own, indented by its depth, except
// the first child of an element with a text, which follows the text. An
// element with children ends on a line of its own; one with only a text
// ends after it.
CXmlParts::CXmlParts(CFlatTree const& a_tree)
    : m_cursor(a_tree)
{
}

// Each part gets a buffer of its own: the last one may still be held.
QString CXmlParts::next()
{
    if (m_done)
        return QString();
    m_part = QString();
    m_part.reserve(kPartSize + kPartSize / 4);
    while (!m_done && m_part.size() < kPartSize) {
        if (m_cursor.next())
            writeNode(m_cursor.node(), m_cursor.hasChildren());
        else
            m_done = true;
    }
    if (m_done) {
        close(0);
        if (m_part.isEmpty())
            return QString();
    }
    return m_part;
}

void CXmlParts::writeNode(FlatNode const& a_node, bool a_hasChildren)
{
    close(a_node.depth);
    bool const hasText = !a_node.text.isEmpty() || a_node.emptyText;
    if (!m_afterText)
        indent(m_part, a_node.depth);
    m_afterText = false;
    appendTag(m_part, "<", a_node.tag, "");
    if (!hasText && !a_hasChildren) {
        m_part += QLatin1String("/>\n");
        return;
    }
    m_part += QLatin1Char('>');
    if (a_node.emptyText)
        m_part += QLatin1String("<![CDATA[]]>");
    else if (hasText)
        appendText(m_part, a_node.text);
    else
        m_part += QLatin1Char('\n');
    if (a_hasChildren) {
        m_open.push_back(Open { a_node.tag, a_node.depth });
        m_afterText = hasText;
    } else {
        appendTag(m_part, "</", a_node.tag, ">\n");
    }
}

void CXmlParts::close(int a_depth)
{
    while (!m_open.empty() && m_open.back().depth >= a_depth) {
        indent(m_part, m_open.back().depth);
        appendTag(m_part, "</", m_open.back().tag, ">\n");
        m_open.pop_back();
    }
}

bool writeXml(QIODevice& a_device, CFlatTree const& a_tree)
{
    CXmlParts parts(a_tree);
    for (QString part = parts.next(); !part.isNull(); part = parts.next()) {
        if (!writeAll(a_device, part.toUtf8()))
            return false;
    }
    return true;
}

QByteArray xmlUtf8(CFlatTree const& a_tree)
{
    QByteArray text;
    CXmlParts parts(a_tree);
    for (QString part = parts.next(); !part.isNull(); part = parts.next())
        text += part.toUtf8();
    text.squeeze();
    return text;
}

} // namespace NSerialize
