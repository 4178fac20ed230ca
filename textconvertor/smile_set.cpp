/*
 * Loads a folder of smile pictures with their codes and finds the codes in text. load() reads the
 * set file line by line; the line number, from 0, is the smile's id, the index into m_regExps and
 * m_movies and the value in m_codes, so these have to stay in step. Pictures are loaded after the
 * lines, as error reports name the codes. findSmiles() runs the patterns over a text and lets
 * record() settle overlaps. The set owns the movies and deletes them in clear(), which load()
 * calls first.
 */
#include "smile_set.h"

#include <zyl/application/iimagepathresolver.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMovie>
#include <QTextStream>

#include <iterator>

namespace {

QString const kSetFile = QStringLiteral("smiles.txt");
QString const kFieldSeparator = QStringLiteral("\t\t");
QChar const kCodeSeparator = QLatin1Char('\t');
constexpr int kPictureDigits = 3;
constexpr int kMaxReportedErrors = 5;
constexpr int kGroupsWithSecond = 3;

QString translatedObject(char const* a_text)
{
    return QCoreApplication::translate("QObject", a_text);
}

QString translatedApplication(char const* a_text)
{
    return QCoreApplication::translate("QApplication", a_text);
}

// Where the found text of a match lies: (start, length); length -1 gives the
// pattern up. With three groups it is the second group where it matched: in
// "(a)(b)(c)" right behind the first, and inside the match when groups nest.
QPair<int, int> foundText(QRegExp const& a_pattern, int a_match)
{
    switch (a_pattern.captureCount()) {
    case 0:
        return { a_match, a_pattern.matchedLength() };
    case 1:
        // The start is that of the match, the length that of the group: "(:-\))\s" on ":-) " gives
        // (0, 3).
        return { a_match, a_pattern.cap(1).size() };
    case kGroupsWithSecond:
        // A second group that took no part counts as an empty find, which findSmiles() steps over.
        if (a_pattern.pos(2) < 0)
            return { a_match, 0 };
        return { a_pattern.pos(2), a_pattern.cap(2).size() };
    default:
        return { a_match, -1 };
    }
}

// No two finds share a place: a longer find replaces every shorter one it
// overlaps, and is dropped when it overlaps one as long or longer (so of two
// of equal length the first stays).
void record(QMap<int, SmileFinded>& a_found, SmileFinded const& a_find)
{
    int const end = a_find.position + a_find.length;
    auto first = a_found.lowerBound(a_find.position);
    // Finds in the map don't overlap, so of those starting earlier just the nearest can reach into
    // the new one.
    if (first != a_found.begin() && std::prev(first)->position + std::prev(first)->length > a_find.position)
        --first;
    // The whole range is checked before anything is erased, so a refusal leaves the map as it was.
    // A new find (1, 4) against (0, 2) and (3, 2) passes and replaces both.
    auto last = first;
    for (; last != a_found.end() && last->position < end; ++last) {
        if (last->length >= a_find.length)
            return;
    }
    while (first != last)
        first = a_found.erase(first);
    a_found.insert(a_find.position, a_find);
}

} // namespace

CSmileSet::CSmileSet(InformationBox a_informationBox)
    : m_informationBox(std::move(a_informationBox))
{
}

CSmileSet::~CSmileSet()
{
    clear();
}

void CSmileSet::clear()
{
    qDeleteAll(m_movies);
    m_movies.clear();
    m_codes.clear();
    m_regExps.clear();
}

bool CSmileSet::isEmpty() const
{
    return m_movies.isEmpty() || m_codes.isEmpty();
}

int CSmileSet::count() const
{
    return m_movies.size();
}

// Gives (-1, -1) without movies. The current frames are measured, so this depends on
// loadPictures() having started the movies; one without a picture counts as 0 by 0.
QSize CSmileSet::maximumSize() const
{
    QSize size(-1, -1);
    for (QMovie* const movie : m_movies) {
        QSize const frame = movie->currentImage().size();
        size = QSize(qMax(size.width(), frame.width()), qMax(size.height(), frame.height()));
    }
    return size;
}

// Null for an id out of range. The movie stays owned by the set, so the pointer must not be used
// after the next load() or clear().
QMovie* CSmileSet::smileById(int a_id) const
{
    return m_movies.value(a_id, nullptr);
}

QMovie* CSmileSet::smile(QString const& a_code) const
{
    QList<int> const ids = m_codes.values(a_code);
    // A code listed on several lines belongs to the last of them, the one with the highest id.
    return ids.isEmpty() ? nullptr : smileById(*std::max_element(ids.cbegin(), ids.cend()));
}

QString CSmileSet::smileName(int a_id) const
{
    return codesOf(a_id).value(0);
}

QStringList CSmileSet::codesOf(int a_id) const
{
    QStringList codes;
    for (auto it = m_codes.cbegin(); it != m_codes.cend(); ++it) {
        if (it.value() == a_id)
            codes.append(it.key());
    }
    return codes;
}

// Positions in the result are shifted by a_offset, while the search itself runs in positions of
// a_text. Ids are searched in rising order, so between overlapping finds of equal length the lower
// id stays.
QMap<int, SmileFinded> CSmileSet::findSmiles(QString const& a_text, int a_offset)
{
    QMap<int, SmileFinded> found;
    for (int id = 0; id < m_regExps.size(); ++id) {
        for (QRegExp pattern : m_regExps.at(id)) {
            int from = 0;
            for (int at = pattern.indexIn(a_text, from); at >= 0; at = pattern.indexIn(a_text, from)) {
                QPair<int, int> const text = foundText(pattern, at);
                if (text.second < 0)
                    break;
                // A pattern that fits the empty text finds nothing there.
                if (text.second == 0) {
                    // Without this step the search would find the same empty place for ever.
                    from = at + 1;
                    continue;
                }
                record(found, SmileFinded { text.first + a_offset, text.second, id });
                // The search goes on behind the found text, not behind the whole match, so what a
                // pattern needs after one smile can also serve as the start of the next match.
                from = text.first + text.second;
            }
        }
    }
    return found;
}

