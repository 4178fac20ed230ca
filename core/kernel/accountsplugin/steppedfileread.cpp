#include "steppedfileread.h"

#include <weftline/logger/log.h>
#include <weftline/serialize/xmlread.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QXmlStreamReader>

#include <chrono>

namespace NAccountsPlugins {

namespace {

// Tokens read between two looks at the clock.
constexpr size_t kReadSlice = 512;
// A step's share: beside a keystroke's slice of the list's filter, a turn
// stays within a frame.
constexpr std::chrono::milliseconds kReadStepTime { 4 };

} // namespace

CSteppedFileRead::CSteppedFileRead(QFile& a_file, QString const& a_rootTag)
    : m_file(a_file)
    , m_reader(std::make_unique<QXmlStreamReader>(&a_file))
{
    if (!m_reader->readNextStartElement() || (!a_rootTag.isEmpty() && m_reader->qualifiedName() != a_rootTag))
        return;
    m_read = std::make_unique<NSerialize::CElementRead>(*m_reader);
}

CSteppedFileRead::~CSteppedFileRead() = default;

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
    if (!m_tree) {
        LOG_INFO << L"Файл читается через DOM: " << m_file.fileName().toStdWString() << L": "
                 << m_reader->errorString().toStdWString();
    }
    return true;
}

} // namespace NAccountsPlugins
