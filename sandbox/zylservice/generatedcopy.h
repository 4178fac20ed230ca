#pragma once

#include <string>

namespace NSandbox {

struct ServiceOptions;

// The largest list of the generated worlds.
constexpr int kLargestGeneratedCopy = 100000;

// The copy of a contact list that the service keeps for a profile of the
// generated worlds: a_contacts Zyl contacts of one ICQ contact each, in
// three groups, with Cyrillic captions, about 360 bytes a contact as a
// client stores them (36 MB at 100,000).
std::string generatedContactListCopy(int a_contacts);

// The service holds that copy under the setting's name at version 1, as
// after an earlier session's upload.
void holdGeneratedCopy(ServiceOptions& a_options, std::string const& a_setting, int a_contacts);

} // namespace NSandbox
