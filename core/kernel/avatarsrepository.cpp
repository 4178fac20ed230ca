/*
 * Stores the avatar pictures of one account as PNG files named by a hash and counts the handles
 * that refer to each name. save judges the bytes, writes the file and returns an AvatarId. The
 * handle reports to use and unuse as it is made, assigned and destroyed, and its shared pointer
 * keeps the repository alive as long as the handle refers to it.
 */
#include "avatarsrepository.h"

#include "picturebound.h"

#include "zylaccount/zylaccountnode.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>

#include <QCryptographicHash>
#include <QSaveFile>

namespace NKernel {

namespace {

// The one picture that is never stored.
QString const kRefusedPicture = QStringLiteral("b21052cc5a66caad0841e07e5abf941b");

} // namespace

AvatarId::AvatarId(QString const& a_id, std::shared_ptr<CAvatarsRepository> const& a_repository)
    : id(a_id)
    , repository(a_repository)
{
    // The use is counted under the present id, so id must not be changed by hand while a
    // repository is set: the later unuse would lower the count of another name.
    if (repository)
        repository->use(this);
}

AvatarId::AvatarId(AvatarId const& a_other)
    : AvatarId(a_other.id, a_other.repository)
{
}

AvatarId& AvatarId::operator=(AvatarId const& a_other)
{
    // Given back while id still holds the old name; after the assignments below, unuse would lower
    // the new name's count instead.
    if (repository)
        repository->unuse(this);
    repository = a_other.repository;
    id = a_other.id;
    if (repository)
        repository->use(this);
    return *this;
}

AvatarId::~AvatarId()
{
    if (repository)
        repository->unuse(this);
}

CAvatarsRepository::CAvatarsRepository(CZylAccountNode* a_zylAccount)
    : m_zylAccount(a_zylAccount)
{
    ZYL_ASSERT(a_zylAccount);
}

CAvatarsRepository::~CAvatarsRepository() = default;

bool CAvatarsRepository::checkImage(QByteArray const& a_image) const
{
    return isBoundedPicture(a_image);
}

QString CAvatarsRepository::hash(QByteArray const& a_image) const
{
    return QString::fromLatin1(QCryptographicHash::hash(a_image, QCryptographicHash::Md5).toHex());
}

QString CAvatarsRepository::path(QString const& a_name) const
{
    return m_zylAccount->_core()->imagePathResolver()->avatar(a_name, false);
}

AvatarId CAvatarsRepository::save(QByteArray const& a_image)
{
    LOG_DEBUG << L"Сохранить аватарку";
    // What is stored is what the judge passed, not the bytes it came in.
    QByteArray const judged = boundedPictureAsPng(a_image);
    if (judged.isEmpty()) {
        LOG_WARN << L"Аватарка не являетяся поддерживаемым форматом картинки";
        return AvatarId();
    }
    // Taken from the incoming bytes, not from the PNG that is written, so hash() of the same input
    // leads to the same file again.
    QString const name = hash(a_image);
    LOG_TRACE << L"Хэш картинки " << name.toStdWString();
    if (name.isNull() || name == kRefusedPicture)
        return AvatarId();

    // Written aside and renamed, so that a failed write leaves no partial
    // file and an earlier file of the same picture stays whole.
    QSaveFile file(path(name));
    // The checks run in order, so commit is reached only after every byte was accepted; a short
    // write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(judged) != judged.size() || !file.commit()) {
        LOG_WARN << L"Не удалось записать аватрку:" << file.errorString().toStdWString();
        return AvatarId();
    }
    // shared_from_this needs a repository that a shared_ptr already owns.
    return AvatarId(name, shared_from_this());
}

void CAvatarsRepository::reset(AvatarId const& a_id)
{
    m_zylAccount->_core()->imagePathResolver()->resetAvatar(a_id.id);
}

void CAvatarsRepository::use(AvatarId const* a_id)
{
    // A name met for the first time starts at 0, so its first use makes 1.
    ++m_useCounts[a_id->id];
}

void CAvatarsRepository::unuse(AvatarId const* a_id)
{
    --m_useCounts[a_id->id];
}

qint32 CAvatarsRepository::useCount(QString const& a_name) const
{
    return m_useCounts.value(a_name);
}

} // namespace NKernel
