/*
 * Drives the message editor with real key, clipboard and drop events and reads back its document,
 * signals and clipboard. The fixture builds a world of plug-ins and settings, then puts the editor
 * into an active window, because focus and key tests depend on it. Settings written through the
 * world reach the editor without a further call. A smile is one object character with an image
 * format in the document, and turns back into its code when copied; a second fixture runs without
 * the smiles plug-in to check the fallbacks.
 */
#include "fakes/messagewindow_world.h"
#include "fakes/smile_sets.h"
#include "support/recording_sink.h"
#include "textedit.h"
#include <weftline/logger/levels.h>
#include <zyl/settings/settingnames.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString const kFamily = QStringLiteral("DejaVu Serif");

// An editor in a shown, active host window, over the message-window world.
class EditorTest : public ::testing::Test
{
protected:
    // The flag goes straight to the world, since the plug-in must be present or absent before the
    // editor is created.
    explicit EditorTest(bool a_withSmiles = true)
        : world(a_withSmiles)
    {
        // The host itself takes focus, so Tab has somewhere to go when it leaves the only editor.
        host.setFocusPolicy(Qt::StrongFocus);
        editor = new CTextEdit(messageWindowPlugin(world), &host);
        (new QVBoxLayout(&host))->addWidget(editor);
        host.show();
        host.activateWindow();
        // Keyboard focus needs an active window, so the wait comes before setFocus().
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        editor->setFocus();
    }

    void setText(QString const& a_key, QVariant const& a_value)
    {
        world.settings->setSetting(a_key, a_value, NSettings::NText::groupName);
    }

    // The character formats of the document, one per character.
    QList<QTextCharFormat> formats() const
    {
        QList<QTextCharFormat> result;
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
            for (int at = 0; at < block.length() - 1; ++at) {
                // A cursor reports the format of the character before it, hence the position one
                // past the character. The block length counts the paragraph separator, which the
                // loop leaves out.
                QTextCursor cursor(editor->document());
                cursor.setPosition(block.position() + at + 1);
                result.append(cursor.charFormat());
            }
        return result;
    }

    void drop(QMimeData* a_data)
    {
        // Drag events of a scroll area arrive at its viewport, not at the editor. The enter event
        // goes first and must be accepted, as in a real drag. Both are sent synchronously, so the
        // caller can check the result at once, and the data stays the caller's.
        QPoint const middle = editor->viewport()->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, a_data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(middle, Qt::CopyAction, a_data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &dropped);
    }

    // Members are destroyed in reverse order: the host goes first and deletes the editor, its
    // child, while the world it uses still exists.
    MessageWindowWorld world;
    QWidget host;
    CTextEdit* editor = nullptr;
};

TEST_F(EditorTest, BlanksAreNoTextAndASmileIs)
{
    QSignalSpy exists(editor, &CTextEdit::textExists);
    editor->insertText(QStringLiteral(" \n\t "));
    // Stops the test before last() is called on an empty list.
    ASSERT_FALSE(exists.isEmpty());
    EXPECT_FALSE(exists.last().at(0).toBool());
    EXPECT_TRUE(editor->isEmpty());
    editor->clearMessage();
    editor->insertSmile(QStringLiteral(":)"));
    EXPECT_TRUE(exists.last().at(0).toBool());
    EXPECT_FALSE(editor->isEmpty());
}

