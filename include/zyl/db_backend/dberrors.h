#pragma once

#include <weftline/sequence/logic_error.h>

#include <QString>

// The failures of the history database. Database errors carry the SQL
// layer's text in param(); user errors are raised as notify<> objects with a
// message of their own.
namespace NHistory {

class dbError : public BaseLogicError
{
public:
    dbError();
};

namespace db {

// A kind of the second level: openError, readError, writeError.
template <char const* What> class dbErrorKind : public dbError
{
public:
    explicit dbErrorKind(QString const& a_param)
        : m_param(a_param)
    {
    }

    char const* what() const noexcept override { return What; }
    virtual QString param() const { return m_param; }

private:
    QString m_param;
};

// A kind of the third level names one operation; it keeps the text in a
// field of its own and leaves its base's empty.
template <class Base, char const* What> class dbErrorLeaf : public Base
{
public:
    explicit dbErrorLeaf(QString const& a_param)
        : Base(QString())
        , m_param(a_param)
    {
    }

    char const* what() const noexcept override { return What; }
    QString param() const override { return m_param; }

private:
    QString m_param;
};

inline constexpr char kOpenErrorWhat[] = "dbError: openError";
inline constexpr char kReadErrorWhat[] = "dbError: readError";
inline constexpr char kWriteErrorWhat[] = "dbError: writeError";
inline constexpr char kDropTablesWhat[] = "openError: dropTablesError";
inline constexpr char kCreateTablesWhat[] = "openError: createTablesError";
inline constexpr char kPrepareTablesWhat[] = "openError: prepareTablesError";
inline constexpr char kGetConversationWhat[] = "readError: getConversationError";
inline constexpr char kGetMessageWhat[] = "readError: getMessageError";
inline constexpr char kBrowseWhat[] = "readError: browseError";
inline constexpr char kFetchConversationWhat[] = "readError: fetchConversationError";
inline constexpr char kGetNonsyncedConversationsWhat[] = "readError: getNonsyncedConversationsError";
inline constexpr char kMarkSendConversationWhat[] = "readError: markSendConversationError";
inline constexpr char kGetNonsyncedMessagesWhat[] = "readError: getNonsyncedMessagesError";
inline constexpr char kMarkSendMessageWhat[] = "readError: markSendMessageError";

using openError = dbErrorKind<kOpenErrorWhat>;
using readError = dbErrorKind<kReadErrorWhat>;
using writeError = dbErrorKind<kWriteErrorWhat>;

using dropTablesError = dbErrorLeaf<openError, kDropTablesWhat>;
using createTablesError = dbErrorLeaf<openError, kCreateTablesWhat>;
using prepareTablesError = dbErrorLeaf<openError, kPrepareTablesWhat>;

using getConversationError = dbErrorLeaf<readError, kGetConversationWhat>;
using getMessageError = dbErrorLeaf<readError, kGetMessageWhat>;
using browseError = dbErrorLeaf<readError, kBrowseWhat>;
using fetchConversationError = dbErrorLeaf<readError, kFetchConversationWhat>;
// The two marking steps of the hand-outs are updates, yet read errors.
using getNonsyncedConversationsError = dbErrorLeaf<readError, kGetNonsyncedConversationsWhat>;
using markSendConversationError = dbErrorLeaf<readError, kMarkSendConversationWhat>;
using getNonsyncedMessagesError = dbErrorLeaf<readError, kGetNonsyncedMessagesWhat>;
using markSendMessageError = dbErrorLeaf<readError, kMarkSendMessageWhat>;

// A failure the user hears about, raised as notify<> over one of these.
template <char const* Name> class dbUserError : public BaseLogicError
{
public:
    dbUserError()
        : BaseLogicError(Name, QString::fromLatin1(Name))
    {
    }
};

inline constexpr char kUpdateErrorName[] = "dbUpdateError";
inline constexpr char kConvertorNotFoundErrorName[] = "dbConvertorNotFoundError";
inline constexpr char kUnknownErrorName[] = "dbUnknownError";
inline constexpr char kInvalideErrorName[] = "dbInvalideError";
inline constexpr char kDamagedErrorName[] = "dbDamagedError";

using dbUpdateError = dbUserError<kUpdateErrorName>;
using dbConvertorNotFoundError = dbUserError<kConvertorNotFoundErrorName>;
using dbUnknownError = dbUserError<kUnknownErrorName>;
using dbInvalideError = dbUserError<kInvalideErrorName>;
// The file was not a readable history: a copy of it was kept and the
// history begun anew.
using dbDamagedError = dbUserError<kDamagedErrorName>;

} // namespace db
} // namespace NHistory
