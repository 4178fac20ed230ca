#pragma once

#include "comparators.h"
#include "grouppass.h"
#include "itemregistry.h"
#include "items/contactitem.h"
#include "items/item.h"
#include "items/zylcontactitem.h"
#include "viewtype.h"

#include <weftline/logger/object_with_logger.h>
#include <weftline/plugin/cwrapperptr.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/plugin/iplugin.h>

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class CZylMenu;
class IGuiCore;
class QGraphicsScene;
class QGraphicsView;
class QMenu;
class QScrollBar;
class QTimeLine;

namespace NContactList {

class CContactListGraphicsItem;
class CGroupItem;
class CZylContactGraphicsItem;
class CSeparatorItem;

// The contact list of one Zyl account as a tree of items on a graphics
// scene. It copies nothing of the contact list: every handler re-reads the
// kernel objects and brings the items in line, and every register operation
// first asks the registry, so a handler may run as often as the kernel
// signals. View state (group order, expansion) lives in the objects' "cl"
// property set and is saved with them.
class CModel : public QObject, public CopyLogger, public CWrapperPtr
{
    Q_OBJECT
    Q_INTERFACES(CopyLogger)
public:
    // The property set that holds the list's view state.
    static inline QString const kViewProperties = QStringLiteral("cl");
    // Entries per slice of a keystroke's filter pass at most; a slice also
    // ends once it has taken a quarter of a frame, since an entry's first
    // filter reads its uins from the kernel and a loaded machine makes every
    // entry slower.
    static constexpr int kFilterSliceEntries = 1500;
    static constexpr std::chrono::milliseconds kFilterSliceTime { 4 };
    // The work of one slice of the deferred pass at most, whatever the
    // load, and what an entry costs of it in the pass's filter, in its
    // sort's keys and in its layout: at 100,000 entries an entry's filter
    // took about as long as 16 places, its key about as long as 4.
    static constexpr int kDeferredSliceWork = 40000;
    static constexpr int kDeferredFilterCost = 16;
    static constexpr int kDeferredKeyCost = 4;
    static constexpr int kDeferredPlaceCost = 1;
    // New entries of a group, or entries whose keys changed, up to this
    // many take their places by key; more wait for the sort of a refresh.
    static constexpr int kPlacedByKeyAtMost = 64;

    // How often a refresh and a layout were asked for, for the tests.
    struct FrameCalls
    {
        int deferredRefresh = 0;
        int arrange = 0;
        // The turns a layout's walk took: one for a direct layout, one per
        // slice for a keystroke's.
        int placeSlices = 0;
        // The entries the scene's window looked at, over all its syncs.
        int windowLooks = 0;
        // The members the groups' passes walked, over all of them.
        int groupPassMembers = 0;
        // The entries whose places changed with their keys alone, for the
        // next pass to place by key.
        int keyChanges = 0;
        // The turns deferred passes took, and the most work one took.
        int deferredSlices = 0;
        int largestDeferredSlice = 0;
        // The entries the counts of a group's filter hits looked at.
        int hitCountLooks = 0;
    };

    CModel(Ptr<IZylAccount> const& a_account, QGraphicsScene* a_scene, QObject* a_parent, Ptr<IPlugin> const& a_plugin);
    ~CModel() override;

    Ptr<IZylAccount> const& account() const { return m_account; }
    QGraphicsScene* scene() const { return m_scene; }
    QTimeLine* timeLine() const { return m_timeLine; }
    CItem* root() const { return m_root; }
    EViewType viewType() const { return m_viewType; }
    CSeparatorItem* onlineSeparator() const { return m_onlineSeparator; }
    CSeparatorItem* offlineSeparator() const { return m_offlineSeparator; }
    bool isGroupsVisible() const { return m_groupsMode != 0; }
    bool isOfflinesVisible() const { return m_offlinesVisible; }
    bool isEmptyGroupsVisible() const { return m_emptyGroupsVisible; }
    bool isSortingByNameEnabled() const { return m_sortingByName; }
    QString const& nameFilter() const { return m_nameFilter; }
    FrameCalls const& frameCalls() const { return m_frameCalls; }

