#include <zyl/network/parser.h>

#include "charsetguess.h"

#include <QTextCodec>

namespace NZylNetwork {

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
    QTextCodec const* codec = QTextCodec::codecForName(guessCharset(bytes));
    return codec ? codec->toUnicode(bytes) : QString();
}

} // namespace NZylNetwork
