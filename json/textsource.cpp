/*
 * Hands out readers over a text delivered in parts, and joins the parts on request; a null part
 * ends the text, an empty one does not.
 */
#include <weftline/json/textsource.h>

#include <utility>

namespace json {

CTextSource::CTextSource(std::function<Reader()> a_open)
    : m_open(std::move(a_open))
{
}

CTextSource::Reader CTextSource::open() const
{
    if (!m_open)
        return [] { return QByteArray(); };
    return m_open();
}

QByteArray CTextSource::whole() const
{
    QByteArray text;
    Reader const read = open();
    for (QByteArray part = read(); !part.isNull(); part = read())
        text += part;
    return text;
}

} // namespace json