    // Registry.
    bool isRegistered(Ptr<ISmartObject> const& a_object, CItem* a_parent = nullptr) const;
    QList<CItem*> items(Ptr<ISmartObject> const& a_object) const;
    CItem* item(Ptr<ISmartObject> const& a_object) const;
    int registeredObjectsCount() const { return m_registry.objectCount(); }
    void addItem(CItem* a_item);
    void removeItem(CItem* a_item);
    // The entry's animation or plate changed: the end of the time line
    // clears it.
    void noteAnimated(CItem* a_item);
    bool isMerging() const { return bool(m_mergingZylContact); }

    // At the program's quit: the model stops and stays, with its items and
    // their graphics, to the process's end instead of being freed item by
    // item (at 100,000 contacts a quarter of a second in one turn). It and
    // its items hear their objects no more; the cores it held go. The scene
    // must stay as long.
    void leaveToProcessEnd();
    bool isLeftToProcessEnd() const { return m_leftToProcessEnd; }

    // New members of the group get entries and the entries of members gone
    // leave: the whole group at once, or up to a_budget members of the pass
    // per call, taken from it; true once the pass is over.
    void updateZylContactsInGroup(CGroupItem* a_groupItem);
    bool continueGroupPass(CGroupItem* a_groupItem, GroupPass& a_pass, int& a_budget);
    // A group's pass is under way in turns.
    bool isGroupPassPending() const { return !m_groupPassQueue.isEmpty(); }
    // The group's passes run from the next turn on, sharing one slice a
    // turn with the other groups' passes; dropped when the item goes.
    void queueGroupPass(CGroupItem* a_groupItem);
    void dropGroupPass(CGroupItem* a_groupItem);
    // A group's first pass of a list opened on a whole profile begins or
    // ends: the list's first layout comes after the last of them.
    void noteOpeningPass(bool a_running);
    void updateContactsInZylContact(CZylContactItem* a_zylContactItem);

    // Group order.
    void setOrder(Ptr<ISmartObject> const& a_object, double a_order);
    double order(Ptr<ISmartObject> const& a_object) const;
    bool hasOrder(Ptr<ISmartObject> const& a_object) const;
    void correctGroupsOrders();

    // Visibility, filter and groups mode.
    bool isZylContactVisible(Ptr<IZylContact> const& a_zylContact) const;
    bool isContactVisible(Ptr<IContact> const& a_contact) const;
    bool isVisible(Ptr<ISmartObject> const& a_object) const;
    bool isItemVisible(CItem const* a_item) const;
    // isVisible of the item's object.
    bool isObjectVisible(CItem const* a_item) const;
    bool isGroupVisible(CItem* a_item) const;
    // Whether the entry counts among its group's filter hits, closed by hand
    // as the group may be.
    bool isFilterHit(CItem const* a_entry) const;
    // An entry changed or came while a filter may be set: its group shows
    // and opens if it now holds a hit, and closes if its last one went.
    void followFilterHits(CItem* a_entry, bool a_wasHit);
    // The same for an entry taken out of the top-level item.
    void followFilterHitRemoved(CItem* a_top, bool a_wasHit);
    // The line that says the filter matches nothing, null until first shown.
    QGraphicsSimpleTextItem* noHitsLine() const { return m_noHitsLine.get(); }
    // Applies the filter in slices of entries from the next turn of the
    // event loop on, without the deferred timer: the filter line has already
    // waited for the typing to pause. Only the entries' kept keys are asked
    // (an entry reads its uins at the first filter), the order stays.
    void setNameFilter(QString const& a_filter);
    bool isFilterPassPending() const { return m_filterPass.active; }
    // One slice of the pending filter pass; the last one lays the list out.
    void runFilterSlice();
    void setOfflinesVisible(bool a_visible);
    void setEmptyGroupsVisible(bool a_visible);
    void setGroupsVisible(int a_mode);
    CItem* findSuitableSeparator(Ptr<IZylContact> const& a_zylContact, QList<CItem*> a_candidates);
    bool isExpanded(CItem* a_item) const;
    void setExpanded(CItem* a_item, bool a_value);

    // Sorting.
    void sortTree();
    void resortTree();
    void setSortingByNameEnabled(bool a_enabled);

