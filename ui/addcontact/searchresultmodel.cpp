/*
 * Presents a list of contacts owned by someone else as a read-only table. A view asks for rowCount
 * and then data, which checks the row and passes the request by role to text or decoration. The
 * model does not notice changes to the list, so the owner has to call Refresh after each one, and
 * the list must stay alive as long as the model uses it.
 */
#include "searchresultmodel.h"

#include <zyl/controls/gendertext.h>

#include <weftline/reference/asserter.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/kernel/izylcore.h>

#include <QIcon>

namespace {

constexpr int kSearchResultColumns = 6;

// The values index kSearchResultHeaders, so a new column needs a header in the same place and a
// larger kSearchResultColumns.
enum ESearchResultColumn
{
    IconColumn = 0,
    UinColumn,
    EmailColumn,
    CaptionColumn,
    NamesColumn,
    SexColumn,
};

// Only marked for translation here, with the class name as context; headerData looks the words up
// with tr.
char const* const kSearchResultHeaders[kSearchResultColumns] = { "", QT_TRANSLATE_NOOP("CSearchResultModel", "Account"),
    QT_TRANSLATE_NOOP("CSearchResultModel", "E-mail"), QT_TRANSLATE_NOOP("CSearchResultModel", "Nick"),
    QT_TRANSLATE_NOOP("CSearchResultModel", "Second Name"), QT_TRANSLATE_NOOP("CSearchResultModel", "Sex") };

} // namespace

CSearchResultModel::CSearchResultModel(QObject* a_parent, Ptr<IZylCore> const& a_core)
    : QAbstractTableModel(a_parent)
    , m_ZylCore(a_core)
{
}

CSearchResultModel::~CSearchResultModel()
{
    m_ZylCore = nullptr;
}

void CSearchResultModel::setContactList(QList<Ptr<IContact>> const* a_contacts)
{
    m_contactList = a_contacts;
}

QModelIndex CSearchResultModel::index(int a_row, int a_column, QModelIndex const& a_parent) const
{
    if (a_parent.internalPointer())
        return QModelIndex();
    return createIndex(a_row, a_column);
}

QModelIndex CSearchResultModel::parent(QModelIndex const&) const
{
    return QModelIndex();
}

int CSearchResultModel::rowCount(QModelIndex const& a_parent) const
{
    if (!m_contactList || a_parent.internalPointer())
        return 0;
    return m_contactList->size();
}

int CSearchResultModel::columnCount(QModelIndex const&) const
{
    return kSearchResultColumns;
}

QVariant CSearchResultModel::data(QModelIndex const& a_index, int a_role) const
{
    // The list may have shrunk since the view took its index, and index() checks no range: row 7
    // of three gets an empty value.
    if (!m_contactList || !a_index.isValid() || a_index.row() >= m_contactList->size())
        return QVariant();
    Ptr<IContact> const& contact = m_contactList->at(a_index.row());
    if (!contact)
        return QVariant();
    switch (a_role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(*contact, a_index.column());
    case Qt::DecorationRole:
        return decoration(contact, a_index.column());
    default:
        return QVariant();
    }
}

QVariant CSearchResultModel::text(IContact const& a_contact, int a_column) const
{
    switch (a_column) {
    case UinColumn:
        return a_contact.uin();
    case EmailColumn:
        return a_contact.email();
    case CaptionColumn:
        return a_contact.caption();
    case NamesColumn:
        return a_contact.firstName() + QLatin1Char(' ') + a_contact.secondName();
    case SexColumn:
        return zylGenderText(a_contact.sex());
    default:
        return tr("Unknown...");
    }
}

QVariant CSearchResultModel::decoration(Ptr<IContact> const& a_contact, int a_column) const
{
    ZYL_ASSERT(m_ZylCore);
    if (a_column != IconColumn)
        return QVariant();
    // The contact's own protocol icon comes first, then the repository's picture, then an empty
    // icon.
    if (QIcon const* const icon = a_contact->protocolIcon())
        return *icon;
    Ptr<IImageRepository> const images = m_ZylCore->imageRepository();
    return images ? QIcon(images->pix(QStringLiteral("zylOnline"), QSize(-1, -1))) : QIcon();
}

QVariant CSearchResultModel::headerData(int a_section, Qt::Orientation a_orientation, int a_role) const
{
    if (a_role != Qt::DisplayRole)
        return QVariant();
    // Section 0 and the vertical header get an empty title; sections 1 to 5 read the table.
    if (a_orientation != Qt::Horizontal || a_section <= IconColumn || a_section >= kSearchResultColumns)
        return QString();
    return tr(kSearchResultHeaders[a_section]);
}

void CSearchResultModel::Refresh()
{
    // Makes attached views lay themselves out again and ask for the row count anew.
    emit layoutChanged();
}
