#include "accountcontroller.h"

#include "contactlisterrors.h"
#include "formatmarker.h"
#include "oldformatconverter.h"
#include "storageerrors.h"
#include "tags.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/sequence/chain.h>
#include <weftline/serialize/flattree.h>
#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlstream.h>
#include <zyl/zylutils/damagedcopy.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <utility>

namespace NAccountsPlugins {

namespace {

QString const kLocalContactListFile = QStringLiteral("cl.xml");
QString const kLocalVersionMark = QStringLiteral("version");
QString const kLocalNotSyncMark = QStringLiteral("not_sync");

QString localPropertiesFile(CZylAccountSerailizator::ObjectType a_kind)
{
    switch (a_kind) {
    case CZylAccountSerailizator::ZylAccountObject:
        return QStringLiteral("zylaccount.xml");
    case CZylAccountSerailizator::AccountsObject:
        return QStringLiteral("accounts.xml");
    case CZylAccountSerailizator::GroupsObject:
        return QStringLiteral("groups.xml");
    case CZylAccountSerailizator::ZylContactsObject:
        return QStringLiteral("zylcontacts.xml");
    case CZylAccountSerailizator::ContactsObject:
        return QStringLiteral("contacts.xml");
    }
    return QString();
}

std::wstring localText(QString const& a_text)
{
    return a_text.toStdWString();
}

// Nodes a turn of a large tree's snapshot: a millisecond or two, so that
// the turn stays within a frame beside a keystroke's slice.
constexpr size_t kSnapshotSlice = 4096;

// The snapshot of "cl.xml": the tree, its format tag and the sync marks.
std::shared_ptr<NSerialize::CFlatTree const> contactListSnapshot(
    NSerialize::CFlatTree a_tree, int a_version, bool a_notSynced)
{
    auto snapshot = std::make_shared<NSerialize::CFlatTree>(std::move(a_tree));
    addFormatTag(*snapshot);
    if (a_version >= 0)
        snapshot->appendToRoot(kLocalVersionMark, QString::number(a_version));
    if (a_notSynced)
        snapshot->appendToRoot(kLocalNotSyncMark, QString());
    return snapshot;
}

// The snapshot's text as UTF-8, made a part at a time as it is read; no
// text for an empty tree, as its whole text is a null byte array.
json::CTextSource xmlSource(std::shared_ptr<NSerialize::CFlatTree const> a_snapshot)
{
    if (a_snapshot->isEmpty())
        return json::CTextSource();
    return json::CTextSource([snapshot = std::move(a_snapshot)] {
        auto const parts = std::make_shared<NSerialize::CXmlParts>(*snapshot);
        return json::CTextSource::Reader([snapshot, parts] {
            QString const part = parts->next();
            return part.isNull() ? QByteArray() : part.toUtf8();
        });
    });
}

// The service copy's text, read from its snapshot, a slice a turn, once
// the snapshot is complete: at a large list the text is tens of megabytes,
// and it is made only as the upload sends it.
sequence::deferred_result<json::CTextSource> rosterText(std::shared_ptr<NSerialize::CFlatTreeBuilder> const& a_builder)
{
    return sequence::new_started().dtry_([a_builder]() -> sequence::deferred_result<json::CTextSource> {
        if (!a_builder->addMore(kSnapshotSlice))
            return rosterText(a_builder);
        auto snapshot = std::make_shared<NSerialize::CFlatTree>(a_builder->take());
        addFormatTag(*snapshot);
        return sequence::makeResult(xmlSource(std::move(snapshot)));
    });
}

CLocalFileWriter::Content xmlContent(std::shared_ptr<NSerialize::CFlatTree const> a_snapshot)
{
    return [snapshot = std::move(a_snapshot)](QIODevice& a_file) { return NSerialize::writeXml(a_file, *snapshot); };
}

// The root's last child with the tag, taken out; null when there is none.
NSerialize::CNodePtr takeLastChild(NSerialize::CNode& a_root, QString const& a_tag)
{
    for (auto it = a_root.end(); it != a_root.begin();) {
        --it;
        if ((*it)->tag() == a_tag) {
            NSerialize::CNodePtr const child = *it;
            a_root.erase(it, it + 1);
            return child;
        }
    }
    return nullptr;
}

// Parses what the file holds. Empty on success, else the error with its line and column, as logged: the stepped
// read's damage when it has one.
QString parseLocalFile(QFile& a_file, QDomDocument& a_document, QString const& a_damage)
{
    if (!a_damage.isEmpty())
        return a_damage;
    QString error;
    int line = 0;
    int column = 0;
    if (NSerialize::setTreeContent(a_document, a_file.readAll(), &error, &line, &column))
        return QString();
    return QStringLiteral("%1 line: %2 column: %3").arg(error).arg(line).arg(column);
}

// The converter refuses a broken old list with a logic error; the login
// shows it as the contact list's parse error.
NSerialize::CNodePtr oldLocalTree(QDomDocument const& a_document)
{
    NSerialize::CNodePtr tree;
    if (!runLogged([&] { tree = convertFromOldToPlaintNodes(a_document); }, L"Ошибка чтения устаревшего формата: "))
        throw new ContactListParseError;
    return tree;
}

// A property file that could not be used is copied aside before its kind is
// saved anew, and the user told where; false when no copy could be made.
bool keepDamagedProperties(QString const& a_path)
{
    QString const copy = utils::fs::keepDamagedCopy(a_path);
    if (copy.isEmpty()) {
        LOG_ERROR << L"the damaged property file cannot be copied aside: it is not written over " << localText(a_path);
        return false;
    }
    LOG_ERROR << L"the damaged property file is kept in " << localText(copy);
    notification::post(QCoreApplication::translate("NAccountsPlugins::CZylAccountController",
                           "Файл профиля %1 был поврежден и будет записан заново. Прежний файл сохранен в файле %2.")
                           .arg(QDir::toNativeSeparators(a_path), QDir::toNativeSeparators(copy)),
        QCoreApplication::translate("NAccountsPlugins::CZylAccountController", "Ошибка"));
    return true;
}

} // namespace

QString CZylAccountController::localContactListPath() const
{
    return m_zylAccount->storagePath() + kLocalContactListFile;
}

QString CZylAccountController::localPropertiesPath(ObjectType a_kind) const
{
    return m_zylAccount->storagePath() + localPropertiesFile(a_kind);
}

QVector<CProfileReadAhead::File> CZylAccountController::localFiles(QString const& a_folder)
{
    QVector<CProfileReadAhead::File> files;
    for (ObjectType const kind : kControllerPropertyKinds)
        files.push_back({ a_folder + localPropertiesFile(kind), QString() });
    files.push_back({ a_folder + kLocalContactListFile, NTags::zylAccountTag });
    return files;
}

// The marks and the format tag of a plain list that the stream read.
NSerialize::CNodePtr CZylAccountController::streamedContactList(NSerialize::CNodePtr const& a_root)
{
    LOG_TRACE << L"Ищем флаги состояния синхронизаии с сервом";
    NSerialize::CNodePtr const version = takeLastChild(*a_root, kLocalVersionMark);
    applySyncMarks(version ? version->text() : QString(), bool(takeLastChild(*a_root, kLocalNotSyncMark)));
    if (takeFormatTag(*a_root) != plainFormat) {
        LOG_ERROR << L"Неизвсетсный формат контакт листа";
        throw new ContactListFileFormatInvalide;
    }
    return a_root;
}

NSerialize::CNodePtr CZylAccountController::parsedContactList(QFile& a_file, QString const& a_damage)
{
    QDomDocument document;
    if (QString const failure = parseLocalFile(a_file, document, a_damage); !failure.isEmpty()) {
        LOG_ERROR << L"Ошибка разбора файла контакт листа в xml: " << localText(failure);
        throw new ContactListFileInvalide;
    }
    LOG_TRACE << L"Ищем флаги состояния синхронизаии с сервом";
    QDomElement root = document.documentElement();
    QDomElement version;
    QDomElement notSync;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == kLocalVersionMark)
            version = child;
        else if (child.tagName() == kLocalNotSyncMark)
            notSync = child;
    }
    applySyncMarks(version.isNull() ? QString() : version.text(), !notSync.isNull());
    LOG_TRACE << L"Применим и удалим найденные флаги из дерева сериализации";
    if (!version.isNull())
        root.removeChild(version);
    if (!notSync.isNull())
        root.removeChild(notSync);
    return toSerializeNode(document);
}

