#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/application/iimagerepository.h>

#include <QHash>
#include <QImage>

// The pixmap cache. It keeps the most recently loaded file at its natural
// size and the most recently scaled file at one size, so that repeated
// requests for the same picture read and scale it once.
class CImageRepository : public CSmartObjectEx<ISmartObject>, public virtual IImageRepository
{
    Q_OBJECT
public:
    // The parent is the application object.
    explicit CImageRepository(Ptr<ISmartObject> const& a_application);

    bool storePix(
        QString const& a_name, QString const& a_path, QSize const& a_size = QSize(), bool a_replace = false) override;
    QPixmap pix(QString const& a_name, QSize const& a_size = QSize()) override;
    QPixmap pixmap(QString const& a_path) override;
    QPixmap pixmap(QString const& a_path, QSize const& a_size) override;
    void reset(QString const& a_path) override;

    struct ScaledKey
    {
        QString path;
        QSize size;
        bool operator==(ScaledKey const& a_other) const { return size == a_other.size && path == a_other.path; }
    };

private:
    QPixmap getOriginalPixmap(QString const& a_path);
    QPixmap getScaledPixmap(QString const& a_path, QSize const& a_size);
    void cachePixmap(QString const& a_path);
    void cachePixmap(QString const& a_path, QSize const& a_size);

    QHash<QString, QPixmap> m_named;
    QHash<QString, QPixmap> m_loaded;
    QHash<ScaledKey, QPixmap> m_scaled;
    QImage m_noImage;
};

uint qHash(CImageRepository::ScaledKey const& a_key, uint a_seed = 0);
