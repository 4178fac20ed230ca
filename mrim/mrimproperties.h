#pragma once

#include <QString>

// The MRIM plug-in's own keys of the property records, beside the shared
// ones. "Username" to "status_desc" are the field names of the server's
// search and information records, spelled as the server sends them.
namespace PROPERTIES {

static QString const mailRuInternalFlags = QStringLiteral("maIntFlags");
static QString const mailRuId = QStringLiteral("mailRuId");
static QString const mailRuGroupId = QStringLiteral("maGroupId");
static QString const mailRuStatus = QStringLiteral("maStatus");
static QString const mailRuClient = QStringLiteral("maClient");
static QString const mailRuUser = QStringLiteral("Username");
static QString const mailRuDomain = QStringLiteral("Domain");
static QString const mailRuNickName = QStringLiteral("Nickname");
static QString const mailRuFirstName = QStringLiteral("FirstName");
static QString const mailRuLastName = QStringLiteral("LastName");
static QString const mailRuSex = QStringLiteral("Sex");
static QString const mailRuBirthday = QStringLiteral("Birthday");
static QString const mailRuCitiId = QStringLiteral("City_id");
static QString const mailRuLocation = QStringLiteral("Location");
static QString const mailRuZodiac = QStringLiteral("Zodiac");
static QString const mailRuBMonth = QStringLiteral("BMonth");
static QString const mailRuBDay = QStringLiteral("BDay");
static QString const mailRuCountryId = QStringLiteral("Country_id");
static QString const mailRuPhone = QStringLiteral("Phone");
static QString const mailRuMrimStatus = QStringLiteral("mrim_status");
static QString const mailRuStatusUri = QStringLiteral("status_uri");
static QString const mailRuStatusTitle = QStringLiteral("status_title");
static QString const mailRuStatusDescr = QStringLiteral("status_desc");

} // namespace PROPERTIES
