// A profile's "cl.xml" and its property files as the account controller
// loads them into live kernel objects: the first byte picks the file, the
// rest is its text. A contact list is read into an empty Zyl account; a
// property file is applied to an account, a group and a contact made
// beforehand. Then the objects are saved back to trees, as the next save
// does.
#include "support/input.h"

#include "core/kernel/accountsplugin/fakes/storage_world.h"
#include "formatmarker.h"
#include "zylaccountserailizator.h"

#include <weftline/serialize/xml.h>

#include <QDomDocument>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;

// The kinds of property file a profile has, after the contact list.
constexpr CZylAccountSerailizator::ObjectType kPropertyFiles[]
    = { CZylAccountSerailizator::ZylAccountObject, CZylAccountSerailizator::AccountsObject,
          CZylAccountSerailizator::GroupsObject, CZylAccountSerailizator::ZylContactsObject };
constexpr int kFiles = 1 + int(sizeof(kPropertyFiles) / sizeof(kPropertyFiles[0]));

void loadContactList(QDomDocument& a_document, CZylAccountSerailizator& a_serializer)
{
    if (NAccountsPlugins::detectFormat(a_document) != NAccountsPlugins::plainFormat)
        return;
    NAccountsPlugins::removeFormatTag(a_document);
    a_serializer.m_root = NSerialize::fromXml(a_document);
    if (a_serializer.load())
        a_serializer.save();
}

void loadPropertyFile(QDomDocument const& a_document, CZylAccountSerailizator::ObjectType a_kind, StorageWorld& a_world,
    CZylAccountSerailizator& a_serializer)
{
    Ptr<IAccount> const account = a_world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001"));
    Ptr<IZylContactGroup> const group = a_world.addGroup(QStringLiteral("Друзья"));
    a_world.addContact(account, QStringLiteral("2002"), { group });
    a_serializer.skipLoad();
    a_serializer.m_propertyRoots.insert(a_kind, NSerialize::fromXml(a_document));
    if (a_serializer.loadProperties(a_kind))
        a_serializer.saveProperties(a_kind);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    if (a_size == 0)
        return 0;
    int const file = a_data[0] % kFiles;
    QDomDocument document;
    if (!NSerialize::setTreeContent(document, fuzz::bytes(a_data + 1, a_size - 1)))
        return 0;
    StorageDisk disk;
    StorageWorld world(disk);
    std::unique_ptr<CZylAccountSerailizator> const serializer = world.serializer(NSerialize::LocalSerialize);
    if (file == 0)
        loadContactList(document, *serializer);
    else
        loadPropertyFile(document, kPropertyFiles[file - 1], world, *serializer);
    return 0;
}
