#include "accountslistloader.h"

#include "accountreaders.h"
#include "cardnodes.h"
#include "formatmarker.h"
#include "oldformatconverter.h"
#include "storageerrors.h"
#include "tags.h"

#include <weftline/logger/log.h>
#include <weftline/serialize/attributebound.h>
#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlread.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/iplugin.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace NAccountsPlugins {

namespace {

QString const kContactListFileName = QStringLiteral("cl.xml");
QLatin1String const kMarkerStart("<cl_format");
QLatin1String const kMarkerEnd("</cl_format>");
// The marker is written among the root's last children, after the lists.
constexpr qint64 kMarkerTail = 4096;

std::wstring loaderText(QString const& a_text)
{
    return a_text.toStdWString();
}

// The well-formed part of a damaged list, its open elements closed: the
// accounts named before the damage still lead to their profile, whose
// controller then keeps the file aside. Nesting past the depth bound is a
// damage as a cut is, and so is a start tag past the attribute bound.
QString wellFormedPart(QByteArray const& a_bytes)
{
    QString const whole = QString::fromUtf8(a_bytes);
    NSerialize::CAttributeCount count;
    QString const text = whole.left(int(count.take(whole.constData(), whole.size())));
    QXmlStreamReader reader(text);
    QStringList open;
    qint64 end = 0;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (reader.hasError())
            break;
        if (token == QXmlStreamReader::StartElement) {
            if (open.size() == NSerialize::kMaxXmlDepth)
                break;
            open << reader.qualifiedName().toString();
        }
        if (token == QXmlStreamReader::EndElement && !open.isEmpty())
            open.removeLast();
        end = reader.characterOffset();
    }
    QString part = text.left(int(end));
    while (!open.isEmpty())
        part += QStringLiteral("</%1>").arg(open.takeLast());
    return part;
}

// The text of the format marker among the file's last bytes, null when
// none is there (a list damaged before its end lacks it).
QString tailMarker(QFile& a_file)
{
    if (!a_file.seek(qMax<qint64>(0, a_file.size() - kMarkerTail)))
        return QString();
    QByteArray const tail = a_file.read(kMarkerTail);
    int const start = tail.lastIndexOf(kMarkerStart.data());
    if (start < 0)
        return QString();
    int const textStart = start + kMarkerStart.size();
    if (tail.mid(textStart, 2) == "/>")
        return QStringLiteral("");
    int const textEnd = tail.indexOf(kMarkerEnd.data(), textStart);
    if (textEnd < 0 || tail.at(textStart) != '>')
        return QString();
    return QString::fromUtf8(tail.mid(textStart + 1, textEnd - textStart - 1));
}

} // namespace

CAccountsListLoader::CAccountsListLoader(Ptr<IPlugin> const& a_plugin, QString const& a_profileFolder,
    std::shared_ptr<NSettings::CSecretCipher> a_cipher, Reach a_reach)
    : CWrapperPtr(a_plugin->core())
    , m_profileFolder(a_profileFolder)
    , m_cipher(std::move(a_cipher))
    , m_reach(a_reach)
{
    tags()->set_tag(L"object", L"accounts list loader");
    tags()->set_tag(L"profile", a_profileFolder.toStdWString());
    m_profile.name = a_profileFolder;
}

CAccountsListLoader::~CAccountsListLoader() = default;

void CAccountsListLoader::load() const
{
    QString const path = core()->zylStoragePath() + m_profileFolder + QDir::separator() + kContactListFileName;
    LOG_DEBUG << L"Проверяем профиль по адрессу " << loaderText(path);
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            refuse("cl.xml not found");
        NSerialize::CAttributeBoundDevice bound(file);
        QXmlStreamReader reader(&bound);
        bool const plain = reader.readNextStartElement() && reader.qualifiedName() == NTags::zylAccountTag;
        if (!plain || !loadPlainStart(reader, file)) {
            file.seek(0);
            loadWhole(file.readAll());
        }
    } catch (std::exception* a_error) {
        std::unique_ptr<std::exception> const owned(a_error);
        LOG_WARN << L"Ошибка чтения списка аккаунтов: " << errorText(owned->what());
        m_invalid = true;
    }
    m_loaded = true;
}

