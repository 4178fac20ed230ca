#include "core/kernel/fakes/account_world.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/notification/notification_event.h>
#include <zyl/application/izylapplication.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

struct SignOn
{
    char const* name;
    std::function<void(Ptr<NKernel::CAccount> const&)> start;
};

// The start-up screen's login tells its attempt's error; the kept status
// tells its own.
std::vector<SignOn> const kSignOns {
    { "the login's attempt",
        [](Ptr<NKernel::CAccount> const& a_account) {
            a_account->tryStatus(ContactStatus(ContactStatus::Online))
                ->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
        } },
    { "the kept status",
        [](Ptr<NKernel::CAccount> const& a_account) { a_account->setStatus(ContactStatus(ContactStatus::Online)); } },
};

} // namespace

// A sign-on that the quit ends fails with the protocol's bare code 16: once
// the quit has begun that is no error to tell, while the same failure before
// it is, and a notice such as a failed save still shows during the quit.
TEST(QuitCancellation, ASignOnTheQuitEndsIsNotToldButANoticeStillIs)
{
    for (SignOn const& signOn : kSignOns) {
        for (bool const quitting : { false, true }) {
            SCOPED_TRACE(std::string(signOn.name) + (quitting ? " at the quit" : " before it"));
            AccountWorld world;
            Ptr<NKernel::CAccount> const account = world.makeAccount(QStringLiteral("12"));
            IFakeConnectionControl& connection = world.lastConnection();
            signOn.start(account);
            settleEvents();
            ASSERT_EQ(account->state(), csConnecting);
            if (quitting)
                quitting::mark(*world.kernel.application);
            ASSERT_TRUE(connection.failSignOn(ProtocolErrors::UnknownError));
            QStringList const told = world.takePopups();
            EXPECT_EQ(told.size(), quitting ? 0 : 1) << told.join(QLatin1String(" | ")).toStdString();
            notification::post(QStringLiteral("Не удалось сохранить профиль"), QStringLiteral("Сохранение профиля"));
            EXPECT_EQ(world.takePopups(), QStringList { QStringLiteral("Не удалось сохранить профиль") });
        }
    }
}
