/*
 * Shows incoming messages as a stack of cards in one pop-up. setNewMessage() builds a card, fills
 * it and appends it to m_cards, which runs from oldest to newest; arrange() then drops the surplus
 * from the front and slides the rest into place on the shared time line. Cards go through
 * closeItemAt(), whether closed one by one or together for a contact whose message is opened, and
 * the window hides with the last of them. Appearance comes from the notification settings, applied
 * at construction and again on each change.
 */
#include <zyl/popup/messagepopup.h>

#include "popupshared.h"

#include "popupmessageitem.h"
#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QGraphicsSceneMouseEvent>
#include <QRadialGradient>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

constexpr int kMaximumCards = 3;
constexpr int kCardGap = 10;
// The part of a card's height left uncovered by the next. For cards 100 high, arrange() steps 10 +
// 78 = 88 down, so the next card covers the lower 12.
constexpr qreal kCardOverlap = 0.78;

namespace NN = NSettings::NNotification;

Ptr<IContact> senderOf(Ptr<IMessage> const& a_message)
{
    return a_message ? dyn_cast<IContact>(a_message->from()) : Ptr<IContact>();
}

} // namespace

CMessagePopup::CMessagePopup(Ptr<IGuiCore> const& a_guiCore)
    : CPopupGraphicsWindow(a_guiCore)
{
    // Needed by the queued openMessage connection in setNewMessage(), which has to copy its
    // argument by type name.
    qRegisterMetaType<MessagePtr>("MessagePtr");
    Ptr<ISettingsPlugin> const settings = application() ? application()->settings() : Ptr<ISettingsPlugin>();
    if (settings)
        ZYL_ASSERT(connect(settings->getQObject(), SIGNAL(updateSetting(QString const&, QString const&)), this,
            SLOT(onSettingsUpdated(QString const&, QString const&))));
    // The slot is called by hand for the starting look. gradientStart alone is enough for the
    // background, as its branch reads both colours.
    for (QString const& key : { NN::gradientStart, NN::width, NN::height })
        onSettingsUpdated(key, NN::groupName);
}

CMessagePopup::~CMessagePopup() = default;

QString CMessagePopup::id() const
{
    return QStringLiteral("msgPopup");
}

void CMessagePopup::onSettingsUpdated(QString const& a_settingName, QString const& a_settingGroup)
{
    if (a_settingGroup != NN::groupName)
        return;
    Ptr<ISettingsPlugin> const settings = application() ? application()->settings() : Ptr<ISettingsPlugin>();
    auto const colour = [&settings](QString const& a_key) {
        return settings ? settings->setting(a_key, NN::groupName).value<QColor>() : QColor();
    };
    if (a_settingName == NN::gradientStart || a_settingName == NN::gradientEnd) {
        QRadialGradient gradient(QPointF(0, 0), getSettingsWidth());
        gradient.setColorAt(0, colour(NN::gradientStart));
        gradient.setColorAt(1, colour(NN::gradientEnd));
        view()->setBackgroundBrush(gradient);
    }
    if (a_settingName == NN::width)
        setFixedWidth(getSettingsWidth());
    if (a_settingName == NN::height)
        setFixedHeight(getSettingsHeight());
    // The setting is a percentage and Qt wants 0 to 1: 80 becomes 0.8.
    if (a_settingName == NN::transparency)
        setWindowOpacity(notificationSetting(NN::transparency) / 100.0);
}

void CMessagePopup::setNewMessage(Ptr<IMessage> const& a_message)
{
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->minimum());
    auto* const card = new CPopupMessageItem(getSettingsWidth());
    card->setTextWidth(getSettingsWidth() - 2 * NPopup::kCardMargin);
    card->setTimeLine(timeLine());
    ZYL_ASSERT(connect(card, SIGNAL(close(MessagePtr)), this, SLOT(closeItem(MessagePtr))));
    // Queued: the card must not go inside its own mouse event.
    ZYL_ASSERT(
        connect(card, SIGNAL(openMessage(MessagePtr)), this, SLOT(onMessageOpen(MessagePtr)), Qt::QueuedConnection));
    scene()->addItem(card);
    fillCard(card, a_message);
    m_cards.append(card);
    // arrange() restarts the time line for every new card; with older cards on show, the window's
    // opacity must not run along with it. closeItemAt() turns this back on when the stack is
    // empty.
    if (m_cards.size() > 1)
        setOpacityFollowsTimeLine(false);
    arrange();
}

