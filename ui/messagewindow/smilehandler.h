#pragma once

#include <QObject>
#include <QTextObjectInterface>

class ISmileSet;

// Draws the smiles of a rich-text document: each is an image object named
// after the smile, shown as the current frame of its picture in the set.
class CMessageTextSmileHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    CMessageTextSmileHandler(QObject* a_parent, ISmileSet* a_smileSet);

    QSizeF intrinsicSize(QTextDocument* a_document, int a_position, QTextFormat const& a_format) override;
    void drawObject(QPainter* a_painter, QRectF const& a_rect, QTextDocument* a_document, int a_position,
        QTextFormat const& a_format) override;

private:
    QPixmap frameOf(QTextFormat const& a_format) const;

    ISmileSet* m_smileSet;
};
