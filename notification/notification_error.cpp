/*
 * Builds user-visible errors from a kind and up to four text arguments, and posts them as plain
 * notices. A CErrorFactory holds what all errors of a kind share: a number, a template generator,
 * an icon and optionally a merger. A CError fills the template when its text is asked for, either
 * as a sentence of its own or as a clause inside another error. post_as_notify() first merges
 * related sub-errors, then joins everything into one sentence and hands it to post(). Errors
 * compare by kind alone, and both the merging and the assignment check rest on that.
 */
#include <weftline/notification/notification_error.h>

#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>

#include <QCoreApplication>

namespace notification {

namespace {

constexpr char kErrorWord[] = "Ошибка";
constexpr QChar kCaseMarker = QLatin1Char('#');

QString translated(char const* a_text)
{
    return QCoreApplication::translate("QObject", a_text);
}

// The character after a marker, as it reads inside another sentence.
QChar switchCase(QChar a_char)
{
    return a_char.isLower() ? a_char.toUpper() : a_char.toLower();
}

} // namespace

// The zero is set before any constructor runs, so factories that are global objects in other files
// count on from it correctly. Numbers follow construction order, so they hold for one run only.
int CErrorFactory::s_lastRegisterErrorType = 0;

// The increment comes first, so the first registered kind gets 1 and 0 stays reserved for NoError.
CErrorFactory::CErrorFactory(generator_type const& a_generator, QIcon const& a_icon)
    : m_header(kErrorWord)
    , m_generator(a_generator)
    , m_typeName(QLatin1String(kErrorNoticeType))
    , m_icon(a_icon)
    , m_errorType(++s_lastRegisterErrorType)
{
}

CErrorFactory::CErrorFactory(NoErrorTag)
    : m_header(kErrorWord)
    , m_errorType(0)
{
}

QString CErrorFactory::messageTemplate() const
{
    return m_generator ? m_generator() : QString();
}

CErrorFactory const NoError { CErrorFactory::NoErrorTag() };

CError::CError()
    : CError(NoError)
{
}

// The longer constructors each delegate to the one with an argument less, then store their own
// argument and raise the count. m_argCount therefore always matches the filled front of m_args,
// which render() relies on.
CError::CError(CErrorFactory const& a_kind)
    : m_factory(a_kind)
    , m_argCount(0)
{
}

CError::CError(CErrorFactory const& a_kind, QString const& a_1)
    : CError(a_kind)
{
    m_argCount = 1;
    m_args[0] = a_1;
}

CError::CError(CErrorFactory const& a_kind, QString const& a_1, QString const& a_2)
    : CError(a_kind, a_1)
{
    m_argCount = 2;
    m_args[1] = a_2;
}

CError::CError(CErrorFactory const& a_kind, QString const& a_1, QString const& a_2, QString const& a_3)
    : CError(a_kind, a_1, a_2)
{
    m_argCount = 3;
    m_args[2] = a_3;
}

CError::CError(
    CErrorFactory const& a_kind, QString const& a_1, QString const& a_2, QString const& a_3, QString const& a_4)
    : CError(a_kind, a_1, a_2, a_3)
{
    m_argCount = 4;
    m_args[3] = a_4;
}

// Fields are copied by hand here and in operator=, so a new field has to be added to both.
CError::CError(CError const& a_other)
    : CNotify(a_other)
    , std::exception(a_other)
    , m_factory(a_other.m_factory)
    , m_argCount(a_other.m_argCount)
    , m_icon(a_other.m_icon)
    , m_subErrors(a_other.m_subErrors)
    , m_messageText(a_other.m_messageText)
{
    for (int i = 0; i < 4; ++i)
        m_args[i] = a_other.m_args[i];
}

CError& CError::operator=(CError const& a_other)
{
    // The kind is not assigned below, so both sides must already be of the same one.
    ZYL_ASSERT(m_factory.errorType() == a_other.m_factory.errorType());
    m_argCount = a_other.m_argCount;
    for (int i = 0; i < 4; ++i)
        m_args[i] = a_other.m_args[i];
    m_icon = a_other.m_icon;
    m_subErrors = a_other.m_subErrors;
    m_messageText = a_other.m_messageText;
    setAbout(a_other.about());
    return *this;
}

bool CError::operator==(CError const& a_other) const
{
    // Arguments, text and sub-errors play no part: two errors of one kind with different arguments
    // are equal.
    return m_factory.errorType() == a_other.m_factory.errorType();
}

bool CError::operator==(CErrorFactory const& a_kind) const
{
    return m_factory.errorType() == a_kind.errorType();
}

QString CError::header() const
{
    // Looked up at each call, so the header follows the translator installed at that moment.
    return translated(kErrorWord);
}

QString CError::message() const
{
    return render(false);
}

QString CError::messageAsSubError() const
{
    return render(true);
}

QIcon CError::icon() const
{
    return m_icon.isNull() ? m_factory.icon() : m_icon;
}

QString CError::type() const
{
    return m_factory.typeName();
}

char const* CError::what() const noexcept
{
    // The text is fixed because what() must not throw; the readable one comes from message().
    return "notification error";
}

QString CError::render(bool a_asSubError) const
{
    // A text set on this error replaces the template of its kind, but goes through the same
    // markers and arguments.
    QString const source = m_messageText.isEmpty() ? m_factory.messageTemplate() : m_messageText;
    QString text;
    text.reserve(source.size());
    bool afterMarker = false;
    // A marker is dropped and affects only the character after it. "#Нет" reads "Нет" alone and
    // "нет" as a sub-error, and "##" leaves one "#". This runs before the arguments go in, so a
    // "#" inside an argument is kept.
    for (QChar const character : source) {
        if (afterMarker) {
            text += a_asSubError ? switchCase(character) : character;
            afterMarker = false;
        } else if (character == kCaseMarker) {
            afterMarker = true;
        } else {
            text += character;
        }
    }
    // The overloads taking several strings fill all places in one pass, so a "%1" inside an
    // argument stays as it is; chained arg() calls would replace it.
    switch (m_argCount) {
    case 0:
        return text;
    case 1:
        return text.arg(m_args[0]);
    case 2:
        return text.arg(m_args[0], m_args[1]);
    case 3:
        return text.arg(m_args[0], m_args[1], m_args[2]);
    case 4:
        return text.arg(m_args[0], m_args[1], m_args[2], m_args[3]);
    default:
        ZYL_ASSERT_FAIL("no case assert");
    }
}

void CError::addSubError(CError const& a_error)
{
    m_subErrors.append(a_error);
}

// Gathers the sub-errors of each kind that has a merger into one error, placed where the first of
// them stood. With a merger for A only, A1, B1, A2 becomes merged(A1, A2), B1. The merger also
// gets groups of one. The result replaces m_subErrors, although the method is const.
void CError::prepareSubError() const
{
    QList<CError> pending = m_subErrors;
    QList<CError> prepared;
    while (!pending.isEmpty()) {
        CError const first = pending.takeFirst();
        CErrorFactory::merger_type const& merger = first.m_factory.merger();
        if (!merger) {
            prepared.append(first);
            continue;
        }
        QList<CError> group { first };
        for (auto it = pending.begin(); it != pending.end();) {
            if (*it == first) {
                group.append(*it);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        prepared.append(merger(group));
    }
    m_subErrors = prepared;
}

void CError::post_as_notify() const
{
    QString text = message();
    prepareSubError();
    // Three sub-errors a, b, c give "..., потому что a, b и c"; two give "..., потому что a и b".
    for (int i = 0; i < m_subErrors.size(); ++i) {
        if (i == 0)
            text += translated(", потому что ");
        else
            text += translated(i == m_subErrors.size() - 1 ? " и " : ", ");
        text += m_subErrors.at(i).messageAsSubError();
    }
    // The notice holds finished text, so this error may be gone before it is shown. The type goes
    // along because processNotify() decides by it during a quit.
    auto* const notify = new CNotify(header(), text, icon(), type());
    notify->setAbout(about());
    post(notify);
}

} // namespace notification
