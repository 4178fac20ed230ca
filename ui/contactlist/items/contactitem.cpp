/*
 * Shows one protocol contact as a row with its uin, protocol icon and a caption colour for its
 * presence. The constructor makes the graphics item and fills it; later property changes run the
 * same fill again, so the row is read afresh from the contact and not patched. The row's detach
 * button goes straight to the model.
 */
#include "contactitem.h"

#include "graphicsitems/contactgraphicsitem.h"
#include "graphicsitems/zylgraphicssimpletextitem.h"
#include "model.h"

#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>

#include <QBrush>

namespace NContactList {

CContactItem::CContactItem(CModel* a_model, Ptr<IContact> const& a_contact)
    : CItem(a_model, a_contact)
    , m_typed(a_contact.get())
{
    auto* const graphics = new CContactGraphicsItem(this);
    // Must come before the fill, whose setters reach the row through graphicsItem().
    setGraphicsItem(graphics);
    graphics->setTimeLine(a_model->timeLine());
    fillGraphicsItem();
    connectOrFail(
        connect(graphics, &CContactGraphicsItem::detachPressed, a_model, &CModel::onDetachContactRequestedByUser));
}

CContactGraphicsItem* CContactItem::contactGraphicsItem() const
{
    return dynamic_cast<CContactGraphicsItem*>(graphicsItem());
}

Ptr<IContact> CContactItem::contact() const
{
    return Ptr<IContact>(m_typed);
}

void CContactItem::fillGraphicsItem()
{
    Ptr<IContact> const contact = this->contact();
    setUin(contact->uin());
    contactGraphicsItem()->setProtocolIcon(contact->protocolIcon());
    setStatus(contact->status());
}

void CContactItem::setUin(QString const& a_uin)
{
    graphicsItem()->setCaption(a_uin);
}

// The colours come from the GUI core, reached through the merged contact, its account, the core
// and the application. If one of these links is null, the caption keeps the colour it had.
void CContactItem::setStatus(ContactStatus a_status)
{
    Ptr<IZylContact> const zylContact = contact()->zylContact();
    if (!zylContact)
        return;
    Ptr<IZylAccount> const account = zylContact->zylAccount();
    Ptr<IZylCore> const core = account ? account->core() : Ptr<IZylCore>();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    Ptr<IGuiCore> const gui = application ? application->guiCore() : Ptr<IGuiCore>();
    if (!gui)
        return;
    // Two colours are enough here: a connected status of whatever kind is drawn as Online, the
    // rest as Offline.
    ContactStatus const shown = a_status.isConnected() ? ContactStatus::Online : ContactStatus::Offline;
    graphicsItem()->captionItem()->setBrush(QBrush(gui->colorByStatus(shown)));
    graphicsItem()->update();
}

void CContactItem::propertiesChanged()
{
    fillGraphicsItem();
}

} // namespace NContactList
