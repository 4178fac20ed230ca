/*
 * Sets up a small world of fakes: a temporary folder of one-colour pictures behind a path
 * resolver, contacts that answer from an InfoCard, and an application, core and GUI core that
 * refer to each other. The InfoWorld constructor ties these links and its destructor unties them.
 * A Zyl contact made over the core gets its protocol contacts through addContact(), and
 * contactsIterator() walks them.
 */
#include "info_world.h"

#include "support/solid_picture.h"

#include <weftline/reference/iterator_impl.h>
#include <zyl/paths/imagerepository.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

CInfoPaths::CInfoPaths(QString a_root)
    : m_root(std::move(a_root))
{
    // Saving a picture creates no folders, so both must exist first.
    QDir(m_root).mkpath(QStringLiteral("images"));
    QDir(m_root).mkpath(QStringLiteral("avatars"));
    solidPicture(64, Qt::blue).save(guiPixmapPath(QStringLiteral("zyl.png")));
    solidPicture(64, Qt::gray).save(defaultAvatar());
}

QString CInfoPaths::guiPixmapPath(QString const& a_name) const
{
    return m_root + QStringLiteral("/images/") + a_name;
}

QString CInfoPaths::defaultAvatar() const
{
    return guiPixmapPath(QStringLiteral("avatar1.png"));
}

QString CInfoPaths::avatar(QString const& a_name, bool a_checked) const
{
    if (a_name.isEmpty())
        return defaultAvatar();
    QString const path = m_root + QStringLiteral("/avatars/") + a_name;
    // Only a checked lookup decodes the picture; an unchecked one returns the path even if no such
    // file exists.
    if (a_checked && QImageReader(path).read().isNull())
        return defaultAvatar();
    return path;
}

void CInfoPaths::writeAvatar(QString const& a_name, QColor const& a_colour) const
{
    solidPicture(64, a_colour).save(m_root + QStringLiteral("/avatars/") + a_name);
}

CInfoContact::CInfoContact(Ptr<IZylCore> a_core, QString a_uin, InfoCard a_card)
    : card(std::move(a_card))
    , m_core(std::move(a_core))
    , m_uin(std::move(a_uin))
{
}

CInfoZylContact::CInfoZylContact(Ptr<IZylCore> a_core, InfoCard a_card)
    : card(std::move(a_card))
    , m_core(std::move(a_core))
{
}

Ptr<IIterator<IContact>> CInfoZylContact::contactsIterator()
{
    return makeIterator<IContact>(contacts);
}

void CInfoZylContact::setAvatar(QString const& a_name)
{
    card.avatar = a_name;
}

Ptr<CInfoContact> CInfoZylContact::addContact(QString const& a_uin, InfoCard const& a_card)
{
    Ptr<CInfoContact> const contact = _new_ptr(new CInfoContact(m_core, a_uin, a_card));
    // The list below holds the contact by Ptr, so the way back is a weak_link and the two do not
    // keep each other alive.
    contact->owner = Ptr<IZylContact>(this);
    contacts.append(contact);
    return contact;
}

InfoWorld::InfoWorld()
    : application(_new_ptr(new CFakeApplication))
    , core(_new_ptr(new CInfoCore(application)))
    , gui(_new_ptr(new CRecordingGuiCore(application)))
{
    core->paths = _new_ptr(new CInfoPaths(folder.path()));
    core->images = _new_ptr<IImageRepository>(new CImageRepository(application));
    application->core = core;
    application->gui = gui;
    application->paths = core->paths;
}

InfoWorld::~InfoWorld()
{
    // The core, the GUI core and the image repository were given the application, which refers
    // back to them; clearing the links opens that ring.
    application->paths = nullptr;
    application->gui = nullptr;
    application->core = nullptr;
    core->images = nullptr;
}