void CSmileSet::load(QString const& a_folder)
{
    // Emptied before the file is opened, so a folder that can't be read leaves an empty set.
    clear();
    QFile file(a_folder + QDir::separator() + kSetFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_informationBox(translatedObject("Ошибка"),
            translatedObject("Не удалось загрузить набор смайлов из директории:\n") + a_folder);
        return;
    }
    m_path = a_folder;
    QTextStream stream(&file);
    int lines = 0;
    // An empty line takes an id too, so the lines after it keep the picture numbers of their place
    // in the file.
    while (!stream.atEnd())
        readLine(stream.readLine(), lines++);
    file.close();
    loadPictures(lines);
}

void CSmileSet::readLine(QString const& a_line, int a_id)
{
    // The double tab has to be split first; splitting at single tabs would tear it into an empty
    // code.
    QStringList const fields = a_line.split(kFieldSeparator);
    QStringList const codes = fields.at(0).split(kCodeSeparator);
    for (QString const& code : codes)
        m_codes.insert(code, a_id);

    QList<QRegExp> patterns;
    // The second field is read as patterns when there are exactly two fields. Otherwise the codes
    // are taken literally: ":)" and ":-)" become the one pattern ":\)|:-\)".
    if (fields.size() == 2) {
        for (QString const& pattern : fields.at(1).split(kCodeSeparator))
            patterns.append(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp));
    } else {
        QStringList escaped;
        for (QString const& code : codes)
            escaped.append(QRegExp::escape(code));
        patterns.append(QRegExp(escaped.join(QLatin1Char('|')), Qt::CaseSensitive, QRegExp::RegExp));
    }
    m_regExps.append(patterns);
}

void CSmileSet::loadPictures(int a_lines)
{
    QStringList errors;
    for (int id = 0; id < a_lines; ++id) {
        QString const path = findFileName(m_path, id);
        QString const codes = codesOf(id).join(QLatin1Char(','));
        if (path.isEmpty()) {
            // An empty movie holds the place, so the pictures that follow keep their id as index.
            m_movies.append(new QMovie());
            errors.append(codes);
            continue;
        }
        auto* const movie = new QMovie(path);
        movie->setCacheMode(QMovie::CacheAll);
        if (!movie->isValid())
            errors.append(codes + QLatin1Char(' ') + path);
        movie->start();
        m_movies.append(movie);
    }
    if (!errors.isEmpty())
        reportPictureErrors(errors);
}

// Seven errors are shown as the first five and "...". When Qt knows no movie format at all, the
// missing plugin is reported instead of the list.
void CSmileSet::reportPictureErrors(QStringList a_errors)
{
    if (a_errors.size() > kMaxReportedErrors) {
        a_errors = a_errors.mid(0, kMaxReportedErrors);
        a_errors.append(QStringLiteral("..."));
    }
    QList<QByteArray> const formats = QMovie::supportedFormats();
    if (formats.isEmpty()) {
        m_informationBox(translatedApplication("формат смайлов"),
            translatedApplication("Плагин для работы с изображениями не доступен"));
        return;
    }
    QStringList names;
    for (QByteArray const& format : formats)
        names.append(QString::fromLatin1(format));
    m_informationBox(translatedApplication("Ошибка в формате смайлов"),
        QStringLiteral("Formats: ") + names.join(QLatin1Char(' ')) + QStringLiteral("\n\n")
            + a_errors.join(QLatin1Char('\n')));
}

// Writes one code and the patterns for each smile, so readLine() finds two fields and takes the
// patterns as they stand, including those it had built from codes.
void CSmileSet::saveFile(QString const& a_path)
{
    QFile file(a_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        m_informationBox(QStringLiteral("Error"), QStringLiteral("Smiles can't save to \n") + a_path);
        return;
    }
    QTextStream stream(&file);
    for (int id = 0; id < m_movies.size(); ++id) {
        QStringList patterns;
        for (QRegExp const& pattern : m_regExps.value(id))
            patterns.append(pattern.pattern());
        stream << smileName(id) << kFieldSeparator << patterns.join(kCodeSeparator) << '\n';
    }
    file.close();
}

QString CSmileSet::pathToSmileSet()
{
    return m_path;
}

QString CSmileSet::findFileName(QString const& a_folder, int a_id)
{
    // File names count from 1 and are padded to three digits: id 0 is "001.gif", id 11 is
    // "012.gif".
    QString const path
        = a_folder + QDir::separator() + QStringLiteral("%1.gif").arg(a_id + 1, kPictureDigits, 10, QLatin1Char('0'));
    return QFile::exists(path) ? path : QString();
}

QStringList CSmileSet::getSmileGroups(Ptr<IImagePathResolver const> const& a_paths)
{
    return getSmileGroups(a_paths ? a_paths->smilesPath() : QString());
}

// The entry for no smiles comes first, so the list is never empty; the names of the subfolders
// follow when there is a path.
QStringList CSmileSet::getSmileGroups(QString const& a_smilesPath)
{
    QStringList groups { translatedObject("Без смайлов") };
    if (!a_smilesPath.isEmpty())
        groups += QDir(a_smilesPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return groups;
}

void CSmileSet::showInformationBox(QString const& a_caption, QString const& a_text)
{
    QMessageBox::information(nullptr, a_caption, a_text, QMessageBox::Ok);
}
