#pragma once

#include <weftline/smartobject/ismartobject.h>

#include <QPixmap>
#include <QSize>
#include <QString>

// The program's pixmap cache: images from files, as loaded or at a size,
// and named images cut to other sizes.
class IImageRepository : public virtual ISmartObject
{
public:
    // Loads the file and keeps it under the name; a size with no negative
    // side scales it to exactly that size.
    virtual bool storePix(
        QString const& a_name, QString const& a_path, QSize const& a_size = QSize(), bool a_replace = false)
        = 0;
    // The stored image, or its centre cut to the size; null for an unknown name.
    virtual QPixmap pix(QString const& a_name, QSize const& a_size = QSize()) = 0;
    // The file at its natural size; a placeholder when it cannot be read.
    virtual QPixmap pixmap(QString const& a_path) = 0;
    virtual QPixmap pixmap(QString const& a_path, QSize const& a_size) = 0;
    virtual void reset(QString const& a_path) = 0;
};
