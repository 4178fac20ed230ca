/*
 * Records each settings call first and then runs whatever function onGet or onSet holds at that
 * moment; the static factories below only build such functions and do nothing until one is called.
 */
#include "fakezylserver.h"

#include <zyl/plugins/zylservererrors.h>

#include <stdexcept>

CFakeZylServer::CFakeZylServer()
    : CPlugin(Ptr<IPluginManager>())
{
    // SetCall::at is read from this timer, so it must run before the first setSetting().
    clock.start();
}

sequence::deferred_result<QPair<int, QString>> CFakeZylServer::getSetting(Ptr<IZylAccount> const&, QString const&)
{
    ++getCalls;
    return onGet();
}

sequence::deferred_result<int> CFakeZylServer::setSetting(
    Ptr<IZylAccount> const&, QString const&, int a_version, QString const& a_text)
{
    setCalls.append({ a_version, a_text, clock.elapsed() });
    return onSet(a_version, a_text);
}

CFakeZylServer::GetAnswer CFakeZylServer::copy(int a_version, QString const& a_text)
{
    // Captures copies, because the referenced text may be gone when the answer runs.
    return [=] { return sequence::makeResult(qMakePair(a_version, a_text)); };
}

CFakeZylServer::GetAnswer CFakeZylServer::notFound()
{
    return [] {
        return sequence::makeException<QPair<int, QString>>(
            sequence::exception(new NZylServer::SettingNotFoundError()));
    };
}

CFakeZylServer::GetAnswer CFakeZylServer::thrown()
{
    return []() -> sequence::deferred_result<QPair<int, QString>> {
        // Leaves getSetting() as a thrown pointer, so a handler has to catch std::runtime_error*.
        throw new std::runtime_error("no service connection");
    };
}

CFakeZylServer::SetAnswer CFakeZylServer::accepted(int a_newVersion)
{
    return [=](int, QString const&) { return sequence::makeResult(a_newVersion); };
}

CFakeZylServer::SetAnswer CFakeZylServer::wrongVersion()
{
    return [](int, QString const&) {
        return sequence::makeException<int>(sequence::exception(new NZylServer::WrongSettingVersionError()));
    };
}
