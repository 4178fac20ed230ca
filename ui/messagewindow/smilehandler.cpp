/*
 * Serves a text document's layout as an object handler: intrinsicSize() tells the room a smile
 * needs and drawObject() paints it. Both look the frame up anew through frameOf(), so a repaint
 * shows the movie's present frame.
 */
#include "smilehandler.h"

#include "ismile_set.h"

#include <QMovie>
#include <QPainter>
#include <QPixmap>

CMessageTextSmileHandler::CMessageTextSmileHandler(QObject* a_parent, ISmileSet* a_smileSet)
    : QObject(a_parent)
    , m_smileSet(a_smileSet)
{
}

QPixmap CMessageTextSmileHandler::frameOf(QTextFormat const& a_format) const
{
    QString const name = a_format.stringProperty(QTextFormat::ImageName);
    QMovie* const movie = m_smileSet && !name.isEmpty() ? m_smileSet->smile(name) : nullptr;
    // An unknown name or a missing set gives an empty pixmap, so the object takes no room and
    // nothing is drawn.
    if (!movie)
        return QPixmap();
    movie->setCacheMode(QMovie::CacheAll);
    return movie->currentPixmap();
}

QSizeF CMessageTextSmileHandler::intrinsicSize(QTextDocument*, int, QTextFormat const& a_format)
{
    return frameOf(a_format).size();
}

void CMessageTextSmileHandler::drawObject(
    QPainter* a_painter, QRectF const& a_rect, QTextDocument*, int, QTextFormat const& a_format)
{
    QPixmap const frame = frameOf(a_format);
    if (!frame.isNull())
        a_painter->drawPixmap(a_rect, frame, QRectF(frame.rect()));
}
