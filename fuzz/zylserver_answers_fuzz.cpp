// The readers of the service's answers: any JSON value goes through every
// command's answer reader, the record readers of the history and each
// value reader, which read it or raise their parser error; a text is also
// read as the service's date form.
#include "support/input.h"

#include "commands/authorizecmd.h"
#include "commands/autoupdate.h"
#include "commands/historycmd.h"
#include "commands/historyforms.h"
#include "commands/identitycmd.h"
#include "commands/infocmd.h"
#include "commands/settingscmd.h"
#include "dateform.h"
#include "variantparser.h"

#include <weftline/json/reader.h>
#include <weftline/sequence/exception.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace NZylServer;

using Reader = std::function<void(QVariant const&)>;

// Each entry drops the parsed result, since only the reading itself is under test. The extra
// arguments are fixed ids and counts or empty defaults, so the JSON value is the one thing that
// differs between inputs. A new answer reader is covered once it has an entry here.
Reader const kReaders[] = {
    [](QVariant const& a) { NAuthorize::NChatback::parse(a); },
    [](QVariant const& a) { NAuthorize::NAuthorize::parse(a); },
    [](QVariant const& a) { NAutoupdate::parse(a); },
    [](QVariant const& a) { NIdentity::NContacts::parse(a); },
    [](QVariant const& a) { NIdentity::NMerge::parse(a); },
    [](QVariant const& a) { NIdentity::NDelete::parse(a); },
    [](QVariant const& a) { NInfo::NCliendId::parse(a); },
    [](QVariant const& a) { NInfo::NBots::parse(a); },
    [](QVariant const& a) { NSettings::NGet::parse(a); },
    [](QVariant const& a) { NSettings::NPost::parse(a); },
    [](QVariant const& a) { NHistory::NMessage::NPost::parse(a, 7, 2); },
    [](QVariant const& a) { NHistory::NMessage::NGet::parse(a, 7); },
    [](QVariant const& a) { NHistory::NMessage::NSearch::parse(a); },
    [](QVariant const& a) { NHistory::NConversation::NNew::parse(a); },
    [](QVariant const& a) { NHistory::NConversation::NUpdate::parse(a); },
    [](QVariant const& a) { NHistory::NConversation::NGet::parse(a, 7); },
    [](QVariant const& a) { NHistory::NConversation::NDelete::parse(a); },
    [](QVariant const& a) { NHistory::NConversation::NBrowse::parser(a); },
    [](QVariant const& a) { NHistory::NConversation::NFetch::parse(a, 7); },
    [](QVariant const& a) { NHistoryForms::readConversation(a, zyl::Conversation()); },
    [](QVariant const& a) { NHistoryForms::readMessage(a, zyl::Message()); },
    [](QVariant const& a) { NHistoryForms::readConversations(a, zyl::Conversation()); },
    [](QVariant const& a) { NHistoryForms::readMessages(a, zyl::Message()); },
    [](QVariant const& a) { NParser::convert<int>(a, 0); },
    [](QVariant const& a) { NParser::convert<qulonglong>(a, 0); },
    [](QVariant const& a) { NParser::convert<QStringList>(a, QStringList()); },
    [](QVariant const& a) { NParser::convert<QVariantMap>(a, QVariantMap()); },
    [](QVariant const& a) { NParser::convert<QString>(a, QString()); },
    [](QVariant const& a) { NParser::convert<QDateTime>(a, QDateTime()); },
    [](QVariant const& a) { NParser::convert<Buddy>(a, Buddy()); },
    [](QVariant const& a) { NParser::convert<AccountBuddy>(a, AccountBuddy()); },
    [](QVariant const& a) { NParser::list<Buddy>(a, Buddy()); },
};

} // namespace

// One input serves two tests: its text is read as a date first, then as JSON. Only text that
// parses as JSON reaches the table of readers.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    // Keeps 0 bytes and cuts input beyond kMaxInputSize.
    QString const text = fuzz::utf8(a_data, a_size);
    // Runs before the JSON step because that step returns early on text that is not JSON, which
    // most date forms are not.
    readDate(text);
    QVariant value;
    try {
        value = json::CReader().read(text);
    } catch (std::logic_error* error) {
        // The JSON reader throws a pointer to a heap object, so the handler must delete it;
        // otherwise inputs that are not JSON would add up as leaks over a run.
        delete error;
        return 0;
    }
    for (Reader const& read : kReaders) {
        // The try stands inside the loop so that a refusal by one reader still lets the next ones
        // see the same value. An exception of another type is not caught and ends the run as a
        // finding.
        try {
            read(value);
        } catch (sequence::exception const&) {
            // The answer is refused with the reader's error.
        }
    }
    return 0;
}
