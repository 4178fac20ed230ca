/*
 * Fills a fixed-size window with tabs in its constructor: the form's own pages are removed, then
 * the Zyl contact and its protocol contacts each get a CContactPropertiesTab. The same gui core
 * serves the pages and leads to the repository that supplies the first tab's picture.
 */
#include "contactpropertieswidget.h"

#include "contactpropertiestab.h"
#include <weftline/reference/iterator.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/contactproperties/contactpropertieswindow.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>

#include <QIcon>

namespace {

QSize const kInfoWindowSize(441, 426);
QString const kZylPageText = QStringLiteral("ZYL");
QString const kZylPagePicture = QStringLiteral("zyl.png");

} // namespace

// The window has no parent, so it lives until it is closed or the caller deletes it.
QWidget* gCreateContactPropertiesWindow(Ptr<IGuiCore> const& a_gui, Ptr<IZylContact> const& a_contact)
{
    return new CContactPropertiesWidget(a_gui, a_contact, nullptr);
}

CContactPropertiesWidget::CContactPropertiesWidget(
    Ptr<IGuiCore> a_gui, Ptr<IZylContact> const& a_contact, QWidget* a_parent)
    : QWidget(a_parent)
    , m_contact(a_contact)
    , m_gui(std::move(a_gui))
{
    // A closed window would otherwise hold its contact and both cores for
    // the rest of the run.
    setAttribute(Qt::WA_DeleteOnClose);
    ui.setupUi(this);
    // An equal maximum and minimum keep the user from resizing the window.
    setMaximumSize(kInfoWindowSize);
    setMinimumSize(kInfoWindowSize);
    setWindowTitle(tr("Данные пользователя ") + m_contact->caption());
    // removeTab() takes a page out without deleting it, hence the delete. Index 0 serves for each
    // round because the remaining tabs move down.
    while (ui.tbContacts->count() > 0) {
        QWidget* const placeholder = ui.tbContacts->widget(0);
        ui.tbContacts->removeTab(0);
        delete placeholder;
    }

    Ptr<IZylCore> const core = m_gui->zylCore();
    QPixmap const zylPicture
        = core->imageRepository()->pixmap(core->imagePathResolver()->guiPixmapPath(kZylPagePicture));
    ui.tbContacts->addTab(new CContactPropertiesTab(m_gui, m_contact, ui.tbContacts), QIcon(zylPicture), kZylPageText);

    Ptr<IIterator<IContact>> const contacts = m_contact->contactsIterator();
    for (contacts->reset(); contacts->isValid(); contacts->next()) {
        Ptr<IContact> const contact = contacts->value();
        // The icon may be null; the tab then gets an empty QIcon and keeps its caption.
        QIcon const* const icon = contact->protocolIcon();
        ui.tbContacts->addTab(
            new CContactPropertiesTab(m_gui, contact, ui.tbContacts), icon ? *icon : QIcon(), contact->caption());
    }
}

CContactPropertiesWidget::~CContactPropertiesWidget()
{
    m_contact = nullptr;
    m_gui = nullptr;
}
