/*
 * Lays out and paints one row from its rect, its list of values and the measures of the base
 * class. The rect methods build on one another: the avatar places the status bar, the bar the
 * caption, the caption the user status text. paintZylContact clears the row, then draws from left
 * to right and hands the picture and the user status to its two helpers. Pictures come from the
 * core and status colours and text fitting from the GUI core; each may be absent, and then what
 * depends on it is left out or simplified.
 */
#include "contactlistfulldelegate.h"

#include "graphicsitems/guipixmap.h"

#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/protocol/protocolrecords.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>

namespace {
constexpr int kFullDelegateIconSize = 18;
constexpr int kFullDelegateIconRoom = 24;
constexpr int kFullDelegateIconRight = 4;
constexpr int kFullDelegateTextGap = 4;
constexpr int kFullDelegateTextOverhang = 6;

enum FullDelegateValue
{
    kCaptionValue = 1,
    kStatusValue = 2,
    kAvatarValue = 5,
    kIconValue = 6,
    kHeaderValue = 7,
    kTextValue = 8,
};

QString fullDelegateOneLine(QString a_text)
{
    // The pair goes first, so that a Windows line end becomes one blank and not two.
    a_text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    a_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    a_text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return a_text;
}

QVariant fullDelegateValue(QList<QVariant> const& a_data, int a_index)
{
    // A list that ends early gives an invalid value, which reads as an empty string or as 0.
    return a_index < a_data.size() ? a_data.at(a_index) : QVariant();
}
} // namespace

CContactListFullDelegate::CContactListFullDelegate(Ptr<IZylCore> core, QObject* parent)
    : CContactListDelegate(std::move(core), parent)
{
}

int CContactListFullDelegate::inset(QRect const& a_rect) const
{
    // A row 44 high with the avatar of 34 gives 5, and so does a row of 45, as the division drops
    // the remainder.
    return (a_rect.height() - m_avatarSize) / 2;
}

QRect CContactListFullDelegate::zylContactAvatarRect(QRect const& a_rect) const
{
    return QRect(a_rect.left(), a_rect.top(), a_rect.height(), a_rect.height());
}

QRect CContactListFullDelegate::zylContactStatusRect(QRect const& a_rect) const
{
    QRect const avatar = zylContactAvatarRect(a_rect);
    int const d = inset(a_rect);
    // For a row at 0 that is 44 high the avatar square ends at 43, so the bar starts at 43 + 3 + 2
    // - 5 = 43 and, 3 wide, ends at 45. The framed picture covers 5 to 40, which leaves two pixels
    // between them.
    int const left = avatar.right() + m_avatarSpacing + 2 - d;
    return QRect(QPoint(left, a_rect.top() + d), QPoint(left + m_statusWidth - 1, a_rect.bottom() - d));
}

QRect CContactListFullDelegate::zylContactCaptionRect(QRect const& a_rect) const
{
    QRect const status = zylContactStatusRect(a_rect);
    int const left = status.right() + m_textSpacing + 2;
    int const right = left + (a_rect.right() - a_rect.left()) - (status.right() - status.left()) - 4;
    // The upper three fifths of the row: at a height of 44 the caption takes the pixel rows 0 to
    // 25.
    int const bottom = a_rect.top() + (3 * a_rect.height()) / 5 - 1;
    return QRect(QPoint(left, a_rect.top()), QPoint(right, bottom));
}

QRect CContactListFullDelegate::zylContactUserStatusTextRect(QRect const& a_rect) const
{
    QRect const caption = zylContactCaptionRect(a_rect);
    // One pixel row stays free below the caption: at a height of 44 the text takes 27 to 35.
    return QRect(
        QPoint(caption.left(), caption.bottom() + 2), QPoint(caption.right(), a_rect.bottom() - 3 - inset(a_rect)));
}

void CContactListFullDelegate::paintAvatar(
    QPainter* a_painter, QRect const& a_avatar, int a_inset, QString const& a_name) const
{
    Ptr<IZylApplication> const application = m_core ? m_core->application() : Ptr<IZylApplication>();
    Ptr<IImagePathResolver const> const paths = m_core ? m_core->imagePathResolver() : Ptr<IImagePathResolver const>();
    QPixmap const avatar = paths
        ? NContactList::cachedPixmap(application, paths->avatar(a_name, true), QSize(m_avatarSize, m_avatarSize))
        : QPixmap();
    // The picture is composed off screen because SourceIn looks at what is already painted: on the
    // row's opaque background the rounded corners would not be cut. The extra two pixels are the
    // frame, one on each side.
    QPixmap framed(m_avatarSize + 2, m_avatarSize + 2);
    framed.fill(Qt::transparent);
    {
        QPainter painter(&framed);
        QPainterPath const outline = constructRoundRect(0, 0, m_avatarSize + 1, m_avatarSize + 1, 2, 1);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::black);
        painter.drawPath(outline);
        // From here the avatar shows only where the black shape lies, which rounds its corners. A
        // null pixmap draws nothing and leaves the shape black.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawPixmap(1, 1, avatar);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The avatar has covered part of the outline, so it is drawn again without a fill. The
        // block then ends the painter before the pixmap is used as a source.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    a_painter->drawPixmap(a_avatar.left() + a_inset, a_avatar.top() + a_inset, framed);
}

