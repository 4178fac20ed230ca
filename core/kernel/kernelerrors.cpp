/*
 * Turns protocol error codes into text and implements the kernel's exception classes.
 * protocolErrorName gives fixed English names, which protocolError puts into its what() string,
 * while protocolErrorText gives the translated sentence that info() returns. Both look the code up
 * by position in a table, so the two tables must keep the same order as the error codes.
 */
#include <zyl/kernel/kernelerrors.h>

#include <QCoreApplication>

#include <array>

namespace kernel {

namespace {

// Each of these texts is used twice by its exception, as a C string and through fromLatin1, so it
// has to stay within Latin-1.
constexpr char const* kCooperationError = "connection cooperation error";
constexpr char const* kAccountNotReady = "account not ready for opearation";

} // namespace

QString protocolErrorName(int a_code)
{
    // The code is the index: 0 gives "no error", 3 "invalid login" and 17 "connection lost". The
    // size is written out, so a dropped entry would still compile and leave a null pointer at the
    // end.
    static std::array<char const*, 18> const names { "no error", "invalid arguments", "invalid implementation",
        "invalid login", "invalide password", "already in progress", "not ready", "already exists", "not found",
        "not connected", "not supported", "no implement", "network error", "conflict error", "operation rejected",
        "proxy authication", "unknown error", "connection lost" };
    // Codes such as -1 or 18 get the same wording as code 16.
    if (a_code < 0 || a_code >= int(names.size()))
        return QStringLiteral("unknown error");
    return QString::fromLatin1(names[a_code]);
}

QString protocolErrorText(int a_code)
{
    // The macro only marks the strings for the translation tools. The lookup happens on each call
    // below, so a change of translator takes effect although the table is static.
    static std::array<char const*, 18> const texts { QT_TRANSLATE_NOOP("QObject", "нет ошибки"),
        QT_TRANSLATE_NOOP("QObject", "неверные данные запроса"), QT_TRANSLATE_NOOP("QObject", "ошибка протокола"),
        QT_TRANSLATE_NOOP("QObject", "неверный логин"), QT_TRANSLATE_NOOP("QObject", "неверный пароль"),
        QT_TRANSLATE_NOOP("QObject", "операция уже выполняется"), QT_TRANSLATE_NOOP("QObject", "соединение не готово"),
        QT_TRANSLATE_NOOP("QObject", "уже существует"), QT_TRANSLATE_NOOP("QObject", "не найдено"),
        QT_TRANSLATE_NOOP("QObject", "нет соединения"), QT_TRANSLATE_NOOP("QObject", "не поддерживается"),
        QT_TRANSLATE_NOOP("QObject", "не поддерживается сервером"), QT_TRANSLATE_NOOP("QObject", "ошибка сети"),
        QT_TRANSLATE_NOOP("QObject", "конфликт с другим подключением"),
        QT_TRANSLATE_NOOP("QObject", "операция отклонена сервером"),
        QT_TRANSLATE_NOOP("QObject", "прокси-сервер не принял логин и пароль"),
        QT_TRANSLATE_NOOP("QObject", "неизвестная ошибка"), QT_TRANSLATE_NOOP("QObject", "соединение потеряно") };
    bool const known = a_code >= 0 && a_code < int(texts.size());
    // The context must be the one used in the table, or the translation is not found. An unknown
    // code keeps its number: 42 untranslated gives "Ошибка протокола (код 42): неизвестная
    // ошибка".
    QString const name = QCoreApplication::translate(
        "QObject", known ? texts[a_code] : QT_TRANSLATE_NOOP("QObject", "неизвестная ошибка"));
    return QCoreApplication::translate("QObject", "Ошибка протокола (код %1): %2").arg(a_code).arg(name);
}

// The base is built before m_code, so the text is made from the argument. Code 3 gives "protocol
// error 3: invalid login".
protocolError::protocolError(NZylNetwork::NErrors::ProtocolErrors a_code)
    : std::logic_error(
        QStringLiteral("protocol error %1: %2").arg(int(a_code)).arg(protocolErrorName(a_code)).toStdString())
    , m_code(a_code)
{
}

QString protocolError::info() const
{
    return protocolErrorText(m_code);
}

// A property set here is dropped, and reading one gives an invalid QVariant whatever its name.
void protocolError::setProperty(QString const&, QVariant const&) { }

QVariant protocolError::property(QString const&) const
{
    return QVariant();
}

connectionCooperationError::connectionCooperationError()
    : BaseLogicError(kCooperationError, QString::fromLatin1(kCooperationError))
{
}

accountNotReadyError::accountNotReadyError()
    : BaseLogicError(kAccountNotReady, QString::fromLatin1(kAccountNotReady))
{
}

// A string literal outlives the exception object, and returning it cannot throw, as noexcept
// requires.
char const* contactListNotLoadedError::what() const noexcept
{
    return "accountNotReadyError: contactListNotLoadedError";
}

char const* accountDisconnectedError::what() const noexcept
{
    return "accountNotReadyError: accountDisconnectedError";
}

} // namespace kernel

namespace NKernel {

// ICheckException is a virtual base, which the most derived class has to initialise; that is why
// CUinResolvException names it again.
CFactoryException::CFactoryException(QString const& a_message, QDomNode const& a_node, qint32 a_line)
    : ICheckException("check exception")
    , CCheckException(a_message)
    , m_node(a_node)
    , m_line(a_line)
{
}

CUinResolvException::CUinResolvException(QString const& a_uin, QString const& a_message)
    : ICheckException("check exception")
    , CFactoryException(a_message, QDomNode(), 0)
    , m_uin(a_uin)
{
}

QString CUinResolvException::message() const
{
    // The base message serves as a pattern: "%1 not found" with the uin 123 reads "123 not found".
    return CCheckException::message().arg(m_uin);
}

} // namespace NKernel