    // Layout: the deferred calls and the selection.
    void deferredRefresh();
    void deferredArrange();
    void deferredEnsureVisible(Ptr<ISmartObject> const& a_object);
    void connectSignalsForScene();
    void correctSceneRect();
    // With a view, the Zyl contacts' entries are in the scene only while
    // they are shown in or near the view's sight; the others are parked.
    // Without one, every shown entry is in the scene.
    bool isSceneWindowed() const;
    // Brings the entries into the scene and parks them as the view's sight
    // now stands; the layout's end and every scroll call it. It looks at the
    // entries that hold a graphics item and at the placed ones near the
    // view, not at the whole list.
    void syncSceneWindow();
    // The entry made its graphics item, or is going: the window keeps count
    // of the entries with items and of the placed ones.
    void noteGraphicsMade(CZylContactItem* a_entry);
    void forgetEntry(CZylContactItem* a_entry);
    void setViewType(EViewType a_viewType);
    void deselect(Ptr<ISmartObject> const& a_object);
    QList<Ptr<ISmartObject>> const& selection() const { return m_selection; }
    // The deferred pass at once: the filter and the sort when a refresh
    // asked for them, then the layout. The deferred timer starts the same
    // pass in slices, one per turn of the event loop.
    void runDeferredPass();
    // The deferred timer waits or its pass is under way.
    bool isDeferredPassPending() const { return m_deferredTimerId != -1 || m_deferredPass.active; }
    int itemsWidth();
    int sceneWidth() const;
    Ptr<ISmartObject> const& pendingObject() const { return m_pendingObject; }

    // Commands. The context menu is built in one step and run in another,
    // so that its entries can be read and triggered without a nested loop.
    CZylMenu* buildMenuForItem(CItem* a_item);
    CZylMenu* contextMenu() const { return m_contextMenu; }
    CItem* objectMenuRequestedFor() const { return m_objectMenuRequestedFor; }
    Ptr<IZylContact> const& expandedZylContact() const { return m_expandedZylContact; }
    bool isGroupsSorted() const { return m_groupsSorted; }
    // Answers the files to send, empty when the user chose none.
    using FileChooser = std::function<QStringList()>;
    void setFileChooser(FileChooser a_chooser) { m_fileChooser = std::move(a_chooser); }
    bool isGroupFirst(CGroupItem* a_item) const;
    bool isGroupLast(CGroupItem* a_item) const;
    int findDownFirstVisibleGroup(int a_index) const;
    int findUpFirstVisibleGroup(int a_index) const;

public slots:
    void registerGroup(ZylContactGroupPtr a_group);
    void unregGroup(ZylContactGroupPtr a_group);
    void registerZylContact(ZylContactPtr a_zylContact, NContactList::CItem* a_parent);
    void unregZylContact(ZylContactPtr a_zylContact, NContactList::CItem* a_parent = nullptr);
    void registerContact(ContactPtr a_contact, NContactList::CItem* a_parent);
    void unregContact(ContactPtr a_contact);
    void registerSeparators();
    void refreshZylContactStatus(ZylContactPtr a_zylContact);
    void onZylAccountUpdateGroups();
    void onZylAccountUpdateContacts();
    void clearTree();
    void rebuildTree();
    void refresh();

    void sortGroups();
    void arrange();
    void actualizeSelection();
    void onTopLevelExpandedByUser(NContactList::CItem* a_item, bool a_value);
    void animationFinished();
    void ensureVisible(SmartObjectPtr a_object);
    void onSceneSelectionChanged();
    // The room at the top of the scene that the list leaves free, for the
    // synchronisation panel; the list moves down or back up with the next
    // layout.
    void setTopRoom(qreal a_height);
    qreal topRoom() const { return m_topRoom; }
    // The keys of a list: Up, Down, Page Up, Page Down, Home and End move
    // the selection over the shown headers and entries and scroll to it;
    // Return and Enter open the chat with the selected contact, or open or
    // close the selected group. Answers whether the key was taken.
    bool handleKey(int a_key);
    int cachedItemWidth() const { return m_cachedItemWidth; }
    int columnsCount() const { return m_columnsCount; }
    qreal totalHeight() const { return m_totalHeight; }

    void showMenuForItem(NContactList::CItem* a_item, QGraphicsSceneContextMenuEvent* a_event);
    void onItemCaptionChangedByUser(NContactList::CItem* a_item, QString a_caption);
    void onItemDoubleClickedByUser(NContactList::CItem* a_item);
    void onItemClickedByUser(NContactList::CItem* a_item);
    void startMerging(NContactList::CZylContactItem* a_item);
    void finishMerging();
    void onDetachContactRequestedByUser(NContactList::CContactItem* a_item);

