/*
 * Gathers the texts a window shows and picks out those that still look untranslated. A test keeps
 * a ProgramTranslation alive while its widgets fetch their texts, calls of() on the window and
 * gives the list to foreign(). In between, addWidget chooses the texts by widget class, addItems
 * walks item models, and add() cleans each string and drops the empty ones.
 */
#include "visible_texts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QTreeView>

#include <functional>

namespace visibleTexts {

namespace {

// Names that stay as they are in a Russian interface.
QSet<QString> const& names()
{
    // Entries are lower case and whole words, because foreign() lowers a word before looking it
    // up. "socks5" needs its own entry, since digits belong to the word.
    static QSet<QString> const kNames { QStringLiteral("zyl"), QStringLiteral("icq"), QStringLiteral("aim"),
        QStringLiteral("aol"), QStringLiteral("mrim"), QStringLiteral("mail"), QStringLiteral("ru"),
        QStringLiteral("e-mail"), QStringLiteral("id"), QStringLiteral("uin"), QStringLiteral("http"),
        QStringLiteral("https"), QStringLiteral("socks"), QStringLiteral("socks5"), QStringLiteral("proxy"),
        QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("bmp"), QStringLiteral("ctrl"), QStringLiteral("shift"), QStringLiteral("alt"),
        QStringLiteral("tab"), QStringLiteral("return"), QStringLiteral("enter"), QStringLiteral("backtab") };
    return kNames;
}

QString plain(QString const& a_text)
{
    // Only text that looks like markup goes through the HTML parser, which would otherwise
    // collapse the spaces and line breaks of ordinary text.
    QString text = Qt::mightBeRichText(a_text) ? QTextDocumentFragment::fromHtml(a_text).toPlainText() : a_text;
    // Drops an ampersand that has a non-space after it: "&Open" gives "Open", "Save && Exit" gives
    // "Save & Exit", and "A & B" stays.
    text.remove(QRegularExpression(QStringLiteral("&(?=\\S)")));
    return text.trimmed();
}

void add(QStringList& a_texts, QString const& a_text)
{
    QString const text = plain(a_text);
    if (!text.isEmpty())
        a_texts << text;
}

void addItems(QStringList& a_texts, QAbstractItemView const* a_view)
{
    QAbstractItemModel const* const model = a_view->model();
    if (!model)
        return;
    // A header is an item view too and is found as a child of its table or tree. Walking it would
    // list the same model's rows again; its captions are read through the owning view below.
    if (qobject_cast<QHeaderView const*>(a_view))
        return;
    auto const* const tree = qobject_cast<QTreeView const*>(a_view);
    QHeaderView const* header = tree ? tree->header() : nullptr;
    if (auto const* table = qobject_cast<QTableView const*>(a_view))
        header = table->horizontalHeader();
    // isHidden tells whether the header itself was hidden, so the captions are read even when the
    // window has not been shown.
    if (header && !header->isHidden())
        for (int section = 0; section < model->columnCount(); ++section)
            add(a_texts, model->headerData(section, Qt::Horizontal).toString());
    // Held in a std::function so that the lambda can call itself by name for the child rows.
    std::function<void(QModelIndex const&)> const walk = [&](QModelIndex const& a_parent) {
        for (int row = 0; row < model->rowCount(a_parent); ++row)
            for (int column = 0; column < model->columnCount(a_parent); ++column) {
                QModelIndex const index = model->index(row, column, a_parent);
                add(a_texts, model->data(index).toString());
                // Only a tree's rows hold rows: a table model may answer its
                // own count for any parent.
                if (column == 0 && tree)
                    walk(index);
            }
    };
    walk(QModelIndex());
}

void addWidget(QStringList& a_texts, QWidget const* a_widget)
{
    // Read before the class is chosen, so a widget of a class not listed below still gives its
    // tool tip.
    add(a_texts, a_widget->toolTip());
    if (auto const* label = qobject_cast<QLabel const*>(a_widget))
        add(a_texts, label->text());
    else if (auto const* button = qobject_cast<QAbstractButton const*>(a_widget))
        add(a_texts, button->text());
    else if (auto const* group = qobject_cast<QGroupBox const*>(a_widget))
        add(a_texts, group->title());
    else if (auto const* line = qobject_cast<QLineEdit const*>(a_widget))
        add(a_texts, line->placeholderText());
    else if (auto const* combo = qobject_cast<QComboBox const*>(a_widget)) {
        // Reads all the entries, since a user can open the list and see more than the current one.
        for (int item = 0; item < combo->count(); ++item)
            add(a_texts, combo->itemText(item));
    } else if (auto const* tabs = qobject_cast<QTabBar const*>(a_widget)) {
        for (int tab = 0; tab < tabs->count(); ++tab)
            add(a_texts, tabs->tabText(tab));
    } else if (auto const* view = qobject_cast<QAbstractItemView const*>(a_widget))
        addItems(a_texts, view);
}

} // namespace

// The load runs in the initialiser list and relies on m_translator being declared before m_loaded.
// The translator is installed even when loading fails, so a test has to ask loaded() before it
// trusts the texts.
ProgramTranslation::ProgramTranslation()
    : m_translator(std::make_unique<QTranslator>())
    , m_loaded(m_translator->load(QStringLiteral(ZYL_TRANSLATIONS_DIR "/ru_RU.qm")))
{
    QCoreApplication::installTranslator(m_translator.get());
}

ProgramTranslation::~ProgramTranslation()
{
    // Runs while the translator still exists; the member is destroyed after this body.
    QCoreApplication::removeTranslator(m_translator.get());
}

bool ProgramTranslation::loaded() const
{
    return m_loaded;
}

QStringList of(QWidget const* a_window)
{
    QStringList texts;
    if (a_window->isWindow())
        add(texts, a_window->windowTitle());
    addWidget(texts, a_window);
    // The search goes through all levels of children. isVisibleTo answers as if the window were
    // shown, so the window may stay closed during the test.
    for (QWidget const* child : a_window->findChildren<QWidget*>())
        if (child->isVisibleTo(a_window))
            addWidget(texts, child);
    return texts;
}

QStringList foreign(QStringList const& a_texts, QStringList const& a_outside)
{
    // Words of two letters or more, a hyphen inside one ("e-mail") kept.
    static QRegularExpression const kPath(QStringLiteral("(?:^|(?<=\\s))/\\S*"));
    // "Файл x" has no match because one letter is too short, while "ICQ-Chat" is matched as one
    // word and is foreign although "icq" alone is a known name.
    static QRegularExpression const kWord(QStringLiteral("[A-Za-z][A-Za-z0-9]+(?:-[A-Za-z0-9]+)*"));
    QStringList found;
    for (QString const& text : a_texts) {
        // The whole text must equal an outside entry; a text that merely contains one is still
        // examined.
        if (a_outside.contains(text))
            continue;
        // A colon in front settles the matter, and the word loop below then does not run.
        bool english = text.startsWith(QLatin1Char(':'));
        // A file's path is the file system's, not the program's.
        QString const words = QString(text).remove(kPath);
        // Stops at the first unknown word: "Файл GIF" passes, while "Open GIF" is reported for
        // "open".
        for (auto match = kWord.globalMatch(words); match.hasNext() && !english;)
            english = !names().contains(match.next().captured().toLower());
        if (english)
            found << text;
    }
    return found;
}

} // namespace visibleTexts