void CZylAccountController::applySyncMarks(QString const& a_version, bool a_notSynced)
{
    bool isNumber = false;
    int const number = a_version.toInt(&isNumber, 10);
    if (isNumber && number > 0) {
        LOG_TRACE << L"Получили сохраненую на сервере версию " << number;
        m_lastServerVersion = number;
    }
    m_notSynced = a_notSynced;
}

bool CZylAccountController::localContactListStepOrKeepAside()
{
    try {
        return localContactListStep();
    } catch (ContactListFileNotOpen*) {
        throw;
    } catch (ICheckException* a_error) {
        QString const copy = utils::fs::keepDamagedCopy(localContactListPath());
        if (copy.isEmpty()) {
            LOG_ERROR << L"the damaged contact list cannot be copied aside: the start is refused";
            throw;
        }
        a_error->Delete();
        LOG_ERROR << L"the damaged contact list is kept in " << localText(copy);
        notification::post(QCoreApplication::translate("NAccountsPlugins::CZylAccountController",
                               "Контакт лист профиля был поврежден и будет получен с сервера ZYL заново. Прежний "
                               "контакт лист сохранен в файле %1.")
                               .arg(QDir::toNativeSeparators(copy)),
            QCoreApplication::translate("NAccountsPlugins::CZylAccountController", "Ошибка"));
        m_localListKeptAside = true;
        m_localSerializer.skipLoad();
        return true;
    }
}