    // The entries of the context menus; each works on the item whose menu
    // was opened last.
    void sendMessageToZylContact();
    void sendFileToZylContact();
    void sendSmsToZylContact();
    void sendAuthorizationRequestToZylContact();
    void showHistoryForZylContact();
    void showDetailsForZylContact();
    void renameZylContact();
    void renameGroup();
    void editZylContact();
    void stopEditingZylContact();
    void askFordeleteZylContact();
    void askFordeleteGroup();
    void moveZylContactToGroup();
    void moveGroupToTop();
    void moveGroupToBottom();
    void moveGroupUp();
    void moveGroupDown();
    void createGroup();
    void collapseAllGroups();
    void expandAllGroups();
    void deleteZylContact(ZylContactPtr a_zylContact);
    void deleteGroup(ZylContactGroupPtr a_group);

protected:
    void timerEvent(QTimerEvent* a_event) override;

private:
    // Where the layout's walk over the tree goes on; a keystroke's layout
    // takes it in slices, a direct one at once.
    struct PlaceWalk
    {
        int topLevel = 0;
        // -1 while the top-level item's header is next.
        int entry = -1;
        int width = 0;
        // The next top-level item's place, or the cell last taken.
        QPointF position;
        qreal rowHeight = 0;
        int cell = 0;
        int z = 1;
        int entryZ = 0;
        int shownChildren = 0;
        // While a filter is set: the shown top-level items holding hits.
        int topLevelsWithHits = 0;
        bool appeared = false;
        // Which of the two lists of placed entries the walk fills.
        int placedList = 0;
        bool ended = false;
    };
    // An entry that a layout placed, and the top of its cell.
    struct PlacedEntry
    {
        // Null once the entry has gone.
        CZylContactItem* entry;
        qreal top;
    };
    // The shown entries in the order of the walk, so their tops never fall:
    // the window finds the ones near the view by a binary search. Entries
    // that a filter hid keep their last places and are not among them.
    struct PlacedEntries
    {
        std::vector<PlacedEntry> entries;
        qreal tallest = 0;
    };

