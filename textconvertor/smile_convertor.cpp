/*
 * Keeps a merged set of smiles, finds their codes in text and turns smile elements back into
 * codes. appendSmiles() merges a list into m_smiles, then empties the lookup tables and rebuilds
 * them from the whole set, so the tables are purely derived. findSmiles() walks a text with the
 * tables filed by first character, and the zylFormat methods build the element for a hit. On the
 * way back, mainCode() and alt() fall from the variant to the smile and then to its name.
 * m_plainCache keeps answers until the next rebuild.
 */
#include <zyl/textconvertor/smile_convertor.h>

#include "smile_element.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>

#include <QSet>
#include <QStringList>

namespace textconvertor {
namespace {

// A value once set is never replaced by a later list.
template <class Record> void mergeTexts(Record& a_target, Record const& a_source)
{
    if (a_target.alt.isEmpty())
        a_target.alt = a_source.alt;
    if (a_target.main.isEmpty())
        a_target.main = a_source.main;
}

// A code stays with the first smile or variant that brought it.
void mergeInstances(QList<Instance>& a_target, QList<Instance> const& a_source, QSet<QString>& a_used)
{
    for (Instance const& instance : a_source) {
        if (a_used.contains(instance.text))
            continue;
        a_target.append(instance);
        a_used.insert(instance.text);
    }
}

// Order of choice: the smile's own main code, its first instance, then the same two for its
// variants in turn. Null when none of them has a code.
QString firstMainCode(Smile const& a_smile)
{
    if (!a_smile.main.isEmpty())
        return a_smile.main;
    if (!a_smile.instances.isEmpty())
        return a_smile.instances.first().text;
    for (Specify const& specify : a_smile.specifies) {
        if (!specify.main.isEmpty())
            return specify.main;
        if (!specify.instances.isEmpty())
            return specify.instances.first().text;
    }
    return QString();
}

} // namespace

void CSmileConvertor::appendSmiles(QList<Smile> const& a_smiles)
{
    LOG_INFO << L"append smiles";
    appendSmilesList(a_smiles);
    parseSmilesList();
    LOG_TRACE << L"end append smiles";
}

void CSmileConvertor::appendSmilesList(QList<Smile> const& a_smiles)
{
    LOG_TRACE << L"append smile list";
    // Codes of the whole set are gathered first, so a code held by one smile is refused to
    // another. mergeInstances() adds to the set as it goes, which also drops duplicates inside
    // a_smiles.
    QStringList usedCodes;
    for (Smile const& smile : qAsConst(m_smiles)) {
        for (Instance const& instance : smile.instances)
            usedCodes.append(instance.text);
        for (Specify const& specify : smile.specifies) {
            for (Instance const& instance : specify.instances)
                usedCodes.append(instance.text);
        }
    }
    LOG_TRACE << L"current used pattern" << usedCodes;
    QSet<QString> used(usedCodes.cbegin(), usedCodes.cend());
    for (Smile const& source : a_smiles) {
        // The reference is fetched anew in each round, because smile() may append to the list it
        // points into.
        Smile& target = smile(source.name);
        mergeTexts(target, source);
        mergeInstances(target.instances, source.instances, used);
        for (Specify const& specify : source.specifies) {
            Specify& targetSpecify = getSpecify(specify.name, target);
            mergeTexts(targetSpecify, specify);
            mergeInstances(targetSpecify.instances, specify.instances, used);
        }
    }
}

void CSmileConvertor::parseSmilesList()
{
    LOG_TRACE << L"parse smile list";
    // A later list can fill in main codes and alternative texts of smiles already filed, so old
    // entries can't be kept; the cached answers come from the main codes and go with them.
    m_altByType.clear();
    m_altByCode.clear();
    m_typeByCode.clear();
    m_typeByPattern.clear();
    m_mainByType.clear();
    m_codesByChar.clear();
    m_patterns.clear();
    m_patternsByChar.clear();
    m_plainCache.clear();

    for (Smile const& smile : qAsConst(m_smiles))
        parseSmile(smile);

    // Codes are kept longest first under their first character, since findSmiles() takes the first
    // that fits: with ":)" tried before ":))", the last bracket would be left as text. at(0)
    // relies on appendPattern() refusing empty codes.
    for (auto code = m_typeByCode.cbegin(); code != m_typeByCode.cend(); ++code) {
        QStringList& codes = m_codesByChar[code.key().at(0)];
        int at = 0;
        while (at < codes.size() && codes.at(at).size() > code.key().size())
            ++at;
        codes.insert(at, code.key());
    }
    // Index 0 is the "^" put in front by appendPattern(), so index 1 is the first character of the
    // pattern as it was given.
    for (QRegExp const& pattern : qAsConst(m_patterns))
        m_patternsByChar[pattern.pattern().at(1)].append(pattern);
    m_patterns.clear();
    m_plainCache.clear();
}

// A bad smile is skipped together with its variants, a bad variant or instance alone; the rest is
// still filed.
void CSmileConvertor::parseSmile(Smile const& a_smile)
{
    if (!checkSmile(a_smile)) {
        LOG_ERROR << L"Invalide smile in smile set";
        return;
    }
    LOG_TRACE << L"parse smile " << a_smile.name;
    // The text stays empty in these keys. mainCode() and alt() build theirs the same way, so typed
    // text doesn't disturb a lookup.
    Type const type { a_smile.name, QString(), QString() };
    if (!a_smile.alt.isEmpty())
        m_altByType.insert(type, a_smile.alt);
    fileInstances(a_smile.instances, type, a_smile.name);

    for (Specify const& specify : a_smile.specifies) {
        if (!checkSpecify(specify)) {
            LOG_ERROR << L"invlide specify for smile " << a_smile.name;
            continue;
        }
        LOG_TRACE << L"parse specify " << specify.name;
        Type const variant { a_smile.name, specify.name, QString() };
        if (!specify.alt.isEmpty())
            m_altByType.insert(variant, specify.alt);
        fileInstances(specify.instances, variant, a_smile.name + QLatin1Char(':') + specify.name);
        if (!specify.main.isEmpty())
            m_mainByType.insert(variant, specify.main);
    }

    // Filled even when a_smile.main is empty, as long as some code exists; variants without a main
    // code of their own are answered from this entry.
    QString const main = firstMainCode(a_smile);
    if (!main.isEmpty())
        m_mainByType.insert(type, main);
}

void CSmileConvertor::fileInstances(QList<Instance> const& a_instances, Type const& a_type, QString const& a_owner)
{
    for (Instance const& instance : a_instances) {
        if (checkInstance(instance)) {
            LOG_TRACE << L"append patter: " << instance.text;
            appendPattern(instance, a_type);
        } else {
            LOG_ERROR << L"invalide instance in smile " << a_owner;
        }
    }
}

void CSmileConvertor::appendPattern(Instance const& a_instance, Type const& a_type)
{
    if (a_instance.text.isEmpty())
        return;
    if (!a_instance.regExp) {
        m_typeByCode.insert(a_instance.text, a_type);
        if (!a_instance.alt.isEmpty())
            m_altByCode.insert(a_instance.text, a_instance.alt);
        return;
    }
    // The "^" ties the pattern to the position matchPattern() asks for. The string including it is
    // the key in m_typeByPattern and m_altByCode, and findSmiles() looks up by pattern(), so the
    // two must stay equal.
    QRegExp pattern(QLatin1Char('^') + a_instance.text, Qt::CaseSensitive, QRegExp::RegExp);
    // This overrides the case sensitivity given to the constructor. Minimal matching then ends a
    // hit as early as possible: "a+" takes one letter of "aaa".
    pattern.setCaseSensitivity(Qt::CaseInsensitive);
    pattern.setMinimal(true);
    m_typeByPattern.insert(pattern.pattern(), a_type);
    if (!a_instance.alt.isEmpty())
        m_altByCode.insert(pattern.pattern(), a_instance.alt);
    m_patterns.append(pattern);
}

Smile& CSmileConvertor::smile(QString const& a_name)
{
    for (Smile& smile : m_smiles) {
        if (smile.name == a_name)
            return smile;
    }
    m_smiles.append(Smile { a_name, QString(), QString(), {}, {} });
    return m_smiles.last();
}

// Returns the length of the first pattern in list order that fits at a_position, not of the
// longest. On 0, *a_matched is left as it was; otherwise it points into a_patterns and is valid as
// long as that list is.
int CSmileConvertor::matchPattern(
    QList<QRegExp> const& a_patterns, QString const& a_text, int a_position, QRegExp const** a_matched) const
{
    for (QRegExp const& pattern : a_patterns) {
        // A pattern that fits the empty text would stall the search: no match.
        if (pattern.indexIn(a_text, a_position, QRegExp::CaretAtOffset) == a_position && pattern.matchedLength() > 0) {
            *a_matched = &pattern;
            return pattern.matchedLength();
        }
    }
    return 0;
}

// Hits come out in rising order without overlap, because the position moves past each one. With
// ":)" and ":))" filed, "hi :))" gives one hit (3, 3). a_withoutCode leaves the typed code out of
// the element.
QList<CSmileConvertor::Match> CSmileConvertor::findSmiles(QString const& a_text, bool a_withoutCode) const
{
    QList<Match> result;
    int position = 0;
    while (position < a_text.size()) {
        QChar const first = a_text.at(position);
        auto const codes = m_codesByChar.constFind(first);
        if (codes == m_codesByChar.cend()) {
            ++position;
            continue;
        }
        bool matched = false;
        for (QString const& code : *codes) {
            // midRef() stops at the end of the text, so a code longer than what is left just fails
            // to compare.
            if (a_text.midRef(position, code.size()) == code) {
                result.append(Match({ position, code.size() }, zylFormatSmile(code, a_withoutCode)));
                position += code.size();
                matched = true;
                break;
            }
        }
        auto const patterns = m_patternsByChar.constFind(first);
        if (patterns != m_patternsByChar.cend() && position < a_text.size()) {
            QRegExp const* pattern = nullptr;
            if (int const length = matchPattern(*patterns, a_text, position, &pattern)) {
                QString const typed = a_withoutCode ? QString() : a_text.mid(position, length);
                result.append(Match({ position, length }, zylFormatSmileFromRegExp(pattern->pattern(), typed)));
                position += length;
                matched = true;
            }
        }
        if (!matched)
            ++position;
    }
    return result;
}

QString CSmileConvertor::zylFormatSmile(QString const& a_code, bool a_withoutCode) const
{
    auto const type = m_typeByCode.constFind(a_code);
    if (type == m_typeByCode.cend())
        return a_code;
    return makeZylFormat(*type, m_altByCode.value(a_code), a_withoutCode ? QString() : a_code);
}

QString CSmileConvertor::zylFormatSmileFromRegExp(QString const& a_pattern, QString const& a_matched) const
{
    auto const type = m_typeByPattern.constFind(a_pattern);
    if (type == m_typeByPattern.cend())
        return a_pattern;
    return makeZylFormat(*type, m_altByCode.value(a_pattern), a_matched);
}

QString CSmileConvertor::mainCode(Type const& a_type) const
{
    QString const own = m_mainByType.value(Type { a_type.name, a_type.variant, QString() });
    if (!own.isEmpty())
        return own;
    QString const smile = m_mainByType.value(Type { a_type.name, QString(), QString() });
    return smile.isEmpty() ? unknownSmileCode(a_type.name) : smile;
}

QString CSmileConvertor::mainSmile(Type const& a_type) const
{
    return a_type.text.isEmpty() ? mainCode(a_type) : a_type.text;
}

QString CSmileConvertor::alt(Type const& a_type) const
{
    QString const own = m_altByType.value(Type { a_type.name, a_type.variant, QString() });
    if (!own.isEmpty())
        return own;
    QString const smile = m_altByType.value(Type { a_type.name, QString(), QString() });
    return smile.isEmpty() ? a_type.name : smile;
}

// Gives the main code even when the element carries a typed one, since mainCode() looks at name
// and variant alone. A malformed element gives a null string and isn't cached.
QString CSmileConvertor::convertSmileToPlaint(QString const& a_element) const
{
    auto const cached = m_plainCache.constFind(a_element);
    if (cached != m_plainCache.cend())
        return *cached;
    QString attributes;
    Type type;
    if (!splitSmileElement(a_element, &attributes, &type))
        return QString();
    QString const answer = mainCode(type);
    m_plainCache.insert(a_element, answer);
    return answer;
}

QString CSmileConvertor::convertToInternal(QString const&) const
{
    ZYL_ASSERT_FAIL("no case assert");
}

} // namespace textconvertor
