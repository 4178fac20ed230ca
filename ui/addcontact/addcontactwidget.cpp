/*
 * Asks for a search by one typed address and sorts the answer. A click on Add or the return key
 * disables the whole window and emits the text; the receiver must then call searchEnd or
 * searchError, which enable it again. searchEnd chooses by the number of contacts found: none
 * gives a message, several go on to the search window, and a single one is either opened in the
 * contact list or emitted for adding with the chosen group.
 */
#include "addcontactwidget.h"

#include "resultline.h"

#include <weftline/reference/asserter.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>

#include <QCloseEvent>
#include <QFontMetrics>

namespace {

// What a title bar takes beside the title: the window's icon and its
// three buttons, as window managers draw them at their usual sizes.
constexpr int kTitleBarControls = 110;

} // namespace

CAddContactWidget::CAddContactWidget(QWidget* a_parent, Ptr<IZylCore> const& a_core)
    : QWidget(a_parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_ZylCore(a_core)
{
    ZYL_ASSERT(m_ZylCore);
    Ptr<IAccountManager> const accounts = m_ZylCore->accountManager();
    m_zylAccount = accounts ? accounts->activeZylAccount() : Ptr<IZylAccount>();
    // The account is checked before setupUi, so no half-built form exists when this throws. The
    // exception is thrown as a pointer and has to be caught as one.
    if (!m_zylAccount)
        throw new CCheckException(QStringLiteral("Search contact failed. Invalid active zylAccount"));
    setupUi(this);
    // Wide enough for the window manager to show the title whole beside its
    // buttons, then as high as the wrapped texts need at that width.
    QFont bold = font();
    bold.setBold(true);
    // A bold title of 200 pixels asks for 310, so a form 250 wide grows to 310.
    int const wide = qMax(width(), QFontMetrics(bold).horizontalAdvance(windowTitle()) + kTitleBarControls);
    // heightForWidth answers -1 when the layout has no such dependence, and qMax then keeps the
    // form's height.
    resize(wide, qMax(height(), heightForWidth(wide)));
    groupsComboBox->fill(m_ZylCore);
    m_ZylCore->application()->guiCore()->setupPalette(this);

    ZYL_ASSERT(connect(lineEdit, &QLineEdit::textChanged, this, &CAddContactWidget::uinChanged));
    ZYL_ASSERT(connect(lineEdit, &QLineEdit::returnPressed, this, &CAddContactWidget::addContactClicked));
    ZYL_ASSERT(connect(pushButtonAdd, &QPushButton::clicked, this, &CAddContactWidget::addContactClicked));
    ZYL_ASSERT(connect(pushButtonSearch, &QPushButton::clicked, this, &CAddContactWidget::searchClicked));
}

CAddContactWidget::~CAddContactWidget()
{
    m_ZylCore = nullptr;
    m_zylAccount = nullptr;
}

void CAddContactWidget::uinChanged(QString const& uin)
{
    pushButtonAdd->setEnabled(!uin.isEmpty());
}

void CAddContactWidget::addContactClicked()
{
    // The return key comes here too, even while the Add button is disabled for an empty line.
    if (lineEdit->text().isEmpty())
        return;
    setEnabled(false);
    sayResult(labelResult, QString());
    // Searched as typed: the protocol decides what blanks mean.
    emit startSearch(lineEdit->text());
}

void CAddContactWidget::searchClicked()
{
    emit showParamSearch(Ptr<ISearchResults>());
}

void CAddContactWidget::searchError()
{
    setEnabled(true);
}

void CAddContactWidget::showMessage(QString const& text)
{
    sayResult(labelResult, text);
}

void CAddContactWidget::closeEvent(QCloseEvent* a_event)
{
    emit closed();
    QWidget::closeEvent(a_event);
}

void CAddContactWidget::searchEnd(Ptr<ISearchResults> a_searchResult)
{
    setEnabled(true);
    // Focus returns only after the window is enabled, as a disabled line cannot take it.
    lineEdit->setFocus(Qt::OtherFocusReason);
    if (!a_searchResult)
        return;
    int const count = a_searchResult->count();
    if (count == 0) {
        showMessage(tr("Контакт не найден"));
        return;
    }
    if (count != 1) {
        emit showParamSearch(a_searchResult);
        return;
    }
    Ptr<IIterator<IContact>> const contacts = a_searchResult->contacts();
    ZYL_ASSERT(contacts);
    Ptr<IContact> const contact = contacts->isValid() ? contacts->value() : Ptr<IContact>();
    if (contact && contact->isInContactList()) {
        m_ZylCore->application()->guiCore()->openContactList(contact->zylContact());
        showMessage(tr("Контакт уже находится в контакт листе"));
        return;
    }
    emit addSearched(contact, groupsComboBox->currentText());
}