    // isObjectVisible without the pass's memo.
    bool objectVisibility(CItem const* a_item) const;
    // The visibility rules over the keys the entry keeps.
    bool isZylContactItemShown(CZylContactItem const* a_item, bool a_matched) const;
    // Whether the top-level item is shown and opened by its filter hits.
    bool isCountingFilterHits(CItem* a_top) const;
    static void noteTopLevel(QVector<QPointer<CItem>>& a_noted, CItem* a_top);
    // A hit went from the top-level item: it is counted again at the next
    // turn, once for all that went meanwhile.
    void recountFilterHitsLater(CItem* a_top);
    void recountGroupsHitsWentFrom();
    // Whether any entry of the top-level item is a hit.
    bool countFilterHits(CItem* a_top);
    // Shows and opens the top-level item holding hits, closes the one
    // without, and shows or hides its entries by that.
    void showFilterHits(CItem* a_top, bool a_hits);
    void recountFilterHits(QVector<QPointer<CItem>> const& a_topLevels);
    // The filter pass starts again from the first entry, testing each.
    void restartFilterPass();
    void stopFilterPass();
    // Goes through at most a_budget entries; answers true once the pass
    // has been through every top-level item.
    bool filterSlice(int a_budget);
    // Makes at most a_budget of the pass's changes; answers true once all
    // are made.
    bool applyFilterChanges(int a_budget);
    // Runs a_step over a slice's entries in small steps until it answers
    // true (done) or the slice's entries or time are spent.
    static bool runSlice(std::function<bool(int)> const& a_step);
    // The last turns of the pass: the layout's walk in slices, then, in a
    // turn of its own, the moves and the scene's window.
    void runPlaceSlice();
    // Goes on with the pass's top-level item; answers the entries it took.
    int filterTopLevel(CItem* a_top, int a_budget);
    // The top-level item's entries are tested: whether it opens and shows.
    void endTopLevelTests(CItem* a_top);
    // isGroupVisible with the count of visible children already taken; the
    // count matters only while empty groups are hidden.
    bool isGroupShown(CItem* a_item, int a_visibleChildren) const;
    void restartDeferredTimer();
    // The deferred pass in slices: its start when the timer fires, each
    // next slice, one slice of at most a_work (answers true once the pass
    // has ended) taken off a_work, and its stop, after which the views
    // paint again.
    void startDeferredPass();
    void runDeferredSlice();
    void beginDeferredPass();
    bool deferredSlice(int& a_work);
    void stopDeferredPass();
    // The pass's filter over the kernel's groups and its sort of each
    // top-level item's entries, each spending a_work; each answers true
    // once done.
    bool filterGroupsSlice(int& a_work);
    bool sortEntriesSlice(int& a_work);
    bool placeEntriesSlice(int& a_work);
    // The top-level items by their order, and the protocol contacts of a
    // merged contact that shows them.
    void sortTopLevels();
    void sortContactsOf(CItem* a_entry);
    // The views keep their last frame while a pass's changes are made over
    // several turns; the viewports of the list paint again once thawed.
    void freezeViews(QList<QPointer<QWidget>>& a_frozen) const;
    static void thawViews(QList<QPointer<QWidget>>& a_frozen);
    // The Zyl contact's entries take their places by key with the next
    // pass, unless it sorts anyway.
    void deferredPlaceByKey(Ptr<IZylContact> const& a_zylContact);
    // The Zyl contact's entry under a_parent, made unless it was there;
    // null when it was.
    CZylContactItem* addZylContactItem(Ptr<IZylContact> const& a_zylContact, CItem* a_parent);
    void placeJoinedEntry(CGroupItem* a_groupItem, CZylContactItem* a_item, GroupPass& a_pass);
    QVariant layoutSetting(QString const& a_key) const;
    struct Placement
    {
        bool jump;
        bool appeared;
    };
    // Gives every shown item its target; the moves start after.
    Placement placeItems();
    // placeItems in steps: the start, at most a_budget items at a time,
    // taken off it (true once every top-level item is placed), and the end.
    void beginPlacement();
    bool placeSlice(int& a_budget);
    Placement endPlacement();
    // The top-level item's header; answers whether its entries come next.
    bool placeTopLevel(CItem* a_item);
    void placeEntry(CItem* a_item);
    // The entry's place in the list a_list of placed entries, null when it
    // is not there.
    PlacedEntry* placedEntry(int a_list, CZylContactItem* a_entry);
    // Runs the moves on the time line, or ends the layout at once when no
    // item would move: a pass that changes nothing keeps the list in place.
    void finishArrange(Placement a_placement);
    bool hasPendingMoves() const;
    void startArrangeTimeLine();
    QPointF arrangeZylContact(CZylContactItem* a_item, QPointF const& a_position);
    CItem* ensureVisibleTarget(Ptr<ISmartObject> const& a_object);
    // The region of the scene where the entries stay in it: the view's sight
    // and a view's height above and below.
    QRectF sceneWindow(QGraphicsView const* a_view) const;
    // The view the scene is shown in; none offscreen before the window.
    QGraphicsView* sceneView() const;
    bool isInSceneWindow(CContactListGraphicsItem* a_graphics, QRectF const& a_window) const;
    // Whether the parked entry's cell at the target lies outside the window
    // of the running layout.
    bool staysParked(CZylContactGraphicsItem* a_graphics, QPointF const& a_target) const;
    // The cell of an entry at a_position, item or none.
    QRectF entryCell(CZylContactItem* a_item, QPointF const& a_position) const;
    // Puts the entry, or the one it lies in, into the scene.
    void unpark(CItem* a_item);
    void unparkGraphics(CContactListGraphicsItem* a_graphics);
    void park(CContactListGraphicsItem* a_graphics);
    void watchScrolling(QGraphicsView* a_view);
    // Shows or hides the line that says the filter matches nothing.
    void showNoHitsLine(bool a_shown);
    // The shown headers and entries, top to bottom.
    QList<CItem*> shownRows() const;
    CItem* selectedRow(QList<CItem*> const& a_rows) const;
    // Whether the entry shows its contact's selection: a contact in two
    // groups shows it on the entry chosen last alone.
    bool showsSelection(CItem* a_row) const;
    // The keys go on from a clicked row, though the click left the scene's
    // selection as it was.
    void chooseClickedRow(CItem* a_row);
    // A chosen contact whose entry went stays chosen on the entry it has
    // left, and the keys go on from there.
    void keepChosenOnEntryLeft(Ptr<ISmartObject> const& a_object);
    int pageTarget(QList<CItem*> const& a_rows, int a_from, int a_step) const;
    // Selects the row alone and scrolls the view to it.
    void selectRow(CItem* a_row);
    CItem* ensureZylContactShown(Ptr<IZylContact> const& a_zylContact);

