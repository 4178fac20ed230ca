/*
 * Turns the typed text and the chosen kind of search into a one-entry parameter set, and shows the
 * contacts that come back in a table. m_contacts is the shared state: the model reads it through a
 * pointer, so whoever changes the list must call Refresh on the model afterwards. The enabled
 * state of the two buttons also guards the slots behind them, so the return key and a double click
 * obey the same conditions as a click on the button. A search empties the list and disables the
 * table until onSearchEnd or searchError is called.
 */
#include "paramsearchcontactwidget.h"

#include "resultline.h"

#include "emailpattern.h"
#include "searchpalette.h"
#include "searchresultmodel.h"
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/gendertext.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>

#include <QCloseEvent>
#include <QHeaderView>
#include <QRegularExpression>

namespace {

constexpr int kSearchEnableLength = 2;
constexpr int kIconColumnWidth = 20;
// Has to equal the model's SexColumn, which is private to its own source file.
constexpr int kSexColumn = 5;
// The room a cell's text leaves to its frame on either side.
constexpr int kCellMargin = 8;

QString const kSearchByEmail = QStringLiteral("email");
QString const kSearchByFamily = QStringLiteral("family");
QString const kSearchByNickname = QStringLiteral("nickname");

} // namespace

CParamSearchContactWidget::CParamSearchContactWidget(QWidget* a_parent, Ptr<IZylCore> const& a_core)
    : QWidget(nullptr, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    // Created without a parent, the widget has become a window and its flags include Qt::Window.
    // Passing those flags on keeps it a window of its own; setParent without them would turn it
    // into a child drawn inside a_parent.
    setParent(a_parent, windowFlags());
    setupUi(this);
    QPalette const palette = searchWindowPalette();
    for (QWidget* const widget : { static_cast<QWidget*>(groupBox), static_cast<QWidget*>(contactsTableView),
             static_cast<QWidget*>(pushButtonSearch) })
        widget->setPalette(palette);
    m_ZylCore = a_core;
    ZYL_ASSERT(m_ZylCore);
    groupsComboBox->fill(m_ZylCore);
    Ptr<IGuiCore> const gui = m_ZylCore->application()->guiCore();
    gui->setupPalette(this);
    gui->setupPalette(contactsTableView);
    gui->setupScrollBar(contactsTableView);
    m_model = new CSearchResultModel(this, m_ZylCore);
    // The model keeps this address, so m_contacts may be refilled but must outlive the model.
    m_model->setContactList(&m_contacts);

    ZYL_ASSERT(connect(lineEditSearch, &QLineEdit::textChanged, this, &CParamSearchContactWidget::textChanged));
    for (QRadioButton* const kind : { radioButtonEmail, radioButtonFamily, radioButtonNick })
        ZYL_ASSERT(connect(kind, &QRadioButton::clicked, this, &CParamSearchContactWidget::onGroupBoxClick));
    ZYL_ASSERT(
        connect(contactsTableView, &QTableView::clicked, this, &CParamSearchContactWidget::onContactsTableclicked));
    ZYL_ASSERT(connect(contactsTableView, &QTableView::doubleClicked, this,
        &CParamSearchContactWidget::onContactsTableViewDoubleClicked));
    // The cast picks the slot without parameters, because a signal of the same name takes the
    // hash.
    ZYL_ASSERT(connect(pushButtonSearch, &QPushButton::clicked, this,
        static_cast<void (CParamSearchContactWidget::*)()>(&CParamSearchContactWidget::startSearch)));
    ZYL_ASSERT(connect(pushButtonAdd, &QPushButton::clicked, this, &CParamSearchContactWidget::addContact));
    ZYL_ASSERT(connect(lineEditSearch, &QLineEdit::returnPressed, this, &CParamSearchContactWidget::onReturnPressed));
    setUpTable();
}

CParamSearchContactWidget::~CParamSearchContactWidget()
{
    // Deleted by hand although it is a child: QObject would delete it only after m_contacts, which
    // it points to, is gone.
    delete m_model;
    m_ZylCore = nullptr;
    m_contacts.clear();
}

