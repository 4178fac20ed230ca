/*
 * Offers the account's user groups below a first row that stands for a new group. The current
 * index drives the mode: row 0 makes the box editable for a name, other rows make it a plain list.
 * fill() must come before chooseGroup(), which relies on that first row.
 */
#include <zyl/controls/groupcombobox.h>

#include <weftline/reference/asserter.h>
#include <weftline/reference/iterator.h>
#include <zyl/controls/tiplabel.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/kernel/izylcore.h>

#include <QLineEdit>

#include <utility>

namespace {

constexpr int kNewGroupIndex = 0;

} // namespace

CGroupComboBox::CGroupComboBox(QWidget* a_parent)
    : QComboBox(a_parent)
{
    ZYL_ASSERT(connect(this, SIGNAL(currentIndexChanged(int)), this, SLOT(onCurrentIndexChanged(int))));
}

CGroupComboBox::~CGroupComboBox() = default;

void CGroupComboBox::fill(Ptr<IZylCore> const& a_core)
{
    // The first row added to an empty box becomes current and fires the slot, so the hint stays
    // off until filling ends.
    m_hint = false;
    m_ZylCore = a_core;
    clear();
    addItem(tr("Новая группа"));
    ZYL_ASSERT(m_ZylCore);
    Ptr<IAccountManager> const accounts = m_ZylCore->accountManager();
    ZYL_ASSERT(accounts);
    Ptr<IZylAccount> const account = accounts->activeZylAccount();
    ZYL_ASSERT(account);
    Ptr<IZylContactGroup> const defaultGroup = account->defaultGroup();
    int selected = kNewGroupIndex;
    Ptr<IIterator<IZylContactGroup>> const groups = account->groupsIterator(false);
    for (; groups && groups->isValid(); groups->next()) {
        Ptr<IZylContactGroup> const group = groups->value();
        if (!group || !group->isUserGroup())
            continue;
        // Taken before addItem(), count() is the row this group will get: with two rows present,
        // it is 2.
        if (group == defaultGroup)
            selected = count();
        addItem(group->caption());
    }
    setCurrentIndex(selected);
    m_hint = true;
}

QString CGroupComboBox::currentGroup() const
{
    // In an editable box this is the typed text, so a new group's name comes back too.
    return currentText();
}

void CGroupComboBox::chooseGroup(QString const& a_group)
{
    int const found = findText(a_group);
    // Row 0 is a label, so a match there is treated like -1, no match.
    if (found > kNewGroupIndex) {
        setCurrentIndex(found);
        return;
    }
    // Chosen for the user: no hint to type a name.
    bool const hint = std::exchange(m_hint, false);
    setCurrentIndex(kNewGroupIndex);
    m_hint = hint;
    lineEdit()->setText(a_group);
}

void CGroupComboBox::onCurrentIndexChanged(int index)
{
    bool const newGroup = index == kNewGroupIndex;
    // Must precede the use of lineEdit(), which is null while the box is not editable.
    setEditable(newGroup);
    if (!newGroup || !m_hint)
        return;
    new CTipLabel(tr("Введите имя новой группы и нажмите Добавить"), this, mapToGlobal(QPoint(width(), 0)));
    lineEdit()->setText(tr("Введите имя..."));
}
