/*
 * Fills and places the information strip below the tabs: its frame, the current contact's caption,
 * status, typing note and history link, and the contact picture. showCurrentContact and
 * showCurrentPicture supply the content when a tab becomes current, while the three methods called
 * at the end of initTabWidth place the items for the present number of tab lines. Between such
 * changes updateTextStatus and updateTyping refresh single texts for the current contact.
 */
#include <zyl/messagewindow/zyltab.h>

#include "guiimage.h"
#include "itemanimation.h"
#include "tabgeometry.h"
#include "tabitem.h"
#include "tabstyle.h"
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/controls/plaintooltip.h>
#include <zyl/controls/truncatestring.h>
#include <zyl/gui/iguicore.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsItemAnimation>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QTimeLine>

using namespace NTabGeometry;

namespace {

constexpr char kTyping[] = "Набирает Вам Сообщение";
constexpr char kHistory[] = "История";
constexpr int kBold = 75;
constexpr int kNormal = 50;
QColor const kHistoryColour(7, 30, 36);
// The caption takes this share of the strip's width.
constexpr double kCaptionShare = 0.7;
constexpr int kTextLeft = 6;
constexpr int kTextTop = 5;
constexpr int kSecondRowTop = 21;
constexpr int kCaptionStartX = -50;
constexpr int kStatusRightMargin = 73;
constexpr int kHistoryRightMargin = 67;
constexpr int kHistoryGap = 4;
constexpr int kStatusPointSize = 8;

QFont stripFont(int a_weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(kCaptionPixelSize);
    font.setWeight(a_weight);
    return font;
}

} // namespace

// Runs in the constructor, before there is a tab; texts that depend on a contact stay empty until
// showCurrentContact.
void CZylTab::createSelectedContacInfo()
{
    m_captionItem = new QGraphicsSimpleTextItem;
    m_captionItem->setFont(stripFont(kBold));
    m_statusItem = new QGraphicsSimpleTextItem;
    m_statusItem->setFont(stripFont(kNormal));
    m_typingItem = new QGraphicsSimpleTextItem(QCoreApplication::translate("CZylTab", kTyping));
    m_typingItem->setFont(stripFont(kNormal));
    m_typingItem->hide();
    m_historyItem = new QGraphicsSimpleTextItem(QCoreApplication::translate("CZylTab", kHistory));
    QFont historyFont = stripFont(kBold);
    historyFont.setUnderline(true);
    m_historyItem->setFont(historyFont);
    m_historyItem->setBrush(kHistoryColour);
    m_historyItem->setCursor(Qt::PointingHandCursor);
    for (QGraphicsItem* item : { static_cast<QGraphicsItem*>(m_statusItem), static_cast<QGraphicsItem*>(m_captionItem),
             static_cast<QGraphicsItem*>(m_typingItem), static_cast<QGraphicsItem*>(m_historyItem) })
        m_scene.addItem(item);
    // Caption and status share the time line of the tabs and so slide in along with them; the
    // typing note has its own, as it starts at other times.
    m_statusAnimation = newItemAnimation(m_statusItem, m_timeLine, this);
    m_captionAnimation = newItemAnimation(m_captionItem, m_timeLine, this);
    m_typingAnimation = newItemAnimation(m_typingItem, m_typingTimeLine, this);
}

void CZylTab::createInfoRectagle()
{
    // Has no picture yet, since the frame depends on the bar's width; setSizeOfInfoRectagle paints
    // it.
    m_infoRect = new QGraphicsPixmapItem;
    m_scene.addItem(m_infoRect);
}

void CZylTab::createAvatar()
{
    m_avatarFrame = new QGraphicsPixmapItem(GuiImage(QStringLiteral("tab_avatar_frame.png")));
    m_avatarFrame->setZValue(2);
    m_avatarPicture = new QGraphicsPixmapItem;
    // Leaves 2 pixels at the left and top of the frame, which is drawn over the picture. The group
    // lets both move together and serve as one target for the mouse.
    m_avatarPicture->setPos(2, 2);
    m_avatarGroup = new QGraphicsItemGroup;
    m_avatarGroup->addToGroup(m_avatarPicture);
    m_avatarGroup->addToGroup(m_avatarFrame);
    m_scene.addItem(m_avatarGroup);
}

QPixmap CZylTab::GuiImage(QString const& a_name) const
{
    return tabGuiImage(m_core, a_name);
}

// Needs a current tab, because the contact is used without a test.
void CZylTab::showCurrentContact()
{
    Ptr<IZylContact> const contact = currentId();
    QString const caption = contact->caption();
    // A strip 400 wide leaves 280 pixels for the caption.
    int const room = static_cast<int>(kCaptionShare * m_infoRect->boundingRect().width());
    QString const shortened = zylTruncateString(caption, m_captionItem->font(), room);
    m_captionItem->setText(shortened + QStringLiteral(": "));
    if (shortened != caption)
        m_captionItem->setToolTip(zylPlainToolTip(caption));

    // Follows the new caption, whose width decides how much room the status text gets.
    showStatusLine();
    QString const statusTip = contact->statusTextHeader() + contact->statusText();
    m_statusItem->setToolTip(zylPlainToolTip(statusTip));
    // With neither header nor text to show, the contact is asked for its status.
    if (statusTip.isEmpty())
        contact->requestXStatus();
}

