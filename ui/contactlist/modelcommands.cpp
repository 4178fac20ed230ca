#include "model.h"

#include "commanderrors.h"
#include "comparators.h"
#include "graphicsitems/contactlistgraphicsitem.h"
#include "items/contactitem.h"
#include "items/groupitem.h"
#include "items/zylcontactitem.h"
#include "kernellists.h"
#include "menutexts.h"

#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/filedialog.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/popup/questionpopup.h>

#include <QAction>
#include <QFileDialog>

// The command half of the model: the slots behind the context menus and the
// items' gestures. Kernel failures reach the user as notifications; the tree
// itself follows the account's update signals.

namespace NContactList {

namespace {

QStringList chooseFilesToSend()
{
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return NControls::execFileDialog(dialog);
}

// The kernel object behind a group or Zyl contact item, null for others.
Ptr<IContactListItem> captionOwner(CItem* a_item)
{
    if (auto* const groupItem = qobject_cast<CGroupItem*>(a_item))
        return groupItem->group();
    if (auto* const zylContactItem = qobject_cast<CZylContactItem*>(a_item))
        return zylContactItem->zylContact();
    return nullptr;
}

} // namespace

Ptr<IGuiCore> CModel::accountGuiCore() const
{
    Ptr<IZylCore> const core = m_account ? m_account->core() : Ptr<IZylCore>();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    return application ? application->guiCore() : Ptr<IGuiCore>();
}

CItem* CModel::menuItem() const
{
    if (!m_objectMenuRequestedFor) {
        LOG_WARN << L"Команда меню без элемента: он удалён или меню не открывалось";
    }
    return m_objectMenuRequestedFor.data();
}

CZylContactItem* CModel::menuZylContactItem() const
{
    return qobject_cast<CZylContactItem*>(menuItem());
}

CGroupItem* CModel::menuGroupItem() const
{
    return qobject_cast<CGroupItem*>(menuItem());
}

Ptr<IZylContactGroup> CModel::sourceGroup(CZylContactItem* a_item) const
{
    if (isGroupsVisible()) {
        auto* const parent = qobject_cast<CGroupItem*>(a_item->parent());
        return parent ? parent->group() : Ptr<IZylContactGroup>();
    }
    QList<Ptr<IZylContactGroup>> const groups = kernelList(a_item->zylContact()->groups());
    return groups.isEmpty() ? Ptr<IZylContactGroup>() : groups.first();
}

bool CModel::isLiveItem(CItem* a_item) const
{
    return m_registry.containsItem(a_item);
}

void CModel::setExpandedZylContact(Ptr<IZylContact> const& a_zylContact, bool a_value)
{
    if (!isRegistered(a_zylContact))
        return;
    for (CItem* const item : items(a_zylContact))
        setExpanded(item, a_value);
}

void CModel::openForMenuZylContact(void (IGuiCore::*a_open)(Ptr<IZylContact> const&))
{
    CZylContactItem* const item = menuZylContactItem();
    Ptr<IGuiCore> const gui = accountGuiCore();
    if (item && gui)
        (gui.get()->*a_open)(item->zylContact());
}

void CModel::sendMessageToZylContact()
{
    openForMenuZylContact(&IGuiCore::openMessageWindow);
}

void CModel::sendFileToZylContact()
{
    CZylContactItem* const item = menuZylContactItem();
    if (!item)
        return;
    // The chooser runs its own loop, in which the item may go.
    Ptr<IZylContact> const zylContact = item->zylContact();
    QStringList const files = m_fileChooser ? m_fileChooser() : chooseFilesToSend();
    Ptr<IGuiCore> const gui = accountGuiCore();
    if (!files.isEmpty() && gui)
        gui->sendFilesTo(zylContact, files);
}

void CModel::sendSmsToZylContact()
{
    notification::post(tr("Ждите в следующих версиях"), tr("Пока не работает"));
}

void CModel::sendAuthorizationRequestToZylContact()
{
    openForMenuZylContact(&IGuiCore::openAuthorizationRequestWindow);
}

void CModel::showHistoryForZylContact()
{
    openForMenuZylContact(&IGuiCore::openHistory);
}

void CModel::showDetailsForZylContact()
{
    openForMenuZylContact(&IGuiCore::openInfo);
}

void CModel::renameZylContact()
{
    CZylContactItem* const item = menuZylContactItem();
    if (item && item->graphicsItem())
        item->graphicsItem()->startEditCaption();
}

void CModel::editZylContact()
{
    CZylContactItem* const item = menuZylContactItem();
    if (!item)
        return;
    Ptr<IZylContact> const zylContact = item->zylContact();
    if (m_expandedZylContact && m_expandedZylContact != zylContact) {
        setExpandedZylContact(m_expandedZylContact, false);
        if (isMerging())
            finishMerging();
    }
    if (isRegistered(zylContact) && zylContact != m_expandedZylContact) {
        setExpanded(item, true);
        // Only its own contacts came into the tree: a sort and a layout of
        // every entry in this turn held the window a quarter of a second
        // at 100,000 contacts.
        deferredArrange();
    }
}

void CModel::stopEditingZylContact()
{
    CZylContactItem* const item = menuZylContactItem();
    if (!item || !isRegistered(item->zylContact()))
        return;
    setExpandedZylContact(item->zylContact(), false);
    arrange();
}

void CModel::askFordeleteZylContact()
{
    CZylContactItem* const item = menuZylContactItem();
    if (!item)
        return;
    Ptr<IZylContact> const zylContact = item->zylContact();
    QString text;
    QList<Ptr<IContact>> const contacts = kernelList(zylContact->contactsIterator());
    if (contacts.size() > 1) {
        text = deletedContentContainsText();
        for (Ptr<IContact> const& contact : contacts)
            text += contact->uin() + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    text += askForDeleteContentText(zylContact->caption());
    askForDeletion(removeContactText(), text, [zylContact](CModel& a_model) { a_model.deleteZylContact(zylContact); });
}

void CModel::askForDeletion(
    QString const& a_header, QString const& a_text, std::function<void(CModel&)> const& a_onAccepted)
{
    Ptr<IGuiCore> const gui = accountGuiCore();
    if (!gui) {
        LOG_WARN << L"Нет ядра интерфейса для вопроса об удалении";
        return;
    }
    auto* const question = new CQuestionPopup(
        a_header, a_text, gui, CPopupWindow::Center, QMessageBox::Yes | QMessageBox::No, false, true);
    // The answer may come after the model is gone.
    QPointer<CModel> const model(this);
    question->createDefer()->addCallback(defer::callback::_callback<void>([model, a_onAccepted] {
        if (model)
            a_onAccepted(*model);
    }));
    question->show();
}

void CModel::deleteZylContact(ZylContactPtr a_zylContact)
{
    if (a_zylContact)
        postCommandErrors(a_zylContact->remove());
}

void CModel::moveZylContactToGroup()
{
    auto* const action = qobject_cast<QAction*>(sender());
    Ptr<IZylContactGroup> const target = action ? action->data().value<ZylContactGroupPtr>() : Ptr<IZylContactGroup>();
    CZylContactItem* const item = target ? menuZylContactItem() : nullptr;
    if (item)
        postCommandErrors(item->zylContact()->move(sourceGroup(item), target));
}

void CModel::onItemCaptionChangedByUser(CItem* a_item, QString a_caption)
{
    // Queued: the item may have gone since the editor closed.
    if (!a_item || !isLiveItem(a_item))
        return;
    Ptr<IContactListItem> const owner = captionOwner(a_item);
    if (!owner || owner->caption() == a_caption)
        return;
    Ptr<defer::defer_base> const result = owner->setCaption(a_caption);
    if (result) {
        postCommandErrors(result);
        // Refilled either way, so that a refused name does not leave the
        // entry showing the edit in progress.
        QPointer<CItem> const item(a_item);
        auto const refill = defer::callback::_callback<void>([item] {
            if (item)
                item->fillGraphicsItem();
        });
        result->addCallback(refill);
        result->addErrback(refill);
    }
    // A contact's new name moves its entries among their groups' others: a
    // sort of the whole tree took most of a rename at 100,000 contacts.
    if (auto* const zylContactItem = a_item->asZylContactItem()) {
        placeByKey(zylContactItem->zylContact());
        arrange();
        return;
    }
    // A group's new name comes back from the kernel as a group of its own,
    // which takes its place as it registers: the sort of the whole tree
    // here took a quarter of a second at 100,000 contacts.
    if (qobject_cast<CGroupItem*>(a_item)) {
        deferredArrange();
        return;
    }
    refresh();
}

void CModel::placeByKey(Ptr<IZylContact> const& a_zylContact)
{
    m_registry.forEachItem(a_zylContact, [](CItem* a_item) {
        if (CItem* const parent = a_item->parent())
            parent->placeChildByKey(a_item, &CZylContactComp::keyOf, CZylContactComp());
    });
}

void CModel::onItemDoubleClickedByUser(CItem* a_item)
{
    auto* const item = qobject_cast<CZylContactItem*>(a_item);
    Ptr<IGuiCore> const gui = item ? accountGuiCore() : Ptr<IGuiCore>();
    if (gui)
        gui->openMessageWindow(item->zylContact());
}

void CModel::onItemClickedByUser(CItem* a_item)
{
    chooseClickedRow(a_item);
    auto* const item = qobject_cast<CZylContactItem*>(a_item);
    if (!item)
        return;
    Ptr<IZylContact> const clicked = item->zylContact();
    if (isMerging()) {
        if (clicked != m_mergingZylContact)
            postCommandErrors(m_mergingZylContact->merge(clicked, sourceGroup(item)));
        return;
    }
    if (isRegistered(m_expandedZylContact) && clicked != m_expandedZylContact) {
        setExpandedZylContact(m_expandedZylContact, false);
        arrange();
    }
}

void CModel::startMerging(CZylContactItem* a_item)
{
    if (a_item)
        m_mergingZylContact = a_item->zylContact();
}

void CModel::finishMerging()
{
    if (!m_mergingZylContact)
        return;
    m_mergingZylContact = nullptr;
    // Closed through the model, so that its contacts leave the tree with
    // the links.
    setExpandedZylContact(m_expandedZylContact, false);
    m_expandedZylContact = nullptr;
    arrange();
}

void CModel::onDetachContactRequestedByUser(CContactItem* a_item)
{
    if (!a_item)
        return;
    postCommandErrors(a_item->contact()->detach());
    refresh();
}

} // namespace NContactList
