#pragma once

#include "account_world.h"

#include <gtest/gtest.h>

// One "fake://" account "12" of the Zyl account, with its fake connection.
class OneAccountTest : public testing::Test
{
protected:
    OneAccountTest()
        : m_account(m_world.makeAccount(QStringLiteral("12")))
        , m_connection(m_world.lastConnection())
    {
    }

    AccountWorld m_world;
    Ptr<NKernel::CAccount> m_account;
    IFakeConnectionControl& m_connection;
};
