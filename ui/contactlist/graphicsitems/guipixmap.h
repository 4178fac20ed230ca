#pragma once

#include <weftline/reference/ptr.h>

#include <QPixmap>
#include <QSize>
#include <QString>

class IZylApplication;

namespace NContactList {

class CModel;

// A picture file through the application's pixmap cache, at the size when
// one is given; read directly where the application has no cache.
QPixmap cachedPixmap(Ptr<IZylApplication> const& a_application, QString const& a_path, QSize const& a_size = QSize());
// The path of a picture of the GUI picture folder, empty without a resolver.
QString guiPixmapPath(CModel const* a_model, QString const& a_name);
// A picture of the GUI picture folder; null without a path resolver.
QPixmap guiPixmap(CModel const* a_model, QString const& a_name);

} // namespace NContactList