// A plain list is read from its start to the end of its accounts: the lists
// after them are tens of megabytes at a large one. The marker comes from
// the file's end; without it (a damaged list) the list counts as plain.
// False, with nothing taken, when the stream could not read that far.
bool CAccountsListLoader::loadPlainStart(QXmlStreamReader& a_reader, QFile& a_file) const
{
    qint64 const position = a_file.pos();
    QString const marker = tailMarker(a_file);
    if (!marker.isNull() && markedFormat(marker) != plainFormat)
        refuse("unknown format");
    a_file.seek(position);
    std::optional<QString> caption;
    std::optional<QList<NSerialize::CNodePtr>> accounts;
    while (!(accounts && (caption || m_reach == Reach::accounts)) && a_reader.readNextStartElement()) {
        if (!caption && a_reader.qualifiedName() == NTags::captionTag) {
            NSerialize::CNodePtr const node = NSerialize::readElement(a_reader);
            caption = node ? node->text() : QString();
        } else if (!accounts && a_reader.qualifiedName() == NTags::accountsTag) {
            accounts = readAccounts(a_reader);
        } else {
            a_reader.skipCurrentElement();
        }
    }
    if (a_reader.hasError()) {
        LOG_INFO << L"Файл списка аккаунтов читается целиком: " << loaderText(a_reader.errorString());
        return false;
    }
    if (!accounts)
        refuse("invlide accounts node");
    m_profile.caption = caption.value_or(QString());
    for (NSerialize::CNodePtr const& account : qAsConst(*accounts))
        loadAccountLogged(account);
    return true;
}

QList<NSerialize::CNodePtr> CAccountsListLoader::readAccounts(QXmlStreamReader& a_reader)
{
    QList<NSerialize::CNodePtr> accounts;
    while (a_reader.readNextStartElement())
        accounts << NSerialize::readElement(a_reader);
    return accounts;
}

// A list of the old format, of a root this program does not know, or that
// the stream reader refuses (it takes no control characters, which the DOM
// parser does), read whole.
void CAccountsListLoader::loadWhole(QByteArray const& a_bytes) const
{
    QDomDocument document;
    bool const damaged = !NSerialize::setBoundedContent(document, a_bytes);
    if (damaged) {
        LOG_INFO << L"Файл списка аккаунтов поврежден, читается его целая часть";
        NSerialize::setBoundedContent(document, wellFormedPart(a_bytes));
    }
    ContactListFormat format = detectFormat(document);
    // The format marker closes a plain list, so what precedes a damage lacks it.
    if (damaged && format == unrecognisedFormat && document.documentElement().tagName() == NTags::zylAccountTag)
        format = plainFormat;
    NSerialize::CNodePtr tree;
    switch (format) {
    case plainFormat:
        tree = NSerialize::fromXml(document);
        break;
    case oldFormat:
        tree = convertFromOldToPlaintNodes(document);
        break;
    case otherMarkedFormat:
    case unrecognisedFormat:
        refuse("unknown format");
    }
    loadTree(tree);
}

void CAccountsListLoader::loadTree(NSerialize::CNodePtr const& a_root) const
{
    LOG_TRACE << L"Попытка прочитать список аккунтов из xml";
    if (!a_root || a_root->tag() != NTags::zylAccountTag)
        refuse("invlide root node");
    m_profile.caption = childText(a_root, NTags::captionTag);
    NSerialize::CNodePtr const accounts = a_root->value(NTags::accountsTag);
    if (!accounts)
        refuse("invlide accounts node");
    for (NSerialize::CNodePtr const& child : *accounts)
        loadAccountLogged(child);
}

void CAccountsListLoader::loadAccountLogged(NSerialize::CNodePtr const& a_node) const
{
    try {
        loadAccount(a_node);
    } catch (std::exception* a_error) {
        std::unique_ptr<std::exception> const owned(a_error);
        LOG_WARN << L"Ошибка чтения аккаунта: " << errorText(owned->what());
    }
}

void CAccountsListLoader::loadAccount(NSerialize::CNodePtr const& a_node) const
{
    if (!a_node || a_node->tag() != NTags::accountTag)
        refuse("invalide account node");
    AccountBuddy const address { AccountUin(childText(a_node, NTags::uinTag)), load::network(a_node) };
    LOG_TRACE << L"Найден " << address;
    if (address.uin.isEmpty() || address.net.isEmpty())
        refuse("invalide account talker");
    if (a_node->value(NTags::deleteTag)) {
        LOG_TRACE << L"Аккаунт " << address << L" удален и не учитывается";
        return;
    }
    AccountInfo info;
    info.id = childText(a_node, NTags::idTag);
    info.caption = load::caption(a_node);
    info.buddy = address;
    info.protocol = Protocol(load::protocol(a_node));
    info.settings = load::accountSettings(a_node, *m_cipher);
    if (info.protocol.isEmpty() || info.id.isEmpty()) {
        LOG_ERROR << address << L" " << info.protocol << L" " << loaderText(info.id);
        refuse("invalide account");
    }
    m_accountBuddies.insert(address);
    m_profile.accounts << info;
}

void CAccountsListLoader::loadOnce() const
{
    if (!m_loaded)
        load();
}

bool CAccountsListLoader::isValid() const
{
    loadOnce();
    return !m_invalid;
}

QSet<AccountBuddy> CAccountsListLoader::accountBuddies() const
{
    loadOnce();
    return m_accountBuddies;
}

Profile CAccountsListLoader::profile() const
{
    loadOnce();
    return m_profile;
}

} // namespace NAccountsPlugins