void CMessagePopup::fillCard(CPopupMessageItem* a_card, Ptr<IMessage> const& a_message)
{
    Ptr<ISettingsPlugin> const settings = application() ? application()->settings() : Ptr<ISettingsPlugin>();
    QColor const textColour = settings ? settings->setting(NN::textColor, NN::groupName).value<QColor>() : QColor();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QBrush(textColour));
    QTextCharFormat normal;
    normal.setFontWeight(QFont::Normal);
    normal.setForeground(QBrush(textColour));

    QTextCursor cursor(a_card->document());
    // A null message makes a sample card, which has no message set and so no sender to open.
    if (!a_message) {
        cursor.insertText(QStringLiteral("test"), normal);
        return;
    }
    a_card->setMessage(a_message);
    Ptr<IContact> const sender = senderOf(a_message);
    if (!sender) {
        cursor.insertText(a_message->text(), normal);
        return;
    }
    QTextTableFormat tableFormat;
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    // One row with two cells, the avatar on the left and the text on the right; the left cell
    // stays empty when avatars are off or no path resolver is at hand.
    QTextTable* const table = cursor.insertTable(1, 2, tableFormat);
    bool const withAvatar = settings && settings->setting(NN::showAvatar, NN::groupName).toBool();
    Ptr<IImagePathResolver const> const paths = application() ? application()->imagePathResolver() : nullptr;
    if (withAvatar && paths) {
        // An image by its path, never HTML built around it.
        QTextImageFormat avatar;
        avatar.setName(paths->avatar(sender->avatar(), true));
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        cell.insertImage(avatar);
        cell.insertText(QStringLiteral(" "));
    }
    QTextCursor text = table->cellAt(0, 1).firstCursorPosition();
    // insertText() takes plain text, so markup in a caption or message is shown as typed and needs
    // no escaping.
    text.insertText(sender->caption() + QStringLiteral(": "), bold);
    text.insertText(QStringLiteral("\n"), bold);
    text.insertText(a_message->text(), normal);
}

void CMessagePopup::closeItem(MessagePtr a_message)
{
    for (int index = 0; index < m_cards.size(); ++index) {
        if (m_cards[index]->message() == a_message) {
            closeItemAt(index);
            return;
        }
    }
}

void CMessagePopup::closeItemsByContact(ContactPtr a_contact)
{
    if (!a_contact)
        return;
    Ptr<IZylContact> const person = a_contact->zylContact();
    // The index moves on only past a card that stays. Closing card 0 of three shifts the next one
    // to 0, and stepping on would skip it.
    for (int index = 0; index < m_cards.size();) {
        Ptr<IContact> const sender = senderOf(m_cards[index]->message());
        // Contacts that share one IZylContact count as the same sender. Without a person only the
        // very same contact matches, so two contacts that both lack one are not taken for each
        // other.
        bool const same = sender && (sender == a_contact || (person && sender->zylContact() == person));
        if (same)
            closeItemAt(index);
        else
            ++index;
    }
}

void CMessagePopup::closeItemAt(int a_index)
{
    CPopupMessageItem* const card = m_cards.takeAt(a_index);
    scene()->removeItem(card);
    // The scene has given the card back, so it must be freed here, but later: closeItem() may be
    // running inside this card's own close() signal.
    card->deleteLater();
    if (m_cards.isEmpty()) {
        setVisible(false);
        setOpacityFollowsTimeLine(true);
    } else {
        // Only with cards left, as arrange() takes the last one without checking for an empty
        // list.
        arrange();
    }
}

void CMessagePopup::onMessageOpen(MessagePtr a_message)
{
    // A message without a contact as its sender cannot be opened, and its card stays.
    Ptr<IContact> const sender = senderOf(a_message);
    if (!sender)
        return;
    Ptr<IGuiCore> const gui = guiCore();
    if (gui)
        gui->openMessageWindow(sender->zylContact());
    closeItemsByContact(sender);
}

bool CMessagePopup::eventFilter(QObject* a_watched, QEvent* a_event)
{
    if (a_watched == scene() && a_event->type() == QEvent::GraphicsSceneMousePress && !m_cards.isEmpty()) {
        auto* const press = static_cast<QGraphicsSceneMouseEvent*>(a_event);
        if (press->button() == Qt::RightButton) {
            hide();
            for (CPopupMessageItem* const card : qAsConst(m_cards)) {
                // Hiding the stack with the right button marks its messages as read; sample cards
                // have none and are passed over.
                if (card->message())
                    card->message()->setReaded();
            }
        } else if (press->button() == Qt::LeftButton && !scene()->itemAt(press->scenePos(), QTransform())) {
            onMessageOpen(m_cards.last()->message());
        }
    }
    return CPopupWindow::eventFilter(a_watched, a_event);
}

void CMessagePopup::arrange()
{
    // With a fourth card the first in the list goes. The newest is at the end and is never
    // dropped, so last() below stays valid.
    while (m_cards.size() > kMaximumCards) {
        CPopupMessageItem* const oldest = m_cards.takeFirst();
        scene()->removeItem(oldest);
        oldest->deleteLater();
    }
    int y = NPopup::kCardMargin;
    for (int index = 0; index + 1 < m_cards.size(); ++index) {
        CPopupMessageItem* const card = m_cards[index];
        // Older cards start from where they stand now, so a restart in mid-move causes no jump.
        card->moveFrom(card->pos());
        card->moveTo(QPointF(NPopup::kCardMargin, y));
        y = int(y + kCardGap + kCardOverlap * card->boundingRect().height());
    }
    CPopupMessageItem* const newest = m_cards.last();
    newest->moveTo(QPointF(NPopup::kCardMargin, y));
    // A card just added still has Qt's starting position, x = 0, and slides in from startHeight().
    // One placed before stands at the margin and starts from its own place, as when the card after
    // it was closed. This needs kCardMargin to differ from 0.
    newest->moveFrom(newest->pos().x() == 0 ? QPointF(NPopup::kCardMargin, startHeight()) : newest->pos());
    startTimeLine();
}
