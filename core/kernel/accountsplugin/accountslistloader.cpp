#include "accountslistloader.h"

#include "accountreaders.h"
#include "cardnodes.h"
#include "formatmarker.h"
#include "oldformatconverter.h"
#include "storageerrors.h"
#include "tags.h"

#include <weftline/logger/log.h>
#include <weftline/serialize/xml.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/iplugin.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

#include <memory>
#include <stdexcept>
#include <utility>

namespace NAccountsPlugins {

namespace {

QString const kContactListFileName = QStringLiteral("cl.xml");

std::wstring loaderText(QString const& a_text)
{
    return a_text.toStdWString();
}

// The well-formed part of a damaged list, its open elements closed: the
// accounts named before the damage still lead to their profile, whose
// controller then keeps the file aside. Nesting past the depth bound is a
// damage as a cut is.
QString wellFormedPart(QByteArray const& a_bytes)
{
    QString const text = QString::fromUtf8(a_bytes);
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

} // namespace

CAccountsListLoader::CAccountsListLoader(
    Ptr<IPlugin> const& a_plugin, QString const& a_profileFolder, std::shared_ptr<NSettings::CSecretCipher> a_cipher)
    : CWrapperPtr(a_plugin->core())
    , m_profileFolder(a_profileFolder)
    , m_cipher(std::move(a_cipher))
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
        QDomDocument document;
        QByteArray const bytes = file.readAll();
        bool const damaged = !NSerialize::setBoundedContent(document, bytes);
        if (damaged) {
            LOG_INFO << L"Файл списка аккаунтов поврежден, читается его целая часть";
            NSerialize::setBoundedContent(document, wellFormedPart(bytes));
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
    } catch (std::exception* a_error) {
        std::unique_ptr<std::exception> const owned(a_error);
        LOG_WARN << L"Ошибка чтения списка аккаунтов: " << errorText(owned->what());
        m_invalid = true;
    }
    m_loaded = true;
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
    for (NSerialize::CNodePtr const& child : *accounts) {
        try {
            loadAccount(child);
        } catch (std::exception* a_error) {
            std::unique_ptr<std::exception> const owned(a_error);
            LOG_WARN << L"Ошибка чтения аккаунта: " << errorText(owned->what());
        }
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
