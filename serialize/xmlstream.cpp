#include <weftline/serialize/xmlstream.h>

#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <vector>

namespace NSerialize {

namespace {

// The text gathered before it goes to the device, in UTF-16 characters.
constexpr int kPartSize = 1 << 15;

// What the DOM writes for a character of an element's text other than
// itself; null when the character stands as it is. Quotes stay, and a ">"
// is escaped only after "]]". The DOM's UTF-8 codec takes every other
// character, control characters and unpaired surrogate halves too.
QString escaped(QChar const* a_text, int a_at)
{
    ushort const code = a_text[a_at].unicode();
    switch (code) {
    case '<':
        return QStringLiteral("&lt;");
    case '&':
        return QStringLiteral("&amp;");
    case '\r':
        return QStringLiteral("&#xd;");
    case '>':
        if (a_at >= 2 && a_text[a_at - 1] == QLatin1Char(']') && a_text[a_at - 2] == QLatin1Char(']'))
            return QStringLiteral("&gt;");
        return QString();
    default:
        return QString();
    }
}

void appendText(QString& a_out, QString const& a_text)
{
    QChar const* const text = a_text.constData();
    int const size = a_text.size();
    int plainFrom = 0;
    for (int at = 0; at < size; ++at) {
        QString const replacement = escaped(text, at);
        if (replacement.isNull())
            continue;
        a_out.append(text + plainFrom, at - plainFrom);
        a_out.append(replacement);
        plainFrom = at + 1;
    }
    a_out.append(text + plainFrom, size - plainFrom);
}

// Takes a part of the text; false when it was refused.
using PartSink = std::function<bool(QString const& a_part)>;

// The text in parts: each part ends after markup, never inside a text, so
// that no surrogate pair is cut between two conversions.
class CPartWriter
{
public:
    explicit CPartWriter(PartSink a_sink)
        : m_sink(std::move(a_sink))
    {
        m_part.reserve(kPartSize + kPartSize / 4);
    }

    QString& part() { return m_part; }

    bool endOfNode() { return m_part.size() < kPartSize || flush(); }

    bool flush()
    {
        bool const taken = m_sink(m_part);
        m_part.resize(0);
        return taken;
    }

private:
    PartSink m_sink;
    QString m_part;
};

void indent(QString& a_out, int a_depth)
{
    a_out.append(QString(a_depth, QLatin1Char(' ')));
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

namespace {

// Each element starts on a line of its own, indented by its depth, except
// the first child of an element with a text, which follows the text. An
// element with children ends on a line of its own; one with only a text
// ends after it.
bool writeParts(CFlatTree const& a_tree, PartSink a_sink)
{
    std::vector<FlatNode> const& nodes = a_tree.nodes();
    std::vector<FlatNode const*> open;
    CPartWriter writer(std::move(a_sink));
    QString& out = writer.part();
    bool afterText = false;
    auto const close = [&](int a_depth) {
        while (!open.empty() && open.back()->depth >= a_depth) {
            indent(out, open.back()->depth);
            out += QLatin1String("</") + open.back()->tag + QLatin1String(">\n");
            open.pop_back();
        }
    };
    for (size_t at = 0; at < nodes.size(); ++at) {
        FlatNode const& node = nodes[at];
        close(node.depth);
        bool const hasChildren = at + 1 < nodes.size() && nodes[at + 1].depth > node.depth;
        bool const hasText = !node.text.isEmpty() || node.emptyText;
        if (!afterText)
            indent(out, node.depth);
        afterText = false;
        out += QLatin1Char('<') + node.tag;
        if (!hasText && !hasChildren) {
            out += QLatin1String("/>\n");
        } else {
            out += QLatin1Char('>');
            if (node.emptyText)
                out += QLatin1String("<![CDATA[]]>");
            else if (hasText)
                appendText(out, node.text);
            else
                out += QLatin1Char('\n');
            if (hasChildren) {
                open.push_back(&node);
                afterText = hasText;
            } else {
                out += QLatin1String("</") + node.tag + QLatin1String(">\n");
            }
        }
        if (!writer.endOfNode())
            return false;
    }
    close(0);
    return writer.flush();
}

} // namespace

bool writeXml(QIODevice& a_device, CFlatTree const& a_tree)
{
    return writeParts(a_tree, [&a_device](QString const& a_part) { return writeAll(a_device, a_part.toUtf8()); });
}

QByteArray xmlUtf8(CFlatTree const& a_tree)
{
    QByteArray text;
    writeParts(a_tree, [&text](QString const& a_part) {
        text += a_part.toUtf8();
        return true;
    });
    text.squeeze();
    return text;
}

} // namespace NSerialize
