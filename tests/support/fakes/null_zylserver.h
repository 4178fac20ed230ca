/*
 * Fills in the service operations for a fake that has no connection. Status queries answer false
 * or 0, createConnection() does nothing and newConnection() gives a null Ptr. The calls that
 * return a deferred result go through nullServerFailure(), so the caller meets the error in the
 * result it waits for and not as a throw from the call itself. A derived fake overrides the
 * operations its test needs to succeed.
 */
#pragma once

#include <weftline/sequence/exception.h>
#include <zyl/izylserverconnection.h>
#include <zyl/plugins/izylserverplugin.h>

#include <stdexcept>

// The service operations of a fake service client that only scripts the
// settings: nothing is connected, and every other call fails.
class CNullZylServerOperations : public virtual IZylServerPlugin
{
public:
    void createConnection(Ptr<IZylAccount> const&) override { }
    // Stays false even after createConnection() or connect(), since no state is kept.
    bool isConnected(Ptr<IZylAccount> const&) override { return false; }
    bool isAuthorize(Ptr<IZylAccount> const&) override { return false; }
    bool isReadyHistorySync(Ptr<IZylAccount> const&) const override { return false; }
    // Zero goes with isReadyHistorySync() answering false; a fake that turns history sync on has
    // to look at both.
    int getHistorySyncLimit(Ptr<IZylAccount> const&) const override { return 0; }
    // A null Ptr and not a failure, so code that uses the connection without checking it needs a
    // fake that overrides this.
    Ptr<IZylServerConnection> newConnection(Ptr<IZylAccount> const&) override { return {}; }
    Ptr<IZylServerConnection> newConnection() override { return {}; }
    sequence::deferred_result<void> connect(Ptr<IZylAccount> const&) override { return nullServerFailure<void>(); }
    // Fails just like connect(), so clean-up code that disconnects takes its error path even
    // though nothing was connected.
    sequence::deferred_result<void> disconnect(Ptr<IZylAccount> const&) override { return nullServerFailure<void>(); }
    sequence::deferred_result<void> login(Ptr<IZylAccount> const&, QSet<Ptr<IAccount>> const&) override
    {
        return nullServerFailure<void>();
    }
    sequence::deferred_result<QSet<AccountBuddy>> getIdentity(Ptr<IZylAccount> const&) override
    {
        return nullServerFailure<QSet<AccountBuddy>>();
    }
    sequence::deferred_result<int> setSettingText(
        Ptr<IZylAccount> const&, QString const&, int, json::CTextSource const&) override
    {
        return nullServerFailure<int>();
    }
    sequence::deferred_result<void> delAccount(Ptr<IZylAccount> const&, AccountBuddy const&) override
    {
        return nullServerFailure<void>();
    }
    sequence::deferred_result<void> addAccount(Ptr<IZylAccount> const&, QPair<Ptr<IAccount>, QString> const&) override
    {
        return nullServerFailure<void>();
    }
    sequence::deferred_result<zyl::Conversation> getConversation(Ptr<IZylAccount> const&, quint64) override
    {
        return nullServerFailure<zyl::Conversation>();
    }
    sequence::deferred_result<zyl::Message> getMessage(Ptr<IZylAccount> const&, quint64) override
    {
        return nullServerFailure<zyl::Message>();
    }
    // A failure and not an empty list: code that reads an empty list as "no conversations" takes
    // its error path here instead. The same holds for fetchMessages() and search().
    sequence::deferred_result<QList<zyl::Conversation>> queryConversation(
        Ptr<IZylAccount> const&, QSet<Buddy> const&, QPair<QDateTime, QDateTime> const&, int) override
    {
        return nullServerFailure<QList<zyl::Conversation>>();
    }
    sequence::deferred_result<QList<zyl::Message>> fetchMessages(Ptr<IZylAccount> const&, quint64, bool) override
    {
        return nullServerFailure<QList<zyl::Message>>();
    }
    sequence::deferred_result<QList<QPair<quint64, QList<quint64>>>> search(
        Ptr<IZylAccount> const&, QSet<Buddy> const&, QString const&) override
    {
        return nullServerFailure<QList<QPair<quint64, QList<quint64>>>>();
    }
    sequence::deferred_result<quint64> postConversation(Ptr<IZylAccount> const&, zyl::Conversation const&) override
    {
        return nullServerFailure<quint64>();
    }
    sequence::deferred_result<void> updateConversation(Ptr<IZylAccount> const&, zyl::Conversation const&) override
    {
        return nullServerFailure<void>();
    }
    sequence::deferred_result<QList<quint64>> postMessages(Ptr<IZylAccount> const&, QList<zyl::Message> const&) override
    {
        return nullServerFailure<QList<quint64>>();
    }

private:
    // There is no argument to deduce T from, so each caller spells it out, and it has to match the
    // value type of the deferred_result that caller returns, void included.
    template <class T> static sequence::deferred_result<T> nullServerFailure()
    {
        // Each call makes a new error on the heap, because the pointer travels on inside the
        // result; the address of a local would dangle as soon as this function returned.
        return sequence::makeException<T>(sequence::exception(new std::logic_error("no service connection")));
    }
};
