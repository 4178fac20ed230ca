/*
 * Finds a GUI picture in two steps, name to path by the resolver and path to pixmap by the
 * repository; a null core also gives an empty pixmap.
 */
#include "guiimage.h"

#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/kernel/izylcore.h>

QPixmap tabGuiImage(Ptr<IZylCore> const& a_core, QString const& a_name)
{
    if (!a_core)
        return QPixmap();
    Ptr<IImageRepository> const repository = a_core->imageRepository();
    Ptr<IImagePathResolver const> const resolver = a_core->imagePathResolver();
    if (!repository || !resolver)
        return QPixmap();
    return repository->pixmap(resolver->guiPixmapPath(a_name));
}
