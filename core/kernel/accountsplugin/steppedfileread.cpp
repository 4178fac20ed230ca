#include "steppedfileread.h"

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

// Tokens read between two looks at the clock.
constexpr size_t kReadSlice = 512;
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
    , m_bound(std::make_unique<NSerialize::CAttributeBoundDevice>(a_file))
    , m_reader(std::make_unique<QXmlStreamReader>(m_bound.get()))
{
    if (onGuiThread())
        ++g_guiThreadReads;
    if (!m_reader->readNextStartElement() || (!a_rootTag.isEmpty() && m_reader->qualifiedName() != a_rootTag)) {
        if (m_bound->isExceeded())
            m_damage = damageText();
        return;
    }
    m_read = std::make_unique<NSerialize::CElementRead>(*m_reader);
}

CSteppedFileRead::~CSteppedFileRead() = default;

int CSteppedFileRead::guiThreadReads()
{
    return g_guiThreadReads;
}

bool CSteppedFileRead::step()
{
    if (!m_read)
        return true;
    QDeadlineTimer const deadline(kReadStepTime, Qt::PreciseTimer);
    do {
        if (m_read->step(kReadSlice))
            return end();
    } while (!deadline.hasExpired());
    return false;
}

bool CSteppedFileRead::end()
{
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
