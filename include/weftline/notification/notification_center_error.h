/*
 * Declares two nested logic errors: catching NotificationCenterError by reference also catches the
 * one for unregistered handlers.
 */
#pragma once

#include <weftline/sequence/logic_error.h>

class NotificationCenterError : public BaseLogicError
{
public:
    explicit NotificationCenterError(QString const& a_text = QString());
};

class NotificationHandlerNotRegister : public NotificationCenterError
{
public:
    NotificationHandlerNotRegister();
};
