/*
 * Keeps a merged contact's entry in step with its kernel object, with or without a graphics item
 * to draw it. While it stands by, place, stacking, visibility and message mark live in m_standby;
 * makeGraphicsItem hands them to a new graphics item and standByIfIdle takes them back. Property
 * changes run through fillGraphicsItem, which refreshes filter keys, status and message mark in
 * both states and the drawn parts only when there is an item. Pictures wait behind
 * m_picturesPending until showPictures finds the item out of its parked state.
 */
#include "zylcontactitem.h"

#include "contactitem.h"
#include "graphicsitems/contactgraphicsitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "kernellists.h"
#include "model.h"
#include "presencepicture.h"

#include <weftline/application/monotonic_clock.h>
#include <weftline/reference/asserter.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>

#include <QCoreApplication>
#include <QPixmapCache>
#include <QSet>

namespace NContactList {

namespace {
// The shortest time between two rounds of info requests from one entry: 1800 seconds after the
// last round is still too early, 1801 is enough.
constexpr std::chrono::seconds kZylContactInfoInterval { 1801 };

// Null when the contact has no account; the callers then go on without pictures or colours.
Ptr<IZylCore> zylContactItemCore(Ptr<IZylContact> const& a_zylContact)
{
    Ptr<IZylAccount> const account = a_zylContact->zylAccount();
    return account ? account->core() : Ptr<IZylCore>();
}

Ptr<IZylApplication> zylContactItemApplication(Ptr<IZylContact> const& a_zylContact)
{
    Ptr<IZylCore> const core = zylContactItemCore(a_zylContact);
    return core ? core->application() : Ptr<IZylApplication>();
}

// Most entries show the same pictures (the default avatar, a status icon):
// Qt's pixmap cache keeps one of each file for them all, where the image
// repository's one-entry table, turned over by every other picture, would
// decode it again for each entry, each copy in memory of its own. A file's
// picture stays the same: avatars are named by their content.
QPixmap zylContactItemPixmap(Ptr<IZylContact> const& a_zylContact, QString const& a_path)
{
    QString const key = QStringLiteral("zyl-list-picture-") + a_path;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    Ptr<IZylApplication> const application = zylContactItemApplication(a_zylContact);
    Ptr<IImageRepository> const images = application ? application->imageRepository() : Ptr<IImageRepository>();
    // Nothing is cached here, so a later call tries the repository again.
    if (!images)
        return QPixmap();
    picture = images->pixmap(a_path);
    QPixmapCache::insert(key, picture);
    return picture;
}
// The status's word for the bar's tool tip. Entries of one status share one
// copy of it, where each kept a translated copy of its own.
QString zylContactStatusToolTip(ContactStatus a_status)
{
    static QSet<QString> words;
    // Inserting an equal word gives back the one already in the set, so the returned string shares
    // that word's data.
    return *words.insert(a_status.toString());
}
} // namespace

CZylContactItem::CZylContactItem(CModel* a_model, Ptr<IZylContact> const& a_zylContact)
    : CItem(a_model, a_zylContact)
    , m_picturesPending(false)
    , m_filterMatchKnown(false)
    , m_filterMatched(false)
    , m_cachedStatusIcon(-1)
    , m_typed(a_zylContact.get())
    , m_filterMatchOf(0)
{
    // Until it is placed, the entry lies one full-view header's height above y = 0.
    m_standby.pos = QPointF(0, -CZylContactGraphicsItem::headerHeightOf(false));
    bool const expanded = a_model->isExpanded(this);
    // In a list the view windows, an entry stands by until the view comes
    // near its place; an expanded one shows its contacts' entries at once.
    if (!a_model->isSceneWindowed() || expanded)
        makeGraphicsItem();
    else
        fillGraphicsItem();
    a_zylContact->properties(CModel::kViewProperties).setSerializable(true, false);
    // An entry standing by has neither graphics item nor children here, so for it this call
    // changes nothing.
    CItem::setExpanded(expanded);
}

// The children must go while this class is still whole: from the base destructor removeChild would
// be CItem's own, which does not take them off the graphics item's contact list.
CZylContactItem::~CZylContactItem()
{
    model()->forgetEntry(this);
    // The protocol-contact entries leave the merged contact's list first.
    deleteChildren();
}

void CZylContactItem::retire()
{
    model()->forgetEntry(this);
    CItem::retire();
}

CZylContactItem* CZylContactItem::asZylContactItem() const
{
    return const_cast<CZylContactItem*>(this);
}

// Takes the entry out of standby. The kept state goes to the new item first, then fillGraphicsItem
// reads the rest from the kernel object; a second call returns at once.
void CZylContactItem::makeGraphicsItem()
{
    if (graphicsItem())
        return;
    auto* const graphics = new CZylContactGraphicsItem(this);
    setGraphicsItem(graphics);
    model()->noteGraphicsMade(this);
    setViewType(model()->viewType());
    graphics->setTimeLine(model()->timeLine());
    graphics->setPos(m_standby.pos);
    graphics->setZValue(m_standby.z);
    graphics->setVisible(m_standby.visible);
    // setStatus paints only when the colour differs from m_statusColor, so a new item would stay
    // unpainted if the status had not changed meanwhile.
    if (m_statusColor.isValid())
        graphics->restoreStatusColor(m_statusColor, zylContactStatusToolTip(zylContact()->status()));
    // The new item takes the user status the last one showed.
    m_cachedStatusIcon = -1;
    m_cachedStatusHeader.clear();
    m_cachedStatusText.clear();
    fillGraphicsItem();
}

// Gives up the graphics item of an entry out of the view's sight. It stays if the entry is open or
// has children, if its caption is being edited, or if a move or merge is under way, since
// m_standby has no room for such state.
void CZylContactItem::standByIfIdle()
{
    CZylContactGraphicsItem* const graphics = zylContactGraphicsItem();
    if (!graphics || !graphics->isParked() || graphics->isExpanded() || !children().isEmpty()
        || graphics->captionEditItem() || graphics->hasPendingMove() || graphics->isMerging()
        || graphics->mergeWithItem() || graphics->finishMergeWithItem())
        return;
    // All four values must be read before the delete below; makeGraphicsItem puts them back.
    m_standby.visible = graphics->isVisible();
    m_standby.newMessages = graphics->hasNewMessages();
    m_standby.z = int(graphics->zValue());
    m_standby.pos = graphics->pos();
    // The next item reads its pictures when it enters the scene.
    m_picturesPending = true;
    // Its destructor clears the item's pointer.
    delete graphics;
}

QPointF CZylContactItem::entryPos() const
{
    return isStandingBy() ? m_standby.pos : graphicsItem()->pos();
}

int CZylContactItem::entryHeight() const
{
    // An open entry is not put on standby, so the header is its whole height.
    if (isStandingBy())
        return CZylContactGraphicsItem::headerHeightOf(model()->viewType() == BriefView);
    return zylContactGraphicsItem()->totalHeight();
}

void CZylContactItem::setStackOrder(int a_z)
{
    if (isStandingBy())
        m_standby.z = a_z;
    else
        graphicsItem()->setZValue(a_z);
}

bool CZylContactItem::isVisible()
{
    return isStandingBy() ? m_standby.visible : CItem::isVisible();
}

// On standby only the flag changes and nothing enters the scene; makeGraphicsItem applies the flag
// later.
void CZylContactItem::setVisible(bool a_visible)
{
    if (isStandingBy())
        m_standby.visible = a_visible;
    else
        CItem::setVisible(a_visible);
}

// The base's addChild and removeChild ask this of a child, so a group learns of unread messages
// even from an entry without a graphics item.
bool CZylContactItem::hasNewMessages() const
{
    return isStandingBy() ? m_standby.newMessages : CItem::hasNewMessages();
}

// Null while the entry stands by, so callers check the result or test graphicsItem() first.
CZylContactGraphicsItem* CZylContactItem::zylContactGraphicsItem() const
{
    return dynamic_cast<CZylContactGraphicsItem*>(graphicsItem());
}

// Uses the typed pointer kept from construction, which spares a cast of link() on each call.
Ptr<IZylContact> CZylContactItem::zylContact() const
{
    return Ptr<IZylContact>(m_typed);
}

void CZylContactItem::refreshFilterKeys(bool a_texts)
{
    // A change in the keys voids the remembered match, and matchFilter then tests again.
    if (m_filterKeys.read(*m_typed, a_texts))
        m_filterMatchKnown = false;
}

void CZylContactItem::refreshChangedFilterKeys()
{
    // Texts are read only if they were read before or a name filter is set; otherwise keysMatch
    // reads them when first needed.
    refreshFilterKeys(m_filterKeys.textsRead || !model()->nameFilter().isEmpty());
}

bool CZylContactItem::keysMatch(QString const& a_foldedFilter)
{
    if (!a_foldedFilter.isEmpty() && !m_filterKeys.textsRead)
        m_filterKeys.readTexts(*m_typed);
    return m_filterKeys.matches(a_foldedFilter);
}

// Answers from memory where it can. When the filter grows from "an" to "ann", an entry that missed
// before cannot match now and is not tested; one that matched is tested again, as is one whose
// keys changed since. The answer is then noted as belonging to a_filter.
bool CZylContactItem::matchFilter(QString const& a_foldedFilter, quint64 a_filter, bool a_narrowing)
{
    if (!hasFilterMatch(a_filter) && !(a_narrowing && m_filterMatchKnown && !m_filterMatched))
        m_filterMatched = keysMatch(a_foldedFilter);
    m_filterMatchKnown = true;
    m_filterMatchOf = a_filter;
    return m_filterMatched;
}

void CZylContactItem::addChild(CItem* a_child)
{
    // Only contact entries may stand under a merged contact; the kind is checked before the base
    // call links the child, and orderGraphicsChildren relies on it.
    auto* const contact = qobject_cast<CContactItem*>(a_child);
    ZYL_ASSERT(contact);
    CItem::addChild(a_child);
    if (CZylContactGraphicsItem* const graphics = zylContactGraphicsItem())
        graphics->addContact(contact->contactGraphicsItem());
}

void CZylContactItem::removeChild(CItem* a_child)
{
    CItem::removeChild(a_child);
    auto* const contact = qobject_cast<CContactItem*>(a_child);
    ZYL_ASSERT(contact);
    if (CZylContactGraphicsItem* const graphics = zylContactGraphicsItem())
        graphics->removeContact(contact->contactGraphicsItem());
}

void CZylContactItem::fillGraphicsItem()
{
    Ptr<IZylContact> const contact = zylContact();
    // Asked before the keys change; its shown state would miss a hit under
    // a group closed by hand.
    bool const wasHit = model()->isFilterHit(this);
    refreshChangedFilterKeys();
    // An entry standing by keeps what its group and the layout ask of it;
    // its item reads the rest when made.
    CContactListGraphicsItem* const graphics = graphicsItem();
    if (graphics) {
        setCaption(contact->caption());
        setAvatar(contact->avatar());
    }
    // Runs without a graphics item too: the entry's place and its group's visibility follow the
    // status.
    setStatus(contact->status());
    if (graphics) {
        setUserStatus(contact->statusIcon(), contact->statusTextHeader(), contact->statusText());
        setViewType(model()->viewType());
    }
    // Must be asked before the new mark is stored, or the comparison below would find no change.
    bool const hadNewMessages = hasNewMessages();
    bool const newMessages = contact->hasNewMessages();
    if (graphics)
        graphics->setNewMessage(newMessages);
    else
        m_standby.newMessages = newMessages;
    // The group hears only of a change. An entry not yet attached has no parent to tell; addChild
    // reports its mark then.
    if (newMessages != hadNewMessages && parent() && parent()->graphicsItem())
        parent()->graphicsItem()->setNewMessage(newMessages);
    model()->followFilterHits(this, wasHit);
}

void CZylContactItem::setCaption(QString const& a_caption)
{
    if (graphicsItem())
        graphicsItem()->setCaption(a_caption);
}

void CZylContactItem::setAvatar(QString const& a_avatar)
{
    // A parked or missing item loads no picture; the flag makes showPictures come back for it.
    if (!graphicsItem() || graphicsItem()->isParked()) {
        m_picturesPending = true;
        return;
    }
    Ptr<IZylCore> const core = zylContactItemCore(zylContact());
    Ptr<IImagePathResolver const> const paths = core ? core->imagePathResolver() : Ptr<IImagePathResolver const>();
    QString const path = paths ? paths->avatar(a_avatar, true) : QString();
    // The picture is read only for a new path: the entry shows it already.
    CZylContactGraphicsItem* const graphics = zylContactGraphicsItem();
    if (path != graphics->avatarPath())
        graphics->setAvatar(path, zylContactItemPixmap(zylContact(), path));
}

void CZylContactItem::setStatus(ContactStatus a_status)
{
    Ptr<IZylApplication> const application = zylContactItemApplication(zylContact());
    Ptr<IGuiCore> const gui = application ? application->guiCore() : Ptr<IGuiCore>();
    // Leaving before takeOrderChange keeps an order change unrecorded, so the first call that has
    // a GUI core still reports it.
    if (!gui)
        return;
    CZylContactGraphicsItem* const graphics = zylContactGraphicsItem();
    setPresence(a_status);
    QColor const color = gui->colorByStatus(a_status);
    bool const recoloured = color != CZylContactGraphicsItem::shownStatusColor(m_statusColor);
    if (recoloured) {
        m_statusColor = color;
        if (graphics)
            graphics->setStatusColor(color, zylContactStatusToolTip(a_status));
    }
    // Two statuses share a colour and a nickname follows the number: the
    // entry moves whenever what the order reads changed, or its group keeps
    // it where the old one put it while the others take their places by it.
    bool const reordered = takeOrderChange();
    // An item not yet attached takes its place and visibility from addChild.
    if (!parent() || !(recoloured || reordered))
        return;
    // The change may show or hide the whole group, so its visibility is settled before the model
    // refreshes the entry.
    parent()->setVisible(model()->isGroupVisible(parent()));
    model()->refreshZylContactStatus(zylContact());
}

// Compares and records in one step. setStatus calls it even when a new colour already asks for a
// refresh; skipped there, it would report the same change again at the next status.
bool CZylContactItem::takeOrderChange()
{
    Ptr<IZylContact> const contact = zylContact();
    int const status = contact->status().value();
    QString const caption = contact->caption();
    if (status == m_orderStatus && caption == m_orderCaption)
        return false;
    m_orderStatus = status;
    m_orderCaption = caption;
    return true;
}

void CZylContactItem::setPresence(ContactStatus a_status)
{
    if (!graphicsItem() || graphicsItem()->isParked()) {
        m_picturesPending = true;
        return;
    }
    Ptr<IZylContact> const contact = zylContact();
    Ptr<IZylCore> const core = zylContactItemCore(contact);
    Ptr<IImagePathResolver const> const paths = core ? core->imagePathResolver() : Ptr<IImagePathResolver const>();
    QPixmap const presence = paths ? zylContactItemPixmap(contact, paths->statusIconPath(a_status.value())) : QPixmap();
    // Without a default child there is no protocol icon, and the presence picture is shown alone.
    Ptr<IContact> const child = dyn_cast<IContact>(contact->defaultChild(false));
    zylContactGraphicsItem()->setPresencePicture(
        presencePicture(child ? child->protocolIcon() : nullptr, a_status.isConnected(), presence));
}

void CZylContactItem::showPictures()
{
    if (!m_picturesPending || !graphicsItem())
        return;
    // Cleared before the two calls, as each sets it again if the item is still parked; clearing it
    // afterwards would lose that request.
    m_picturesPending = false;
    Ptr<IZylContact> const contact = zylContact();
    setAvatar(contact->avatar());
    setPresence(contact->status());
}

void CZylContactItem::setUserStatus(int a_icon, QString const& a_header, QString const& a_text)
{
    if (!graphicsItem())
        return;
    // The values makeGraphicsItem resets to, -1 and two empty texts, equal those of a contact
    // without a user status, so for such a contact a new item is left untouched.
    if (a_icon == m_cachedStatusIcon && a_header == m_cachedStatusHeader && a_text == m_cachedStatusText)
        return;
    QPixmap picture;
    // An icon of -1 stands for none: the picture stays null and clears the one shown before.
    if (a_icon != -1) {
        Ptr<IZylCore> const core = zylContactItemCore(zylContact());
        Ptr<IImagePathResolver const> const paths = core ? core->imagePathResolver() : Ptr<IImagePathResolver const>();
        if (paths)
            picture = zylContactItemPixmap(zylContact(), paths->statusIconPath(a_icon));
    }
    zylContactGraphicsItem()->setStatusTextAndPic(
        picture, a_header + QCoreApplication::translate("QObject", " ") + a_text);
    m_cachedStatusIcon = a_icon;
    m_cachedStatusHeader = a_header;
    m_cachedStatusText = a_text;
}

// Switches only when the item is in the other form, so the repeated calls from fillGraphicsItem
// cost a check.
void CZylContactItem::setViewType(EViewType a_viewType)
{
    CZylContactGraphicsItem* const graphics = zylContactGraphicsItem();
    if (!graphics)
        return;
    switch (a_viewType) {
    case FullView:
        if (graphics->isBrief())
            graphics->toFull();
        return;
    case BriefView:
        if (!graphics->isBrief())
            graphics->toBrief();
        return;
    }
    ZYL_ASSERT_FAIL("unknown view type");
}

// If any link from the account to the GUI core is null, nothing is sent and the caller is not
// told.
void CZylContactItem::sendFiles(QStringList const& a_files)
{
    Ptr<IZylAccount> const account = model()->account();
    Ptr<IZylCore> const core = account ? account->core() : Ptr<IZylCore>();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    if (Ptr<IGuiCore> const gui = application ? application->guiCore() : Ptr<IGuiCore>())
        gui->sendFilesTo(zylContact(), a_files);
}

// Sorting the children changes only the tree's list, so the graphics item's list is emptied and
// filled again in the same order.
void CZylContactItem::orderGraphicsChildren()
{
    CZylContactGraphicsItem* const graphics = zylContactGraphicsItem();
    if (!graphics)
        return;
    graphics->clearContacts();
    for (CItem* const child : children())
        graphics->addContact(static_cast<CContactItem*>(child)->contactGraphicsItem());
}

void CZylContactItem::childrenChanged()
{
    // The filter keys are refreshed even for a closed entry, since a filter can look at it; the
    // contacts' own entries are updated only while it is open.
    refreshChangedFilterKeys();
    if (isExpanded())
        model()->updateContactsInZylContact(this);
}

void CZylContactItem::propertiesChanged()
{
    fillGraphicsItem();
}

// Asks each contact merged here for its info, at most once per interval. The clock is monotonic,
// so setting the system time neither blocks nor hastens a round.
void CZylContactItem::requestInfo()
{
    auto const now = timeSeam::monotonicNow();
    if (m_lastInfoRequest && now - *m_lastInfoRequest < kZylContactInfoInterval)
        return;
    for (Ptr<IContact> const& contact : kernelList(zylContact()->contactsIterator()))
        contact->requestInfo();
    // Noted after the loop, so a round cut short by an exception does not start the interval.
    m_lastInfoRequest = now;
}

} // namespace NContactList
