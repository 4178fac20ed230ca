/*
 * Loads a settings store from its XML file and saves it back, keeping the service version and the
 * in-step state as attributes of the document. When a file cannot be read whole, load() sets
 * m_damagedUnkept and tries at once to copy the file aside; save() does not replace the file until
 * such a copy exists. attributes() and readAttributes() are the two halves of one format and have
 * to change together.
 */
#include "filesettingcontroller.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>
#include <weftline/serialize/xml.h>
#include <zyl/settings/settingserrors.h>
#include <zyl/zylutils/damagedcopy.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace NSettings {

namespace {
// These names and the value are part of the file format: under other ones, the state in files
// already saved would not be found.
QString const kVersion = QStringLiteral("version");
QString const kServerModify = QStringLiteral("server-modify");
QString const kTrue = QStringLiteral("true");
// The files hold passwords.
QFile::Permissions const kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// An empty file holds nothing to lose.
bool readsWhole(QByteArray const& a_bytes)
{
    // Parsed only to learn whether the content is whole; the document itself is dropped.
    QDomDocument document;
    return a_bytes.isEmpty() || NSerialize::setBoundedContent(document, a_bytes);
}

QString translated(char const* a_text)
{
    // The context is a literal and must match the one the translations are filed under; otherwise
    // a_text is shown as it is.
    return QCoreApplication::translate("NSettings::CFileSettingController", a_text);
}
} // namespace

CFileSettingController::CFileSettingController(QString const& a_path, SettingsStorePtr const& a_store)
    : CSettingController(-1)
    , m_path(a_path)
    , m_store(a_store)
{
    // load() and save() use the store without checking it again.
    ZYL_ASSERT(m_store);
    LOG_DEBUG << L"[CONSTUCTOR] " << L"file setting controller with path " << m_path;
}

void CFileSettingController::setVersion(int a_version)
{
    if (a_version == m_version)
        return;
    // The base modify() is called directly, since modify(bool) would also overwrite m_inStep. An
    // unchanged version marks nothing as modified.
    m_version = a_version;
    CSettingController::modify();
}

void CFileSettingController::modify(bool a_fromService)
{
    // m_isModify is read before the base modify() runs, so it tells of changes made before this
    // call. A service change on top of those does not bring the two copies in step.
    m_inStep = a_fromService ? !m_isModify : false;
    CSettingController::modify();
}

sequence::deferred_result<void> CFileSettingController::load()
{
    LOG_DEBUG << L"чтение настройек из файла " << m_path;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::OpenError) {
            LOG_DEBUG << L"фаил с настройками не найден. Значит настроеки не были созданы. Это нормально";
            return sequence::makeResult();
        }
        LOG_TRACE << L"при чтении файла произошла ошибка" << file.errorString();
        throw_exception(new FileSettingLoadError(file.errorString()));
    }
    // readAll() returns whatever it got and reports a failure only through error(), so the check
    // must come before the bytes are used.
    QByteArray const bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        LOG_TRACE << L"при чтении файла произошла ошибка" << file.errorString();
        throw_exception(new FileSettingLoadError(file.errorString()));
    }

    // Taken before the store is read; it only chooses the closing log message.
    bool const hadChanges = m_isModify;
    // What was read is saved at the next save: the whole file is kept first.
    m_damagedUnkept = !readsWhole(bytes);
    DocumentAttributes attributes;
    try {
        // Decoded as the check above read it, by the file's own declaration.
        m_store->unserialize(NSerialize::decodedXml(bytes), !m_isModify, attributes);
        readAttributes(attributes);
    } catch (sequence::exception const& error) {
        // Only content the store cannot read is handled here; other errors go on to the caller.
        if (!dynamic_cast<UnserializeError const*>(error.get()))
            throw;
        unserializeError(error);
        // Well-formed XML can still be rejected by the store, so the flag is set again here,
        // except for an empty file.
        m_damagedUnkept = !bytes.isEmpty();
    }
    // A failed copy does not fail the load: the flag stays set and save() tries again.
    if (m_damagedUnkept)
        keepDamagedFile();
    if (hadChanges)
        LOG_DEBUG << L"чтение настроек в фаил завершено успешно."
                  << L" В связи с изменением настроек часть проигнорированна";
    else
        LOG_DEBUG << L"чтение настроек в фаил завершено успешно.";
    return sequence::makeResult();
}

void CFileSettingController::unserializeError(sequence::exception const& a_error)
{
    LOG_ERROR << L"unserialize error:" << sequence::info(a_error);
    // With -1, attributes() writes neither attribute at the next save.
    m_version = -1;
    m_inStep = false;
}

void CFileSettingController::readAttributes(DocumentAttributes const& a_attributes)
{
    bool ok = false;
    int const version = a_attributes.value(kVersion).toInt(&ok);
    if (!ok) {
        m_version = -1;
        m_inStep = false;
        return;
    }
    m_version = version;
    // Only a recorded "true", in any letter case, means local changes. A file with version "7" and
    // no such attribute reads as version 7, in step.
    m_inStep = a_attributes.value(kServerModify).compare(kTrue, Qt::CaseInsensitive) != 0;
}

bool CFileSettingController::keepDamagedFile()
{
    QString const copy = utils::fs::keepDamagedCopy(m_path);
    if (copy.isEmpty()) {
        LOG_ERROR << L"the damaged settings file cannot be copied aside: it is not written over " << m_path;
        return false;
    }
    // Cleared only once the copy exists, so later saves go ahead without making another.
    m_damagedUnkept = false;
    LOG_ERROR << L"the damaged settings file is kept in " << copy;
    notification::post(translated("Файл настроек %1 был поврежден: прочитанные из него настройки будут сохранены "
                                  "заново, а прежний файл сохранен в файле %2.")
                           .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(copy)),
        translated("Ошибка"));
    return true;
}

DocumentAttributes CFileSettingController::attributes() const
{
    DocumentAttributes result;
    if (m_version < 0)
        return result;
    result.insert(kVersion, QString::number(m_version));
    if (!m_inStep)
        result.insert(kServerModify, kTrue);
    return result;
}

sequence::deferred_result<void> CFileSettingController::save()
{
    LOG_DEBUG << L"запись настроек в файла " << m_path;
    // This must come before the file is replaced, as the damaged content would be lost otherwise.
    if (m_damagedUnkept && !keepDamagedFile())
        throw_exception(new FileSettingSaveError(QStringLiteral("the damaged file could not be copied aside")));
    QSaveFile file(m_path);
    // Leaving by the exception destroys the QSaveFile without a commit, which discards the
    // temporary file and leaves the old settings file untouched.
    auto const fail = [&file] {
        LOG_TRACE << L"при записи файла произошла ошибка" << file.errorString();
        throw_exception(new FileSettingSaveError(file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // The temporary file becomes the settings file: new or replaced, it is
    // readable by its owner only.
    file.setPermissions(kOwnerOnly);
    QByteArray const bytes = serialize(m_store->groups(), attributes()).toUtf8();
    // commit() puts the new file in place, so it runs only after every byte was accepted.
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail();
    LOG_DEBUG << L"запись настроек в файл " << m_path << L"завершено успешно";
    return sequence::makeResult();
}

} // namespace NSettings
