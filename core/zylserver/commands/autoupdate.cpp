/*
 * Asks for an update script by describing the client's version and its files, and turns the answer
 * into XML text. param() and parse() share no state.
 */
#include "commands/autoupdate.h"

#include <weftline/reference/asserter.h>
#include <zyl/settings/xmlbuilder.h>

#include <QDomDocument>
#include <QDomImplementation>
#include <QVariantList>
#include <QVariantMap>

namespace NZylServer::NAutoupdate {

namespace {

QString platformName(int a_code)
{
    static char const* const names[] = { "x86-Win", "x86_64-Win", "x86-Linux", "x86_64-Linux", "x86-MacOSX" };
    if (a_code < 1 || a_code > int(std::size(names)))
        ZYL_ASSERT_FAIL("no case assert");
    // Codes count from 1 and the table from 0: code 1 gives "x86-Win" and code 5 "x86-MacOSX".
    return QString::fromLatin1(names[a_code - 1]);
}

} // namespace

QString const method = QStringLiteral("zyl.autoupdate.script");

QVariant param(zyl::ClientVersion const& a_version, QSet<zyl::FileInfo> const& a_files)
{
    QVariantList files;
    for (zyl::FileInfo const& file : a_files) {
        // The digest goes out as upper-case hex, so the bytes 0f a0 become "0FA0".
        files.append(QVariantMap { { QStringLiteral("md5"), QString::fromLatin1(file.md5.toHex().toUpper()) },
            { QStringLiteral("path"), file.path } });
    }
    QVariantMap const version { { QStringLiteral("platform"), platformName(a_version.platform) },
        { QStringLiteral("version"), a_version.version } };
    return QVariantMap { { QStringLiteral("client_version"), version }, { QStringLiteral("files"), files } };
}

QString parse(QVariant const& a_answer)
{
    QDomDocument document(QDomImplementation().createDocumentType(QStringLiteral("script"), QString(), QString()));
    // The builder gets the document because DOM nodes belong to the document that creates them;
    // its result then becomes the content below the "script" document type.
    NXml::CBuilder builder(a_answer, document);
    document.appendChild(builder.result());
    return document.toString(1);
}

} // namespace NZylServer::NAutoupdate
