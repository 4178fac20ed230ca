#pragma once

#include <QString>

// The published element names of a person's vCard and a talker's entry in
// the stored contact list. Each is made on first use.
namespace NKernel::NXmlTags {

QString const& vCardTag();
QString const& vCardNS();
QString const& talkerTag();

namespace vCard {
QString const& caption();
// Groups the three name parts.
QString const& nameTag();
QString const& nickName();
QString const& imgIdTag();

namespace name {
QString const& first();
QString const& second();
QString const& middle();
} // namespace name
} // namespace vCard

namespace talker {
QString const& uinTag();
QString const& avatarKeyTag();
} // namespace talker

} // namespace NKernel::NXmlTags
