/*
 * Builds an XML contact list of a requested size by joining strings, and stores it among a
 * service's settings. The text depends on the count alone, so equal counts give equal copies.
 */
#include "generatedcopy.h"

#include "servicesession.h"

#include <QString>

namespace NSandbox {

namespace {

int const kGroups = 3;
int const kFirstUin = 200000;

std::string number(int a_value)
{
    return std::to_string(a_value);
}

std::string contactEntry(int a_index)
{
    // Ids and groups count from 1, uins from 200000: index 4 gives id 5, uin 200004 and group 4 %
    // 3 + 1 = 2.
    std::string const id = number(a_index + 1);
    std::string const uin = number(kFirstUin + a_index);
    std::string const group = number(a_index % kGroups + 1);
    return "<zyl_contact id=\"" + id + "\"><caption>Контакт номер " + id + "</caption><groups><group id=\"" + group
        + "\"/></groups><properties><flags>0</flags><status icon=\"online\" text=\"\" header=\"\"/></properties>"
          "<contacts><contact account_id=\"icq:100100\" uin=\""
        + uin + "\" protocol=\"icq\" network=\"icq\" zyl_contact_id=\"" + id + "\"><pCard nick=\"Contact " + id
        + "\"/></contact></contacts></zyl_contact>";
}

} // namespace

std::string generatedContactListCopy(int a_contacts)
{
    std::string copy = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zyl_account cl_format=\"2\"><groups>";
    for (int group = 1; group <= kGroups; ++group)
        copy += "<group id=\"" + number(group) + "\"><caption>Группа " + number(group) + "</caption></group>";
    copy += "</groups><zyl_contacts>";
    // Avoids repeated regrowth of a large string. Entry 0 is the shortest: the id occurs four
    // times in an entry, so id 100000 adds 4 * 5 = 20 bytes, which the extra tenth covers.
    copy.reserve(copy.size() + std::size_t(a_contacts) * contactEntry(0).size() * 11 / 10 + 64);
    for (int index = 0; index < a_contacts; ++index)
        copy += contactEntry(index);
    copy += "</zyl_contacts></zyl_account>";
    return copy;
}

void holdGeneratedCopy(ServiceOptions& a_options, std::string const& a_setting, int a_contacts)
{
    a_options.settings.insert(QString::fromStdString(a_setting), { generatedContactListCopy(a_contacts), 1 });
}

} // namespace NSandbox