    // Takes the detached item out of the tree at once and deletes it once
    // the events queued for it are in: Qt searches the whole queue for
    // those of each QObject deleted with some pending, and a group's rename
    // queues one for each of its thousands of entries.
    void discard(CItem* a_item);
    void deleteDiscarded();
    // One turn of the queued groups' passes: a slice's members in all, so
    // that a profile of 200 groups does not walk them all in one turn.
    void runGroupPasses();
    void postGroupPasses();

    // The tree of the current groups mode, built at once.
    void buildGroupsHidden();
    void buildGroupsShown();
    // A list opened on more contacts than a pass's slice takes no walk over
    // them: each group's pass brings its entries a slice a turn. True then.
    bool leaveEntriesToGroupPasses();
    void connectAccountHandler();
    QList<Ptr<IZylContactGroup>> userGroups() const;
    QList<CItem*> itemsUnder(Ptr<ISmartObject> const& a_object, CItem* a_parent) const;
    CItem* topLevelItem(Ptr<IZylContactGroup> const& a_group) const;

    // The menus and what their commands share.
    void showMenuForGroup(CGroupItem* a_item);
    void showMenuForZylContact(CZylContactItem* a_item);
    void addGroupsSubmenu(CZylContactItem* a_item);
    // The item of the last menu, null once it has gone.
    CItem* menuItem() const;
    CGroupItem* menuGroupItem() const;
    CZylContactItem* menuZylContactItem() const;
    Ptr<IZylContactGroup> sourceGroup(CZylContactItem* a_item) const;
    // Through the account, so that a model made before the GUI core still
    // finds it.
    Ptr<IGuiCore> accountGuiCore() const;
    // Every item of the Zyl contact.
    void setExpandedZylContact(Ptr<IZylContact> const& a_zylContact, bool a_value);
    // Whether the item is still in the tree.
    bool isLiveItem(CItem* a_item) const;
    // Each entry of the Zyl contact at its place among its siblings, which
    // the sort left ordered.
    void placeByKey(Ptr<IZylContact> const& a_zylContact);
    void openForMenuZylContact(void (IGuiCore::*a_open)(Ptr<IZylContact> const&));
    void askForDeletion(
        QString const& a_header, QString const& a_text, std::function<void(CModel&)> const& a_onAccepted);
    // Every group or separator, then the layout.
    void setTopLevelExpanded(bool a_value);
    void setGroupOrderBetween(Ptr<IZylContactGroup> const& a_group, int a_first, int a_second);

