/*
 * Turns character references such as "&#65;" back into characters. The text between ampersands is
 * copied unchanged, and each ampersand hands over to a parser that shares the read position with
 * the copying loop. A reference that can't be decoded yields a plain "&", and reading resumes
 * right behind it, so no input is lost.
 */
#include "unescape.h"

#include "entity_table.h"

namespace textconvertor {
namespace {

// A name's ";" may stand at most ninth behind the "&".
constexpr int kMaxReferenceSpan = 10;
constexpr uint kLastCodePoint = 0x10FFFF;
constexpr uint kFirstSupplementary = 0x10000;

bool readNumber(QString const& a_name, uint* a_value)
{
    if (a_name.size() < 2 || a_name.at(0) != QLatin1Char('#'))
        return false;
    QString digits = a_name.mid(1);
    int base = 10;
    if (digits.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        digits.remove(0, 1);
        base = 16;
    }
    // Stops a sign from reaching toUInt: "&#+65;" is not a number here.
    if (digits.isEmpty() || !digits.at(0).isLetterOrNumber())
        return false;
    bool ok = false;
    *a_value = digits.toUInt(&ok, base);
    return ok;
}

QString fromCodePoint(uint a_value)
{
    if (a_value < kFirstSupplementary)
        return QString(QChar(ushort(a_value)));
    uint const offset = a_value - kFirstSupplementary;
    // A surrogate pair holds the upper and lower ten bits of the offset: 0x1F600 gives offset
    // 0xF600, hence 0xD83D and 0xDE00.
    QChar const pair[] = { QChar(ushort(0xD800 + (offset >> 10))), QChar(ushort(0xDC00 + (offset & 0x3FF))) };
    return QString(pair, 2);
}

} // namespace

UnEscape::UnEscape(QString const& a_source)
    : m_source(a_source)
{
}

void UnEscape::convert()
{
    m_result.reserve(m_source.size());
    m_position = 0;
    while (m_position < m_source.size()) {
        int const ampersand = m_source.indexOf(QLatin1Char('&'), m_position);
        if (ampersand < 0) {
            m_result.append(m_source.midRef(m_position));
            break;
        }
        m_result.append(m_source.midRef(m_position, ampersand - m_position));
        m_position = ampersand + 1;
        m_result.append(parseEntity());
    }
}

QString UnEscape::parseEntity()
{
    int const start = m_position;
    QString name;
    while (m_position < m_source.size()) {
        QChar const c = m_source.at(m_position++);
        if (c.isSpace() || m_position - start >= kMaxReferenceSpan) {
            m_position = start;
            return QStringLiteral("&");
        }
        if (c == QLatin1Char(';'))
            break;
        name.append(c);
    }
    // A name cut short by the end of the input is looked up too, without its ";". Zero means that
    // the table has no such name, and the numeric form is tried next.
    if (ushort const code = namedEntity(name))
        return QString(QChar(code));
    uint value = 0;
    // Values past the last code point have no UTF-16 form: left as written.
    if (!readNumber(name, &value) || value > kLastCodePoint) {
        m_position = start;
        return QStringLiteral("&");
    }
    return fromCodePoint(windows1252(value));
}

QString unescaped(QString const& a_run)
{
    if (!a_run.contains(QLatin1Char('&')))
        return a_run;
    UnEscape decoder(a_run);
    decoder.convert();
    return decoder.result();
}

} // namespace textconvertor