NSerialize::CNodePtr CZylAccountController::toSerializeNode(QDomDocument& a_document)
{
    LOG_TRACE << L"Преобразовать xml документ в узлы сериализации с учетом формата";
    switch (detectFormat(a_document)) {
    case oldFormat:
        LOG_TRACE << L"Формат контакт листа - сложные xml, устаревший";
        return oldLocalTree(a_document);
    case plainFormat:
        removeFormatTag(a_document);
        LOG_TRACE << L"Формат контакт листа простой плоский xml";
        return NSerialize::fromXml(a_document);
    case otherMarkedFormat:
    case unrecognisedFormat:
        break;
    }
    LOG_ERROR << L"Неизвсетсный формат контакт листа";
    throw new ContactListFileFormatInvalide;
}

void CZylAccountController::saveLocalContactList()
{
    LOG_INFO << L"Сохранить контакт лист локально";
    bool const changed = m_localSerializer.save();
    noteHeldChange();
    if (isListToWrite(changed))
        writeLocalContactList(NSerialize::CFlatTree(m_localSerializer.m_root));
}

bool CZylAccountController::stepLocalContactList()
{
    if (!m_snapshot) {
        LOG_INFO << L"Сохранить контакт лист локально";
        bool const changed = m_localSerializer.saveSectionStep(CZylAccountSerailizator::kSaveSections - 1).changed;
        noteHeldChange();
        if (!isListToWrite(changed))
            return true;
        m_snapshot = std::make_unique<NSerialize::CFlatTreeBuilder>(m_localSerializer.m_root);
    }
    return snapshotSlice([this](NSerialize::CFlatTree a_tree) { writeLocalContactList(std::move(a_tree)); });
}

bool CZylAccountController::isListToWrite(bool a_lastSectionChanged)
{
    m_listSectionChanged = a_lastSectionChanged || m_listSectionChanged;
    return m_listSectionChanged || m_serverStateChanged || m_contactListWritePending;
}

void CZylAccountController::writeLocalContactList(NSerialize::CFlatTree a_tree)
{
    LOG_DEBUG << L"Известно, что контакт лист изменился";
    if (m_lastServerVersion >= 0) {
        LOG_TRACE << L"Добавим флаг версии";
    }
    bool const toUpload = hasChangesToUpload();
    if (toUpload) {
        LOG_TRACE << L"Невозможно синхронизоваться с сервером";
    }
    // The worker writes a snapshot: the next save changes the tree.
    auto const snapshot = contactListSnapshot(std::move(a_tree), m_lastServerVersion, toUpload);
    QString const path = localContactListPath();
    m_listSectionChanged = false;
    m_serverStateChanged = false;
    m_fileWriter.write(path, xmlContent(snapshot), [this, path](QString const& a_error) {
        m_contactListWritePending = !a_error.isNull();
        if (m_contactListWritePending) {
            LOG_ERROR << L"Не удалось сохранить контакт лист " << localText(path) << L": " << localText(a_error);
        }
    });
}

