#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/icontact.h>

#include <QAbstractTableModel>
#include <QList>

class IZylCore;

// The search window's six columns over its list of found contacts: protocol
// icon, uin, e-mail, caption, names and sex.
class CSearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    CSearchResultModel(QObject* a_parent, Ptr<IZylCore> const& a_core);
    ~CSearchResultModel() override;

    // The list stays the window's; the model only reads it.
    void setContactList(QList<Ptr<IContact>> const* a_contacts);

    QModelIndex index(int a_row, int a_column, QModelIndex const& a_parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& a_index) const override;
    int rowCount(QModelIndex const& a_parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& a_parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& a_index, int a_role = Qt::DisplayRole) const override;
    QVariant headerData(int a_section, Qt::Orientation a_orientation, int a_role = Qt::DisplayRole) const override;

    // The list changed under the model.
    void Refresh();

private:
    QVariant text(IContact const& a_contact, int a_column) const;
    QVariant decoration(Ptr<IContact> const& a_contact, int a_column) const;

    QList<Ptr<IContact>> const* m_contactList = nullptr;
    Ptr<IZylCore> m_ZylCore;
};
