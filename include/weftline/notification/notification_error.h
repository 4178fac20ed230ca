#pragma once

#include <weftline/notification/cnotify.h>

#include <exception>
#include <functional>

#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QString>

namespace notification {

class CError;

// One error kind: its translated message template, icon and optional merger
// of sub-errors. Kinds are global objects; errors refer to them.
class CErrorFactory
{
public:
    using generator_type = std::function<QString()>;
    using merger_type = std::function<CError(QList<CError> const&)>;

    struct NoErrorTag
    {
    };

    CErrorFactory(generator_type const& a_generator, QIcon const& a_icon);
    // Only for NoError: kind 0, no template, the counter untouched.
    explicit CErrorFactory(NoErrorTag);
    CErrorFactory(CErrorFactory const&) = delete;
    CErrorFactory& operator=(CErrorFactory const&) = delete;

    int errorType() const { return m_errorType; }
    QString messageTemplate() const;
    QString typeName() const { return m_typeName; }
    QIcon icon() const { return m_icon; }
    merger_type const& merger() const { return m_merger; }
    void setMerger(merger_type const& a_merger) { m_merger = a_merger; }

    static int s_lastRegisterErrorType;

private:
    char const* m_header;
    generator_type m_generator;
    QString m_typeName;
    QIcon m_icon;
    int m_errorType;
    merger_type m_merger;
};

// The "no error" kind, number 0.
extern CErrorFactory const NoError;

// Installs a merger into a kind during static initialisation.
struct CErrorMergerSetter
{
    CErrorMergerSetter(CErrorFactory& a_kind, CErrorFactory::merger_type const& a_merger)
    {
        a_kind.setMerger(a_merger);
    }
};

// An error value of a kind, with up to four arguments and sub-errors that
// explain it; it renders them into one sentence when it is shown.
class CError : public CNotify, public std::exception
{
public:
    CError();
    explicit CError(CErrorFactory const& a_kind);
    CError(CErrorFactory const& a_kind, QString const& a_1);
    CError(CErrorFactory const& a_kind, QString const& a_1, QString const& a_2);
    CError(CErrorFactory const& a_kind, QString const& a_1, QString const& a_2, QString const& a_3);
    CError(CErrorFactory const& a_kind, QString const& a_1, QString const& a_2, QString const& a_3, QString const& a_4);
    CError(CError const& a_other);
    // Only between errors of one kind: the kind never changes.
    CError& operator=(CError const& a_other);

    bool operator==(CError const& a_other) const;
    bool operator==(CErrorFactory const& a_kind) const;
    bool operator!=(CError const& a_other) const { return !(*this == a_other); }
    bool operator!=(CErrorFactory const& a_kind) const { return !(*this == a_kind); }

    QString header() const override;
    QString message() const override;
    QIcon icon() const override;
    QString type() const override;
    char const* what() const noexcept override;

    // The message as it reads inside another error's sentence.
    QString messageAsSubError() const;
    void setMessageText(QString const& a_text) { m_messageText = a_text; }
    void setIcon(QIcon const& a_icon) { m_icon = a_icon; }
    void addSubError(CError const& a_error);
    QList<CError> const& subErrors() const { return m_subErrors; }
    // Folds the sub-errors of each kind that has a merger into one.
    void prepareSubError() const;
    // Shows the error, with its sub-errors, through the event loop.
    void post_as_notify() const;

private:
    QString render(bool a_asSubError) const;

    CErrorFactory const& m_factory;
    int m_argCount;
    QString m_args[4];
    QIcon m_icon;
    mutable QList<CError> m_subErrors;
    QString m_messageText;
};

} // namespace notification

// Error kinds are declared in a header and defined in one source, inside
// the subsystem's namespace: ZYL_DECLARE_ERROR(removeContactError) and
// ZYL_DEFINE_ERROR(removeContactError, "#Контакт %1 не удалось удалить").
#define ZYL_DECLARE_ERROR(N)                                                                                           \
    QString __getErrorMsg##N();                                                                                        \
    class __##N : public ::notification::CErrorFactory                                                                 \
    {                                                                                                                  \
    public:                                                                                                            \
        __##N()                                                                                                        \
            : ::notification::CErrorFactory(&__getErrorMsg##N, QIcon())                                                \
        {                                                                                                              \
        }                                                                                                              \
    };                                                                                                                 \
    extern __##N N

#define ZYL_DEFINE_ERROR(N, text)                                                                                      \
    QString __getErrorMsg##N()                                                                                         \
    {                                                                                                                  \
        return QCoreApplication::translate(nullptr, text);                                                             \
    }                                                                                                                  \
    __##N N

// Installs the merger function __N__merger, defined beforehand, into kind N.
#define ZYL_SET_ERROR_MERGER(N) ::notification::CErrorMergerSetter __##N##__merger_setter(N, &__##N##__merger)
