/*
 * Holds the measures, fonts and colours that a derived row painter shares. The item view entry
 * points do nothing here, because a row is drawn through paintZylContact and not through a model
 * index.
 */
#include "contactlistdelegate.h"

#include "graphicsitems/roundrect.h"

#include <zyl/kernel/izylcore.h>

namespace {
constexpr int kDelegateAvatarSize = 34;
constexpr int kDelegateStatusWidth = 3;
constexpr int kDelegateSpacing = 3;
// In per cent: 100 leaves the user status text at the size worked out from its box.
constexpr int kDelegateTextScale = 100;

// No size is set, because the painter derives a pixel size from the row's height each time.
QFont delegateFont(int a_weight)
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(a_weight);
    return font;
}
} // namespace

CContactListDelegate::CContactListDelegate(Ptr<IZylCore> a_core, QObject* a_parent)
    : QAbstractItemDelegate(a_parent)
    , m_avatarSize(kDelegateAvatarSize)
    , m_statusWidth(kDelegateStatusWidth)
    , m_avatarSpacing(kDelegateSpacing)
    , m_textSpacing(kDelegateSpacing)
    , m_captionFont(delegateFont(63))
    , m_userStatusHeaderFont(delegateFont(75))
    , m_textScale(kDelegateTextScale)
    , m_userStatusTextFont(delegateFont(50))
    , m_captionColor(0, 0, 0)
    , m_userStatusColor(150, 150, 150)
    , m_core(std::move(a_core))
{
}

QSize CContactListDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    return QSize(0, 0);
}

void CContactListDelegate::paint(QPainter*, QStyleOptionViewItem const&, QModelIndex const&) const { }

QPainterPath CContactListDelegate::constructRoundRect(int x, int y, int w, int h, int r, int pen) const
{
    return NContactList::constructSelectRoundRect(x, y, w, h, r, pen);
}