void CZylTab::showCurrentPicture()
{
    Ptr<IImagePathResolver const> const resolver = m_core->imagePathResolver();
    if (!resolver)
        return;
    QPixmap const picture = m_imgRepository->pixmap(resolver->avatar(currentId()->avatar(), true));
    // A null pixmap is passed on unscaled and clears the former contact's picture. Others keep
    // their proportions: 126 by 84 becomes 63 by 42.
    m_avatarPicture->setPixmap(picture.isNull()
            ? picture
            : picture.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CZylTab::setSizeOfInfoRectagle()
{
    int const stripWidth = width() - kPictureRoom;
    m_infoRect->setPixmap(paintStripFrame(this, stripWidth));
    m_infoRect->setPos(0, kLineHeight * m_tabLines + stripFrameOffset());
    // Puts the frame between the lines: with 2 lines it gets 1, above the upper tabs at 0 and
    // below the lowest at 2.
    m_infoRect->setZValue(2 * m_tabLines - 3);
}

void CZylTab::setAvatarLocation()
{
    // The picture begins beside the lowest tab line, in the room layoutTabs keeps free there. Its
    // value 3 * lines is never less than the current tab's 2 * lines + 1; for 2 lines that is 6
    // against 5.
    m_avatarGroup->setPos(width() - kPictureRoom, kLineHeight * (m_tabLines - 1));
    m_avatarGroup->setZValue(3 * m_tabLines);
}

// Sets where the strip's texts start and end. The caption comes in from the left, the status rises
// from the lower edge to stand behind it, and the typing note unfolds from a tenth of its height.
// It reads height(), so initTabWidth must have fixed that before.
void CZylTab::setSelectedContacInfoAmination()
{
    qreal const captionWidth = m_captionItem->boundingRect().width();
    int const top = kLineHeight * m_tabLines + kTextTop;
    int const secondRow = kLineHeight * m_tabLines + kSecondRowTop;
    int const z = 3 * m_tabLines;
    m_captionAnimation->setPosAt(0.0, QPointF(kCaptionStartX, top));
    m_captionAnimation->setPosAt(1.0, QPointF(kTextLeft, top));
    m_captionItem->setZValue(z);
    m_statusAnimation->setPosAt(0.0, QPointF(captionWidth + kTextLeft, height()));
    m_statusAnimation->setPosAt(1.0, QPointF(captionWidth + kTextLeft, top));
    m_statusItem->setZValue(z);
    // In a bar 480 wide a link of 50 pixels starts at 480 - 67 - 50 - 4 = 359.
    m_historyItem->setPos(
        width() - kHistoryRightMargin - m_historyItem->boundingRect().width() - kHistoryGap, secondRow);
    m_historyItem->setZValue(z);
    m_typingAnimation->setPosAt(0.0, QPointF(kTextLeft, secondRow));
    m_typingAnimation->setScaleAt(0.0, 1.0, 0.1);
    m_typingAnimation->setScaleAt(0.5, 1.0, 1.0);
    m_typingItem->setZValue(z);
}

QString CZylTab::getStatusText(int a_id)
{
    // value() gives null for an index out of range, -1 included, and the text is then empty.
    CTabItem* const tab = m_tabs.value(a_id);
    if (!tab)
        return QString();
    Ptr<IZylContact> const contact = tab->zylContact();
    QFont const font(QStringLiteral("Tahoma"), kStatusPointSize);
    QString const suffix = QStringLiteral(" (") + contact->status().toString() + QLatin1Char(')');
    // The status name in brackets is measured beforehand and never shortened; the text gets what
    // is left. Width 480, caption 100 and suffix 60 leave 480 - 73 - 100 - 60 = 247.
    int const room = static_cast<int>(
        (width() - kStatusRightMargin) - m_captionItem->boundingRect().width() - m_guicore->stringWidth(suffix, font));
    QString text = contact->statusTextHeader() + QLatin1Char(' ') + contact->statusText();
    // Line breaks would make the item draw several rows, so they become spaces.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return m_guicore->truncateString(text, font, room) + suffix;
}

void CZylTab::showStatusLine()
{
    CTabItem* const tab = m_tabs.value(m_current);
    if (!tab)
        return;
    Ptr<IZylContact> const contact = tab->zylContact();
    // Collects what the status line is made from, both widths included, since they decide where it
    // is cut. The zero character keeps neighbouring fields apart: "ab" and "c" must not equal "a"
    // and "bc".
    QString const inputs = QStringList { contact->statusTextHeader(), contact->statusText(),
        contact->status().toString(), QString::number(width()), QString::number(m_captionItem->boundingRect().width()) }
                               .join(QChar(0));
    if (inputs == m_statusInputs)
        return;
    m_statusInputs = inputs;
    m_statusItem->setText(getStatusText(m_current));
}

void CZylTab::updateTextStatus(ZylContactPtr a_contact)
{
    // Changes in other tabs need nothing here, as setCurrentTabById reads their status once they
    // are chosen.
    if (m_current >= 0 && getTabNumberByZylContact(a_contact) == m_current)
        showStatusLine();
}

void CZylTab::updateTyping(ZylContactPtr a_contact)
{
    if (m_current < 0 || getTabNumberByZylContact(a_contact) != m_current)
        return;
    bool const typing = a_contact->isTyping();
    m_typingItem->setVisible(typing);
    // A further notice while the note is still unfolding must not disturb it, so the time line
    // starts only when idle.
    if (typing && m_typingTimeLine->state() != QTimeLine::Running)
        m_typingTimeLine->start();
}
