/*
 * Builds the paths of the program's resources and of the user's own data. Images, sounds, themes
 * and certificates lie below the share folder of the base class, while avatars and stored files
 * lie below .ZYL in the home folder. The constructor settles the prefix, the translation folders
 * and the writable folder once and logs the result; the other methods join strings on each call.
 * avatar() goes further: it judges the stored picture and remembers the answer in m_avatarCache
 * until resetAvatar() drops it.
 */
#include <zyl/paths/imagepathresolver.h>

#include <weftline/logger/log.h>
#include <weftline/logger/log_stream.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/italker.h>
#include <zyl/paths/picturereader.h>
#include <zyl/paths/safename.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sstream>

using paths::isDotName;
using paths::safeName;
using paths::withoutSeparators;

namespace {

// A record that goes on under its message text on the next line.
wchar_t const kLineBreak[] = L"\n                   ";

QString native(QString const& a_path)
{
    return QDir::toNativeSeparators(a_path);
}

QString separator()
{
    return QString(QDir::separator());
}

// Creates missing parent folders too. Failure is thrown as a pointer to a CCheckException, so a
// handler must catch the pointer type.
void ensureFolder(QString const& a_folder)
{
    if (QDir(a_folder).exists() || QDir().mkpath(a_folder))
        return;
    throw new CCheckException(CImagePathResolver::tr("Невозможно создать директорию %1").arg(a_folder));
}

// Whether the stored picture passes the judge of pictures from outside; one
// stored otherwise, by an older version, is written anew as what the judge
// passed, so that no reader of the file meets what was refused.
bool holdsJudgedPicture(QString const& a_path)
{
    QFile file(a_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than the bound, so that a longer file is seen as such.
    QByteArray const stored = file.read(paths::kOutsidePictureBytes + 1);
    // Closed before the rewrite below, because commit() replaces the file at this same path and
    // some platforms refuse that while it is open.
    file.close();
    QByteArray const fresh = paths::freshPng(stored);
    // An empty result counts as a refusal; the file is left as it is and the caller falls back to
    // the default avatar.
    if (fresh.isEmpty())
        return false;
    // Byte equality means the file already has the form freshPng() produces, so later reads do not
    // write to the disk again.
    if (fresh == stored)
        return true;
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves the old picture whole. The function then returns false, and the unjudged file is not
    // shown.
    QSaveFile rewritten(a_path);
    if (rewritten.open(QIODevice::WriteOnly) && rewritten.write(fresh) == fresh.size() && rewritten.commit())
        return true;
    LOG_WARN << L"stored avatar not rewritten as judged: " << rewritten.errorString();
    return false;
}

} // namespace

CImagePathResolver::CImagePathResolver(Ptr<IZylApplication> const& a_application)
    : CImagePathResolver(a_application, QCoreApplication::applicationDirPath())
{
}

// The given folder decides the root, but the last part of the share and lib paths still comes from
// the application name of QCoreApplication.
CImagePathResolver::CImagePathResolver(Ptr<IZylApplication> const& a_application, QString const& a_applicationDir)
    : CPathResolver(a_applicationDir)
    , m_application(a_application)
{
    ZYL_ASSERT(application());
    LOG_INFO << L"Текущая сборка для linux (debug)";
    m_appPrefix = withSeparator(prefixDir(a_applicationDir).canonicalPath());
    m_sharedPath = m_appPrefix + QStringLiteral("share/zyl/");
    LOG_INFO << L"search translations paths";
    QString const translationsFolder = QStringLiteral("translations") + separator();
    // The folder named after the running application comes first, then the fixed share/zyl one.
    // The two are the same place when the application name is "zyl" in any letter case.
    m_translations << sharedPath() + translationsFolder << m_sharedPath + translationsFolder;
    // The closing slash is part of the value: the methods below append "avatars/" or "files/"
    // directly.
    m_writablePath = QDir::homePath() + QStringLiteral("/.ZYL/");
    // Has to stay last, as the record reads the prefix, the writable folder and the translation
    // list set above.
    LOG_INFO << pathsRecord();
}

CImagePathResolver::~CImagePathResolver() = default;

Ptr<IZylApplication> CImagePathResolver::application() const
{
    return *m_application;
}

std::wstring CImagePathResolver::pathsRecord() const
{
    struct Entry
    {
        wchar_t const* label;
        QString path;
    };
    // Status 3 merely serves as a sample, so the log shows one complete icon path.
    Entry const entries[] = {
        { L"application prefix ", m_appPrefix },
        { L"share ", sharedPath() },
        { L"lib exec ", libexecPath() },
        { L"status icon  ", statusIconPath(3) },
        { L"gui pixmap  ", guiPixmapPath() },
        { L"smiles ", smilesPath() },
        { L"avatars ", zylAvatarsPath() },
        { L"sounds ", soundsPath() },
        { L"file store path", fileStorePath() },
        { L"certificates ", certificatesPath() },
        { L"protocol plugins ", protocolPluginPath() },
    };
    std::wostringstream text;
    mlog::log_stream record(text);
    record << L"Пути до различных частей прилоежния:";
    for (Entry const& entry : entries)
        record << kLineBreak << L"\t" << entry.label << entry.path;
    record << kLineBreak << L"\ttranslations: " << translations();
    return text.str();
}

QString CImagePathResolver::sharedPath() const
{
    return sharePath();
}

QString CImagePathResolver::libexecPath() const
{
    return libPath();
}

// Gives the place for a talker's avatar as avatars/account id/uin below the writable folder,
// creating the folder but not the file. Both parts pass through safeName(), since they become
// names on the disk.
QString CImagePathResolver::avatarPath(Ptr<ITalker> const& a_talker) const
{
    ZYL_ASSERT(a_talker);
    QString const uin = safeName(a_talker->uin());
    // A talker may be an account itself, which then supplies the folder; otherwise it has to be a
    // contact, whose account does.
    Ptr<IAccount> account = dyn_cast<IAccount>(a_talker);
    if (!account) {
        account = check_cast<IContact>(a_talker)->account();
        ZYL_ASSERT(account);
    }
    QString const folder = writablePath() + QStringLiteral("avatars/") + safeName(account->id());
    ensureFolder(folder);
    return folder + separator() + uin;
}

QString CImagePathResolver::defaultAvatar() const
{
    return guiPixmapPath(QStringLiteral("avatar1.png"));
}

// Turns an avatar name into a path that can be shown. An empty or refused name gives the default
// picture, as does a checked name whose file is missing, unreadable or rejected. An unchecked call
// returns the path without looking at the file, so nothing may be there.
QString CImagePathResolver::avatar(QString const& a_name, bool a_checked) const
{
    if (a_name.isEmpty())
        return defaultAvatar();
    // Tested before the cache and the folder are touched, so a refused name leaves no entry
    // behind.
    if (isDotName(a_name)) {
        LOG_WARN << L"avatar name outside the avatar folder refused: " << a_name;
        return defaultAvatar();
    }
    if (a_checked) {
        auto const cached = m_avatarCache.constFind(a_name);
        if (cached != m_avatarCache.constEnd())
            return cached.value();
    }
    QString const folder = writablePath() + QStringLiteral("avatars");
    ensureFolder(folder);
    QString path = folder + separator() + withoutSeparators(a_name);
    // A stored avatar is shown as judged when it was taken: a file an older
    // version kept as it came is judged and rewritten at its first read.
    if (a_checked && !holdsJudgedPicture(path))
        path = defaultAvatar();
    // The default path is remembered too: a name whose file was missing keeps showing the default
    // in checked calls, even after the file arrives, until resetAvatar() or an unchecked call
    // changes the entry.
    m_avatarCache.insert(a_name, path);
    return path;
}

// Needed after the file behind a name changes, because a cached answer is returned without reading
// the file again.
void CImagePathResolver::resetAvatar(QString const& a_name) const
{
    m_avatarCache.remove(a_name);
}

QString CImagePathResolver::statusIconPath(int a_status) const
{
    // Status 3 gives s3.png and 0 gives s0.png; any negative status shares status1.png.
    QString const file = a_status < 0 ? QStringLiteral("status1.png") : QStringLiteral("s%1.png").arg(a_status);
    return native(guiPixmapPath() + QStringLiteral("status/") + file);
}

QString CImagePathResolver::guiPixmapPath(QString const& a_name) const
{
    return guiPixmapPath() + a_name;
}

QString CImagePathResolver::guiPixmapPath() const
{
    return native(sharedPath() + QStringLiteral("images/"));
}

QString CImagePathResolver::smilesPath() const
{
    return native(guiPixmapPath() + QStringLiteral("smiles/"));
}

QString CImagePathResolver::zylAvatarsPath() const
{
    return native(writablePath() + QStringLiteral("avatars/"));
}

QString CImagePathResolver::soundsPath() const
{
    return native(sharedPath() + QStringLiteral("sounds/"));
}

QString CImagePathResolver::messageThemes() const
{
    return native(sharedPath() + QStringLiteral("uithemes/messagewindow/"));
}

QString CImagePathResolver::fileStorePath() const
{
    return native(writablePath() + QStringLiteral("files/"));
}

QString CImagePathResolver::certificatesPath() const
{
    return native(sharedPath() + QStringLiteral("cert/"));
}

// Plugins are looked for in the lib folder itself, not in a subfolder of it.
QString CImagePathResolver::protocolPluginPath() const
{
    return libexecPath();
}

QString CImagePathResolver::zylAvatarsCollectionPath() const
{
    return native(guiPixmapPath() + QStringLiteral("avatars/"));
}

QString CImagePathResolver::writablePath() const
{
    return m_writablePath;
}

QStringList CImagePathResolver::translations() const
{
    return m_translations;
}