void CParamSearchContactWidget::setUpTable()
{
    // Model and headers come before the widths, because a header ignores a width for a column it
    // does not have yet.
    contactsTableView->setModel(m_model);
    contactsTableView->setGridStyle(Qt::NoPen);
    contactsTableView->setAlternatingRowColors(true);
    auto* const columns = new QHeaderView(Qt::Horizontal, contactsTableView);
    columns->setStretchLastSection(true);
    // Qt's own minimum would widen the icon column.
    columns->setMinimumSectionSize(kIconColumnWidth);
    contactsTableView->setHorizontalHeader(columns);
    columns->show();
    auto* const rows = new QHeaderView(Qt::Vertical, contactsTableView);
    contactsTableView->setVerticalHeader(rows);
    rows->hide();
    contactsTableView->setColumnWidth(0, kIconColumnWidth);
    // The widest of the column's words, "Не указан", shows whole.
    int sexWidth = 0;
    for (int const sex : { 0, 1, 2 })
        sexWidth = qMax(sexWidth, contactsTableView->fontMetrics().horizontalAdvance(zylGenderText(sex)));
    // A widest word of 60 pixels asks for 76.
    contactsTableView->setColumnWidth(kSexColumn, sexWidth + 2 * kCellMargin);
    contactsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
}

bool CParamSearchContactWidget::CheckEmail(QString const& a_text) const
{
    // Compiled once, on the first call. Anchoring makes the expression cover the whole text, so an
    // address followed by a blank fails.
    static QRegularExpression const address(QRegularExpression::anchoredPattern(searchEmailPattern()));
    return address.match(a_text).hasMatch();
}

void CParamSearchContactWidget::textChanged(QString const& a_text)
{
    if (radioButtonEmail->isChecked())
        pushButtonSearch->setEnabled(CheckEmail(a_text));
    else
        pushButtonSearch->setEnabled(a_text.size() >= kSearchEnableLength);
}

void CParamSearchContactWidget::onGroupBoxClick(bool a_value)
{
    // The same text is judged again under the new kind: "ab" is enough for a nickname but is no
    // e-mail address.
    if (a_value)
        textChanged(lineEditSearch->text());
}

void CParamSearchContactWidget::onReturnPressed()
{
    startSearch();
}

void CParamSearchContactWidget::onContactsTableclicked(QModelIndex const&)
{
    pushButtonAdd->setEnabled(true);
}

void CParamSearchContactWidget::onContactsTableViewDoubleClicked(QModelIndex const&)
{
    addContact();
}

void CParamSearchContactWidget::searchError()
{
    contactsTableView->setEnabled(true);
    pushButtonAdd->setEnabled(true);
}

void CParamSearchContactWidget::chooseGroup(QString const& a_group)
{
    groupsComboBox->chooseGroup(a_group);
}

void CParamSearchContactWidget::closeEvent(QCloseEvent* a_event)
{
    emit closed();
    a_event->accept();
}

void CParamSearchContactWidget::startSearch()
{
    if (!pushButtonSearch->isEnabled())
        return;
    ZYL_ASSERT(m_ZylCore);
    QString const text = lineEditSearch->text();
    // Two characters enable the button, but a search needs three.
    if (text.size() <= kSearchEnableLength)
        return;
    contactsTableView->setEnabled(false);
    m_contacts.clear();
    pushButtonAdd->setEnabled(false);
    m_model->Refresh();
    sayResult(labelResult, QString());

    QString key;
    if (radioButtonEmail->isChecked())
        key = kSearchByEmail;
    else if (radioButtonFamily->isChecked())
        key = kSearchByFamily;
    else if (radioButtonNick->isChecked())
        key = kSearchByNickname;
    else
        ZYL_ASSERT_FAIL("one kind of search is chosen");
    QHash<QString, QVariant> params;
    params.insert(key, text);
    emit startSearch(params);
}

void CParamSearchContactWidget::onSearchEnd(Ptr<ISearchResults> a_result)
{
    // The Add button is left disabled here; a click on a row enables it.
    contactsTableView->setEnabled(true);
    m_contacts.clear();
    if (a_result) {
        for (Ptr<IIterator<IContact>> const found = a_result->contacts(); found && found->isValid(); found->next())
            m_contacts.append(found->value());
    }
    m_model->Refresh();
    sayResult(labelResult, m_contacts.isEmpty() ? tr("Ничего не найдено") : tr("Поиск завершён"));
}

void CParamSearchContactWidget::addContact()
{
    if (!pushButtonAdd->isEnabled())
        return;
    // Without a current row this is -1, so listed is false and contact null; m_contacts.at would
    // not accept such a row.
    int const row = contactsTableView->currentIndex().row();
    bool const listed = row >= 0 && row < m_contacts.size();
    Ptr<IContact> const contact = listed ? m_contacts.at(row) : Ptr<IContact>();
    if (contact && contact->isInContactList()) {
        sayResult(labelResult, tr("Контакт уже находится в контакт листе"));
        return;
    }
    if (contact) {
        emit addSearched(contact, groupsComboBox->currentText());
        return;
    }
    // A row without a contact cannot be added, so it is dropped from the list.
    if (listed)
        m_contacts.removeAt(row);
    m_model->Refresh();
}