NSerialize::CNodePtr CZylAccountController::parsedProperties(QFile& a_file, QString const& a_damage)
{
    QDomDocument document;
    if (QString const failure = parseLocalFile(a_file, document, a_damage); !failure.isEmpty()) {
        LOG_ERROR << L"Ошибка разбора файла контакт листа в xml: " << localText(failure);
        return nullptr;
    }
    return NSerialize::fromXml(document);
}

void CZylAccountController::applyHeldProperties()
{
    for (ObjectType const kind : qAsConst(m_heldPropertyKinds)) {
        LOG_INFO << L"Применить локальные свойства к контакт листу с сервера: " << localText(toString(kind));
        if (!m_localSerializer.loadProperties(kind)) {
            LOG_ERROR << L"Неизвестная ошибка загрузки контакт листа";
            skipDamagedProperties(kind);
        }
    }
    m_heldPropertyKinds.clear();
}

void CZylAccountController::skipDamagedProperties(ObjectType a_kind)
{
    // Without a copy the kind stays unloaded, and its saves write nothing.
    if (keepDamagedProperties(localPropertiesPath(a_kind)))
        m_localSerializer.skipLoadProperties(a_kind);
}

bool CZylAccountController::saveLocalProperties(ObjectType a_kind, bool a_whole)
{
    if (m_heldPropertyKinds.contains(a_kind))
        return true;
    if (!m_snapshot) {
        LOG_INFO << L"Сохранить локально свойства " << localText(toString(a_kind));
        CZylAccountSerailizator::SectionStep const step = a_whole
            ? CZylAccountSerailizator::SectionStep { true, m_localSerializer.saveProperties(a_kind) }
            : m_localSerializer.savePropertiesStep(a_kind);
        if (!step.done)
            return false;
        // Written even when a change starts the save again meanwhile.
        if (step.changed)
            m_propertyWritesPending.insert(a_kind);
        if (!m_propertyWritesPending.contains(a_kind))
            return true;
        NSerialize::CNodePtr const root = m_localSerializer.m_propertyRoots.value(a_kind);
        if (a_whole) {
            writeLocalProperties(a_kind, NSerialize::CFlatTree(root));
            return true;
        }
        m_snapshot = std::make_unique<NSerialize::CFlatTreeBuilder>(root);
    }
    return snapshotSlice(
        [this, a_kind](NSerialize::CFlatTree a_tree) { writeLocalProperties(a_kind, std::move(a_tree)); });
}

void CZylAccountController::writeLocalProperties(ObjectType a_kind, NSerialize::CFlatTree a_tree)
{
    auto const snapshot = std::make_shared<NSerialize::CFlatTree const>(std::move(a_tree));
    m_fileWriter.write(localPropertiesPath(a_kind), xmlContent(snapshot), [this, a_kind](QString const& a_error) {
        if (a_error.isNull()) {
            m_propertyWritesPending.remove(a_kind);
            return;
        }
        LOG_CRITICAL << L"error save file" << localText(a_error);
        m_propertyWritesPending.insert(a_kind);
    });
}

bool CZylAccountController::snapshotSlice(std::function<void(NSerialize::CFlatTree a_tree)> const& a_write)
{
    if (!m_snapshot->addMore(kSnapshotSlice))
        return false;
    NSerialize::CFlatTree tree = m_snapshot->take();
    m_snapshot.reset();
    a_write(std::move(tree));
    return true;
}

// The text of a large list takes longer than a turn of the GUI thread: it
// is read from a snapshot as it is sent, and the tree goes on changing.
// Only the sync's chain changes the tree, or puts another in its place,
// while the snapshot is taken.
sequence::deferred_result<json::CTextSource> CZylAccountController::roster() const
{
    LOG_TRACE << L"Сформируем документ";
    return rosterText(std::make_shared<NSerialize::CFlatTreeBuilder>(m_serverSerializer.m_root));
}

} // namespace NAccountsPlugins
