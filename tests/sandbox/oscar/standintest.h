#pragma once

#include "sandbox/oscar/standinclient.h"

#include "bosserver.h"
#include "loginserver.h"

#include <gtest/gtest.h>

#include <memory>

// The stand-in's login and BOS servers on loopback over one world: 100001
// (password "secret1") has a group and 100002 in it, 100002 (password
// "12345678") has an empty list, 100003 is blocked.
class StandInTest : public testing::Test
{
protected:
    StandInTest();
    // The servers over a world of the test's own.
    explicit StandInTest(sandbox::oscar::World a_world);

    // A client signed on at the BOS server as a_uin.
    std::unique_ptr<CStandInClient> signedOn(QString const& a_uin, QString const& a_password);

    sandbox::oscar::World m_world;
    sandbox::oscar::LoginServer m_login;
    sandbox::oscar::BosServer m_bos;
};
