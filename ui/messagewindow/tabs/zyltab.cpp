#include <zyl/messagewindow/zyltab.h>

#include <zyl/kernel/izylcore.h>

CZylTab::CZylTab(Ptr<IZylCore> const& a_core, QWidget* a_parent)
    : QWidget(a_parent)
    , m_core(a_core)
{
}

void CZylTab::append(Ptr<IZylContact> const& a_contact)
{
    m_tabs.append(a_contact);
    if (m_current < 0)
        setCurrentTabById(0);
}

void CZylTab::remove(Ptr<IZylContact> const& a_contact)
{
    int const index = getTabNumberByZylContact(a_contact);
    if (index < 0)
        return;
    m_current = -1;
    m_tabs.removeAt(index);
    m_newMessages.remove(a_contact);
    if (!m_tabs.isEmpty())
        setCurrentTabById(m_tabs.size() - 1);
}

Ptr<IZylContact> CZylTab::currentId() const
{
    return m_current >= 0 ? m_tabs.value(m_current) : Ptr<IZylContact>();
}

bool CZylTab::isEmpty() const
{
    return m_tabs.isEmpty();
}

int CZylTab::getTabNumberByZylContact(Ptr<IZylContact> const& a_contact) const
{
    return m_tabs.indexOf(a_contact);
}

void CZylTab::setCurrentTabById(int a_index)
{
    if (a_index == m_current || a_index < 0 || a_index >= m_tabs.size())
        return;
    m_current = a_index;
    m_newMessages.remove(m_tabs.at(a_index));
    emit currentChanged(m_tabs.at(a_index));
}

bool CZylTab::hasNewMessage(Ptr<IZylContact> const& a_contact) const
{
    return m_newMessages.contains(a_contact);
}

void CZylTab::setNewMessage(Ptr<IZylContact> a_contact)
{
    int const index = getTabNumberByZylContact(a_contact);
    if (index >= 0 && index != m_current)
        m_newMessages.insert(a_contact);
}

void CZylTab::setCurrent(Ptr<IZylContact> a_contact)
{
    int const index = getTabNumberByZylContact(a_contact);
    if (index >= 0)
        setCurrentTabById(index);
}
