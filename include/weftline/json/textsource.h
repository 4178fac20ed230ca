#pragma once

#include <QByteArray>
#include <QMetaType>

#include <functional>

namespace json {

// A long UTF-8 text made a part at a time as its reader asks for it, so
// that it is never held whole: a contact list's copy for the Zyl service.
// Each part is UTF-8 on its own, ending on a character's boundary. Every
// reader starts at the beginning; copies share the source.
class CTextSource
{
public:
    // The next part, never empty; null at the end.
    using Reader = std::function<QByteArray()>;

    CTextSource() = default;
    explicit CTextSource(std::function<Reader()> a_open);

    // A null source is no text at all, as a null byte array; it reads as
    // the empty text.
    bool isNull() const { return !m_open; }
    Reader open() const;
    // Every part joined.
    QByteArray whole() const;

private:
    std::function<Reader()> m_open;
};

} // namespace json

Q_DECLARE_METATYPE(json::CTextSource)