    qreal m_totalHeight;
    Ptr<IZylAccount> m_account;
    bool m_offlinesVisible;
    int m_groupsMode;
    bool m_emptyGroupsVisible;
    bool m_sortingByName;
    EViewType m_viewType;
    CItem* m_root;
    QList<CItem*> m_discarded;
    QList<Ptr<ISmartObject>> m_selection;
    QGraphicsScene* m_scene;
    CSeparatorItem* m_offlineSeparator;
    CSeparatorItem* m_onlineSeparator;
    int m_cachedItemWidth;
    int m_columnsCount;
    CItemRegistry m_registry;
    CZylMenu* m_contextMenu;
    // Guarded: a rebuild of the tree may delete the item while its menu is
    // open.
    QPointer<CItem> m_objectMenuRequestedFor;
    FileChooser m_fileChooser;
    Ptr<IZylContact> m_expandedZylContact;
    Ptr<IZylContact> m_mergingZylContact;
    QTimeLine* m_timeLine;
    int m_deferredTimerId;
    // Above 0 while the deferred pass filters and sorts.
    int m_deferredPassDepth;
    // Set while a groups mode switch builds the tree: it restarts the
    // deferred timer once, when it is done.
    bool m_deferredTimerHeld = false;
    bool m_needsFilter;
    bool m_needsSort;
    // The Zyl contacts whose entries the next pass places by key.
    QList<Ptr<IZylContact>> m_keyChanged;
    QString m_nameFilter;
    QString m_foldedFilter;
    // The number of the filter, counted up at each change.
    quint64 m_filterNumber = 0;
    // Where the filter pass that a keystroke started goes on.
    struct FilterPass
    {
        bool active = false;
        bool narrowing = false;
        int timerId = -1;
        int topLevel = 0;
        // First the entries of the top-level item are tested and counted,
        // then it and they are shown or hidden.
        bool applying = false;
        int entry = 0;
        int shown = 0;
        bool topLevelShown = false;
        // Whether the top-level item stands open after the pass: while a
        // filter is set, the ones holding hits do; without one, the user's
        // saved expansion comes back.
        bool topLevelOpen = false;
        bool tested = false;
        // The top-level items whose arrows turn, applied before the changes.
        QVector<QPair<CItem*, bool>> openings;
        // What the pass shows and hides once every entry is tested; no
        // frame shows the list half filtered and not yet laid out.
        QVector<QPair<CItem*, bool>> changes;
        int applied = 0;
        bool placing = false;
        bool placed = false;
        // A refresh was waiting when the layout began: it comes after it.
        bool deferred = false;
        // The pass before was stopped once it had shown or hidden entries: this
        // one lays the list out though it changes nothing.
        bool relayout = false;
        QList<QPointer<QWidget>> frozenViewports;
        // The top-level items whose entries changed while it ran.
        QVector<QPointer<CItem>> changedTopLevels;
    };
    FilterPass m_filterPass;
    // Where the deferred pass that the timer started goes on.
    struct DeferredPass
    {
        bool active = false;
        int timerId = -1;
        // What the refreshes asked for, and what of it is still to do.
        bool filterAsked = false;
        bool sortAsked = false;
        bool filter = false;
        bool sort = false;
        bool placing = false;
        // The timer waited when the layout began, which stopped it: it
        // starts again after the pass.
        bool again = false;
        // The filter: the groups, the next one, and the members of the one
        // under way, the iterator's own copy of them.
        QList<Ptr<IZylContactGroup>> groups;
        int group = 0;
        Ptr<IIterator<IZylContact>> members;
        // The sort: the top-level items ordered, the one under way, compared
        // as a pointer only, and its entries' keys so far.
        bool topLevelsSorted = false;
        int topLevel = 0;
        CItem* keyedTop = nullptr;
        std::vector<std::pair<CZylContactComp::Key, CItem*>> keyed;
        QList<QPointer<QWidget>> frozenViewports;
    };
    DeferredPass m_deferredPass;
    bool m_groupsSorted;
    Ptr<ISmartObject> m_pendingObject;
    FrameCalls m_frameCalls;
    // The top-level items hits went from, to be counted at the next turn.
    QVector<QPointer<CItem>> m_hitsGoneFrom;
    // The groups whose passes are under way, the next slice's first in front.
    QList<CGroupItem*> m_groupPassQueue;
    bool m_groupPassesPosted = false;
    // The groups' first passes bring the entries of a list opened on
    // contacts already there: its first layout waits for them, and them
    // alone, since each later report asks for one more pass.
    int m_groupsInOpeningPass = 0;
    // The number of the running deferred pass, 0 outside one. Within a
    // pass the kernel's objects stay as they are, so each entry's
    // visibility is asked once for the filter and the layout's counts.
    quint64 m_visibilityPass;
    quint64 m_passesRun;
    QSet<CItem*> m_animatedItems;
    // Set once the first layout that moved entries has ended and the heap
    // the build and the layout freed was offered back to the system.
    bool m_firstLayoutEnded = false;
    // A deferred pass has laid out the list with its entries.
    bool m_listLaidOut = false;
    // Set while entries enter or leave the scene: the scene's selection
    // changes then, the user's does not.
    bool m_windowing = false;
    // The scene's window as the running layout found it; null without a
    // view.
    QRectF m_arrangeWindow;
    PlaceWalk m_place;
    // The placed entries of the last layout that ended, and of the one
    // under way: the two lists take turns.
    PlacedEntries m_placed[2];
    int m_placedLast = 0;
    // The entries that hold a graphics item, in the scene or parked; a few
    // may have lost theirs with the scene since.
    QSet<CZylContactItem*> m_withGraphics;
    QPointer<QScrollBar> m_watchedBar;
    QMetaObject::Connection m_scrolling;
    std::unique_ptr<QGraphicsSimpleTextItem> m_noHitsLine;
    // The row chosen last, by the keys or a click.
    QPointer<CItem> m_keyRow;
    qreal m_topRoom = 0;
    bool m_leftToProcessEnd = false;
};

} // namespace NContactList
