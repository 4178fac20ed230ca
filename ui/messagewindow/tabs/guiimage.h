#pragma once

#include <weftline/reference/ptr.h>

#include <QPixmap>
#include <QString>

class IZylCore;

// The GUI picture of the name through the core's path resolver and pixmap
// cache; an empty pixmap when either is missing.
QPixmap tabGuiImage(Ptr<IZylCore> const& a_core, QString const& a_name);
