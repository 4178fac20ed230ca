/*
 * Loads pictures by name or path. A name goes through the core's path resolver, and the path then
 * through the application's image repository or, without one, straight from the file. A missing
 * resolver gives an empty path, which ends as a null pixmap.
 */
#include "guipixmap.h"

#include "model.h"

#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/izylcore.h>

namespace NContactList {

QPixmap cachedPixmap(Ptr<IZylApplication> const& a_application, QString const& a_path, QSize const& a_size)
{
    if (a_path.isEmpty())
        return QPixmap();
    Ptr<IImageRepository> const images = a_application ? a_application->imageRepository() : Ptr<IImageRepository>();
    if (images)
        return a_size.isValid() ? images->pixmap(a_path, a_size) : images->pixmap(a_path);
    QPixmap const picture(a_path);
    // The default QSize is invalid and stands for the picture's own size.
    if (!a_size.isValid() || picture.isNull())
        return picture;
    // The proportions are not kept: a 40x20 picture asked for at 16x16 is squeezed to fit.
    return picture.scaled(a_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString guiPixmapPath(CModel const* a_model, QString const& a_name)
{
    Ptr<IZylCore> const& core = a_model->core();
    Ptr<IImagePathResolver const> const paths = core ? core->imagePathResolver() : Ptr<IImagePathResolver const>();
    return paths ? paths->guiPixmapPath(a_name) : QString();
}

QPixmap guiPixmap(CModel const* a_model, QString const& a_name)
{
    return cachedPixmap(a_model->application(), guiPixmapPath(a_model, a_name));
}

} // namespace NContactList