void CContactListFullDelegate::paintZylContact(
    QPainter* a_painter, QStyleOptionViewItem const& option, QList<QVariant> const& data, bool, bool) const
{
    QRect const rect = option.rect;
    int const top = rect.top();
    int const bottom = rect.bottom();
    int const height = bottom - top + 1;
    // The last pixel row of the upper half, 21 in a row 44 high at 0; the caption ends on it.
    int const middle = top - 1 + height / 2;
    int const d = inset(rect);
    Ptr<IZylApplication> const application = m_core ? m_core->application() : Ptr<IZylApplication>();
    Ptr<IGuiCore> const gui = application ? application->guiCore() : Ptr<IGuiCore>();

    // The helpers change pen and font without putting them back, so they run inside this save and
    // the restore at the end.
    a_painter->save();
    QColor const window = QApplication::palette().color(QPalette::Window);
    a_painter->setPen(QPen(window, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    a_painter->setBrush(window);
    a_painter->drawRect(rect);

    paintAvatar(a_painter, zylContactAvatarRect(rect), d, fullDelegateValue(data, kAvatarValue).toString());

    QRect const status = zylContactStatusRect(rect);
    // The texts end at the row's edge: beyond it they would be cut, not
    // elided.
    QRect const caption(QPoint(status.right() + m_textSpacing + 2, top), QPoint(rect.right(), middle));
    // A missing value must be told apart first: its toInt gives 0, which would pass for an icon.
    int const icon = fullDelegateValue(data, kIconValue).isValid() ? fullDelegateValue(data, kIconValue).toInt() : -1;
    // Centres the icon between the middle and the lower inset: at a height of 44, (43 - 5 - 21 -
    // 18) / 2 is -1 / 2, which truncates to 0.
    int const e = (bottom - d - middle - kFullDelegateIconSize) / 2;
    if (icon != -1) {
        Ptr<IImagePathResolver const> const paths
            = m_core ? m_core->imagePathResolver() : Ptr<IImagePathResolver const>();
        if (paths)
            a_painter->drawPixmap(caption.left() + e, middle + e,
                NContactList::cachedPixmap(
                    application, paths->statusIconPath(icon), QSize(kFullDelegateIconSize, kFullDelegateIconSize)));
    }

    QColor const statusColour
        = gui ? gui->colorByStatus(ContactStatus(fullDelegateValue(data, kStatusValue).toInt())) : QColor();
    a_painter->setPen(QPen(statusColour, 1));
    a_painter->setBrush(statusColour);
    // A pen of width 1 draws one pixel past the right and bottom edges.
    a_painter->drawRect(status.adjusted(0, 0, -1, -1));

    QFont captionFont = m_captionFont;
    // Half of the caption's height, 11 pixels in a row of 44.
    captionFont.setPixelSize(qMax(1, (middle + 1 - top) / 2));
    a_painter->setFont(captionFont);
    a_painter->setPen(m_captionColor);
    QString const captionText = fullDelegateValue(data, kCaptionValue).toString();
    a_painter->drawText(caption, Qt::AlignLeft | Qt::AlignBottom,
        gui ? gui->truncateString(captionText, captionFont, caption.width()) : captionText);

    QRect box(QPoint(caption.left(), middle + 2), QPoint(caption.right(), bottom - d - 3));
    // The icon moves the start of the text by its room of 24 pixels.
    if (icon != -1)
        box = QRect(QPoint(caption.left() + e + kFullDelegateIconRoom, middle + 2),
            QPoint(caption.right() + e + kFullDelegateIconRight, bottom - d - 3));
    QString header = fullDelegateOneLine(fullDelegateValue(data, kHeaderValue).toString());
    QString const text = fullDelegateOneLine(fullDelegateValue(data, kTextValue).toString());
    // The placeholder's "Х" is Cyrillic, as in the tray menu's "Изменить Х статус".
    if (header.isEmpty() && text.isEmpty() && icon == -1)
        header = QCoreApplication::translate("QObject", "Х-статус");
    paintUserStatus(a_painter, box, header, text);
    a_painter->restore();
}

void CContactListFullDelegate::paintUserStatus(
    QPainter* a_painter, QRect const& a_box, QString a_header, QString a_text) const
{
    Ptr<IZylApplication> const application = m_core ? m_core->application() : Ptr<IZylApplication>();
    Ptr<IGuiCore> const gui = application ? application->guiCore() : Ptr<IGuiCore>();
    // Without the GUI core the texts can be neither measured nor shortened, so none is drawn.
    if (!gui)
        return;
    // At a row height of 44 the box runs from 23 to 35, which gives a header of 10 pixels and a
    // text of 9.
    int const size = ((a_box.bottom() - 2 - a_box.top()) * m_textScale) / 100;
    QFont headerFont = m_userStatusHeaderFont;
    headerFont.setPixelSize(qMax(1, size));
    QFont textFont = m_userStatusTextFont;
    textFont.setPixelSize(qMax(1, size - 1));
    a_painter->setPen(m_userStatusColor);
    a_painter->setFont(headerFont);
    a_painter->drawText(
        a_box, Qt::AlignLeft | Qt::AlignBottom, gui->truncateString(a_header, headerFont, a_box.width()));
    int const headerWidth = gui->stringWidth(a_header, headerFont);
    // A header that leaves four pixels or fewer takes the whole line, and the text is dropped.
    if (headerWidth >= a_box.width() - kFullDelegateTextGap)
        return;
    QRect textBox = a_box;
    // setLeft keeps the right edge, so the text starts where the header ends: at 110 for a header
    // 60 wide in a box from 50.
    textBox.setLeft(a_box.left() + headerWidth);
    a_painter->setFont(textFont);
    a_painter->drawText(textBox, Qt::AlignLeft | Qt::AlignBottom,
        gui->truncateString(a_text, textFont, a_box.right() + kFullDelegateTextOverhang - textBox.left()));
}
