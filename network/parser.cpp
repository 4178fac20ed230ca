#include <zyl/network/parser.h>

#include "charsetguess.h"

#include <QHash>
#include <QTextCodec>

namespace NZylNetwork {

namespace {

// The codec of a name the guess gives. A look-up by name goes through the
// ICU's aliases each time, and a list of 100,000 contacts holds half a
// million texts.
QTextCodec const* codecNamed(QByteArray const& a_name)
{
    thread_local QHash<QByteArray, QTextCodec const*> known;
    auto found = known.constFind(a_name);
    if (found == known.constEnd())
        found = known.insert(a_name, QTextCodec::codecForName(a_name));
    return *found;
}

} // namespace

CParser::~CParser() = default;

qint64 CParser::parse(QIODevice* a_device)
{
    qint64 consumed = 0;
    if (m_child)
        consumed += m_child->parse(a_device);
    if (m_next)
        consumed += m_next->parse(a_device);
    return consumed;
}

void CParser::appendChild(std::unique_ptr<CParser> a_reader)
{
    std::unique_ptr<CParser>* slot = &m_child;
    while (*slot)
        slot = &(*slot)->m_next;
    *slot = std::move(a_reader);
}

QByteArray CParser::readRawData(QIODevice* a_device, qint64 a_length)
{
    if (a_device->bytesAvailable() < a_length)
        throw CInsufficientDataException();
    return a_device->read(a_length);
}

QString CParser::readString(QIODevice* a_device, qint64 a_length)
{
    QByteArray const bytes = readRawData(a_device, a_length);
    QTextCodec const* const codec = codecNamed(guessCharset(bytes));
    return codec ? codec->toUnicode(bytes) : QString();
}

QString CParser::readUtf8String(QIODevice* a_device, qint64 a_length)
{
    return QString::fromUtf8(readRawData(a_device, a_length));
}

// For bytes that are no UTF-8 the message guess is readString's. A zero
// byte is no character of a name or reason but the high half of UTF-16 code
// units, which readString's guess tries first.
QString CParser::readTextString(QIODevice* a_device, qint64 a_length)
{
    QByteArray const bytes = readRawData(a_device, a_length);
    QByteArray const charset = bytes.contains('\0') ? guessCharset(bytes) : guessMessageCharset(bytes);
    QTextCodec const* const codec = codecNamed(charset);
    return codec ? codec->toUnicode(bytes) : QString();
}

} // namespace NZylNetwork
