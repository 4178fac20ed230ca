#pragma once

#include <QString>

// The desktop's credential store as the login plug-in sees it: one entry
// that holds the start-up login together with its password.
class ILoginSecretStore
{
public:
    enum class Answer
    {
        Done,
        NotFound,
        // No store answered, or it refused: nothing is kept.
        Unreachable,
    };
    struct Entry
    {
        QString login;
        QString password;
    };

    virtual ~ILoginSecretStore() = default;
    virtual Answer read(Entry& a_entry) = 0;
    virtual Answer write(Entry const& a_entry) = 0;
    virtual Answer remove() = 0;
};
