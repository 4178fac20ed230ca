#pragma once

#include <QString>

// What can be shown to the user.
class INotification
{
public:
    virtual ~INotification() = default;
    virtual QString message() const = 0;
    virtual QString caption() const = 0;
    // An icon name; empty when there is none.
    virtual QString icon() const = 0;
};

// Marks a notification as an error.
class IError : public INotification
{
};