TEST_F(EditorTest, TheFirstKeyTakesTheTextSettings)
{
    setText(NSettings::NText::color, QColor(Qt::blue));
    // Green is set by hand and must be overridden by the blue setting on the first key. Set again
    // after that, it must survive the second key, which shows that the settings are taken only
    // once.
    editor->setTextColor(Qt::green);
    QTest::keyClick(editor, Qt::Key_A);
    editor->setTextColor(Qt::green);
    QTest::keyClick(editor, Qt::Key_B);
    ASSERT_EQ(editor->toPlainText(), QStringLiteral("ab"));
    QList<QTextCharFormat> const typed = formats();
    EXPECT_EQ(typed.at(0).foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(typed.at(1).foreground().color(), QColor(Qt::green));
}

TEST_F(EditorTest, ATextSettingRestylesAllTextAndLeavesItSelected)
{
    editor->insertText(QStringLiteral("один"));
    editor->insertSmile(QStringLiteral(":)"));
    editor->setTextColor(Qt::green);
    editor->insertText(QStringLiteral("два"));
    setText(NSettings::NText::familyFont, kFamily + QStringLiteral(",14,-1,5,50,0,0,0,0,0"));
    setText(NSettings::NText::color, QColor(Qt::darkBlue));
    setText(NSettings::NText::backgroundColor, QColor(Qt::yellow));
    // The text was inserted in two colours with a smile between, so the loop shows that old
    // formats are replaced throughout, the smile's included.
    for (QTextCharFormat const& format : formats()) {
        EXPECT_EQ(format.font().family(), kFamily);
        EXPECT_EQ(format.font().pointSize(), 14);
        EXPECT_EQ(format.foreground().color(), QColor(Qt::darkBlue));
    }
    // The text is a single paragraph of 4 letters, a smile and 3 letters, so both sizes are 8 when
    // everything is selected.
    EXPECT_EQ(editor->textCursor().selectedText().size(), editor->toPlainText().size());
    // The inactive group is checked because the background must hold when the window lacks focus
    // too.
    EXPECT_EQ(editor->palette().color(QPalette::Inactive, QPalette::Base), QColor(Qt::yellow));

    // A bare family keeps the size; a broken description keeps the font.
    setText(NSettings::NText::familyFont, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(formats().first().font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(formats().first().font().pointSize(), 14);
    // Four fields are neither a bare family nor a full font description, so the previous family
    // must remain.
    setText(NSettings::NText::familyFont, QStringLiteral("a,b,c,d"));
    EXPECT_EQ(formats().first().font().family(), QStringLiteral("DejaVu Sans"));
}

TEST_F(EditorTest, TabsMoveTheFocusAndControlZUndoes)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (Case const& tab : { Case { Qt::Key_Tab, Qt::NoModifier }, Case { Qt::Key_Backtab, Qt::ShiftModifier } }) {
        // The previous round moved the focus to the host, so it is brought back first.
        editor->setFocus();
        ASSERT_TRUE(editor->hasFocus());
        QTest::keyClick(editor, tab.key, tab.modifiers);
        EXPECT_TRUE(host.hasFocus()) << tab.key;
        EXPECT_TRUE(editor->toPlainText().isEmpty()) << tab.key;
    }

    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("ab"));
    // Typed letters form one undo step: a single Ctrl+Z removes both and a single redo returns
    // both.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("ab"));
}

TEST_F(EditorTest, SmilesCopyAsTheirCodesAndPasteBackAsSmiles)
{
    editor->insertText(QStringLiteral("a "));
    editor->insertSmile(QStringLiteral(":)"));
    editor->insertText(QStringLiteral(" b"));
    editor->selectAll();
    editor->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a :) b"));
    // Plain text must be the only format offered; otherwise a paste could bring in html instead of
    // the codes.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList { QStringLiteral("text/plain") });

    editor->clearMessage();
    editor->paste();
    EXPECT_EQ(
        editor->toPlainText(), QStringLiteral("a ") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral(" b"));
    // Index 2 is the smile, after the letter and the space. The paste has recognised its code and
    // stored the name as the image name.
    QTextCharFormat const smile = formats().at(2);
    EXPECT_EQ(smile.objectType(), int(QTextFormat::ImageObject));
    EXPECT_EQ(smile.stringProperty(QTextFormat::ImageName), QStringLiteral("smile"));
}

TEST_F(EditorTest, DroppedFilesAreOfferedAndHtmlAloneInsertsNothing)
{
    QTemporaryFile first;
    QTemporaryFile second;
    // A temporary file has a name only once it is opened.
    ASSERT_TRUE(first.open() && second.open());
    QSignalSpy files(editor, &CTextEdit::filesDroped);
    QMimeData urls;
    urls.setUrls({ QUrl::fromLocalFile(first.fileName()), QUrl::fromLocalFile(second.fileName()) });
    // The text travels with the urls to show that files take precedence: the signal fires and
    // nothing is inserted.
    urls.setText(QStringLiteral("text too"));
    drop(&urls);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), (QStringList { first.fileName(), second.fileName() }));
    EXPECT_TRUE(editor->toPlainText().isEmpty());

    QMimeData html;
    html.setHtml(QStringLiteral("<b>жирный</b>"));
    drop(&html);
    // The count is still 1, so the html drop was not taken for files either.
    EXPECT_EQ(files.count(), 1);
    EXPECT_TRUE(editor->toPlainText().isEmpty());

    QMimeData text;
    text.setText(QStringLiteral("текст"));
    drop(&text);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("текст"));
}

// A smile as a document holds it, whether a table knows it or not.
void insertSmileImage(CTextEdit* a_editor, QString const& a_name)
{
    // Writes the image directly, because insertSmile() puts in the bare code when no table is
    // present.
    QTextImageFormat format;
    format.setName(a_name);
    a_editor->textCursor().insertText(QString(QChar::ObjectReplacementCharacter), format);
}

class EditorWithoutSmilesTest : public EditorTest
{
protected:
    EditorWithoutSmilesTest()
        : EditorTest(false)
    {
    }
};

TEST_F(EditorWithoutSmilesTest, CopyAndPasteGoOnWithSmileNames)
{
    // Empties the log first, so the count at the end covers this test alone.
    logRecords().take();
    editor->insertText(QStringLiteral("a "));
    insertSmileImage(editor, QStringLiteral("smile"));
    editor->selectAll();
    EXPECT_NO_THROW(editor->copy());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a *smile*"));

    editor->clearMessage();
    QApplication::clipboard()->setText(QStringLiteral("b :)"));
    EXPECT_NO_THROW(editor->paste());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("b :)"));
    // A smile picked by its code stays that code.
    editor->insertSmile(QStringLiteral(";)"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("b :);)"));
    std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
    // Copy, paste and insertSmile() all run without the plug-in, yet the warning must appear
    // exactly once.
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                  [](std::wstring const& a_line) { return a_line.find(L"No smiles plug-in") != std::wstring::npos; }),
        1);
}

} // namespace
