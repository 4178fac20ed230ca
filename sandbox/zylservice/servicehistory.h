#pragma once

#include "serviceanswer.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <map>

namespace NSandbox {

// The stand-in's history: conversations and messages kept in memory under
// ids from 2^40 up, so that every id needs more than 32 bits. Contents are
// kept as received (dates as their text).
class CServiceHistory
{
public:
    static constexpr unsigned long long kFirstId = 1ULL << 40;

    // The first id of a run of the stand-in started at the time: each run
    // of the demo starts afresh while the program keeps its history, and a
    // real service never hands out an id twice. Room for 2^20 ids a second
    // between two runs; below 2^53, so that a JSON number holds it exactly.
    static unsigned long long firstIdOfRunAt(qint64 a_secsSinceEpoch);
    void startIdsAt(unsigned long long a_first);
    unsigned long long nextId() const { return m_nextId; }

    // Answers a "zyl.history." method; a fault for anything it cannot use.
    ServiceAnswer answer(QString const& a_method, nlohmann::json const& a_params);

    struct StoredMessage
    {
        unsigned long long conversation = 0;
        nlohmann::json content;
    };

    // By id; the test may look and fill.
    std::map<unsigned long long, nlohmann::json> conversations;
    std::map<unsigned long long, StoredMessage> messages;
    // The last search's "subject".
    std::string lastSubject;

private:
    ServiceAnswer newConversation(nlohmann::json const& a_params);
    ServiceAnswer updateConversation(nlohmann::json const& a_params);
    ServiceAnswer getConversation(nlohmann::json const& a_params) const;
    ServiceAnswer post(nlohmann::json const& a_params);
    ServiceAnswer getMessage(nlohmann::json const& a_params) const;
    ServiceAnswer fetch(nlohmann::json const& a_params) const;
    ServiceAnswer browse(nlohmann::json const& a_params) const;
    ServiceAnswer search(nlohmann::json const& a_params);

    unsigned long long m_nextId = kFirstId;
};

} // namespace NSandbox
