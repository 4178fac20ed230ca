#include "steppedfileread.h"
#include "allowancedevice.h"

#include <weftline/logger/log.h>
#include <weftline/serialize/attributebound.h>
#include <weftline/serialize/xmlread.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QXmlStreamReader>

#include <atomic>
#include <chrono>

namespace NAccountsPlugins {

namespace {

// Tokens read between two looks at the clock, and the most bytes: beyond a
// list's usual slice, a bound within one long text. Within a comment, CDATA
// section or instruction, which the stream reader scans again at each
// pause, the bytes double from slice to slice, so that its read stays
// linear.
constexpr size_t kReadSlice = 512;
constexpr qint64 kReadSliceBytes = 64 * 1024;
// A step's share: beside a keystroke's slice of the list's filter, a turn
// stays within a frame.
constexpr std::chrono::milliseconds kReadStepTime { 4 };

std::atomic<int> g_guiThreadReads { 0 };

bool onGuiThread()
{
    QCoreApplication const* const application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

CSteppedFileRead::CSteppedFileRead(QFile& a_file, QString const& a_rootTag)
    : m_file(a_file)
    , m_rootTag(a_rootTag)
    , m_bound(std::make_unique<NSerialize::CAttributeBoundDevice>(a_file))
    , m_allowance(std::make_unique<CAllowanceDevice>(*m_bound))
    , m_reader(std::make_unique<QXmlStreamReader>(m_allowance.get()))
{
    if (onGuiThread())
        ++g_guiThreadReads;
}

CSteppedFileRead::~CSteppedFileRead() = default;

int CSteppedFileRead::guiThreadReads()
{
    return g_guiThreadReads;
}

bool CSteppedFileRead::step()
{
    if (m_ended)
        return true;
    QDeadlineTimer const deadline(kReadStepTime, Qt::PreciseTimer);
    do {
        m_sliceBytes = m_bound->isWithinSection() ? 2 * m_sliceBytes : kReadSliceBytes;
        m_allowance->allow(m_sliceBytes);
        if (!m_read && findRoot()) {
            m_ended = true;
            return true;
        }
        if (m_read && m_read->step(kReadSlice))
            return end();
    } while (!deadline.hasExpired());
    return false;
}

bool CSteppedFileRead::findRoot()
{
    if (!m_reader->readNextStartElement()) {
        if (m_reader->tokenType() == QXmlStreamReader::Invalid && !m_reader->atEnd())
            return false;
        if (m_bound->isExceeded())
            m_damage = damageText();
        return true;
    }
    if (!m_rootTag.isEmpty() && m_reader->qualifiedName() != m_rootTag)
        return true;
    m_read = std::make_unique<NSerialize::CElementRead>(*m_reader);
    return false;
}

bool CSteppedFileRead::end()
{
    m_ended = true;
    m_tree = m_read->result();
    m_read.reset();
    if (!m_tree && m_reader->error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        m_damage = damageText();
    } else if (!m_tree) {
        LOG_INFO << L"Файл читается через DOM: " << m_file.fileName().toStdWString() << L": "
                 << m_reader->errorString().toStdWString();
    }
    return true;
}

QString CSteppedFileRead::damageText() const
{
    return QStringLiteral("%1 line: %2 column: %3")
        .arg(m_bound->isExceeded() ? NSerialize::CAttributeCount::refusal() : m_reader->errorString())
        .arg(m_reader->lineNumber())
        .arg(m_reader->columnNumber());
}

} // namespace NAccountsPlugins
