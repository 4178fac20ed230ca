/*
 * Tests the pop-ups made for protocol requests: authorisation, file offers, running transfers and
 * new mail. A request message is built over a scripted protocol side, the factory or the test
 * makes the pop-up, and buttons, links or emitted signals drive it. Results are read from the
 * side's list of answers, the recording GUI core and the settings. The fixture owns the protocol
 * sides, so a test can also destroy one under a live pop-up. Names, reasons and files carry markup
 * in several tests, to show that they stay text.
 */
#include "autorizepopup.h"
#include "checkmailpopup.h"
#include "fakes/request_fakes.h"
#include "filetransferpopup.h"
#include "incomfiletransferpopup.h"
#include "support/event_wait.h"
#include "support/layout_checks.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "support/texts/visible_texts.h"
#include <weftline/application/time_seam.h>
#include <weftline/logger/levels.h>
#include <zyl/popup/folderchooser.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

namespace {

using Type = IConnectionRequest::RequestType;

// Catches the addresses handed to the desktop services.
class CUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // The desktop services call this by name through the meta-object system, so it must remain a
    // slot called open that takes a QUrl.
    void open(QUrl const& a_url) { opened.append(a_url); }
};

// A Zyl contact under a caption of its own.
class CNamedZylContact : public CFakeZylContact
{
public:
    // Differs from the protocol contact's own name, "anya", so a test can see which of the two a
    // pop-up shows.
    QString caption() const override { return QStringLiteral("Аня"); }
};

// The labels that link to the received files.
QList<QLabel*> browseLinks(QWidget const* a_popup)
{
    QList<QLabel*> links;
    for (QLabel* const label : a_popup->findChildren<QLabel*>()) {
        // Found by the link's target and not by its caption, so the search doesn't depend on the
        // wording or the language.
        if (label->text().contains(QStringLiteral("href=\"browse\"")))
            links.append(label);
    }
    return links;
}

// What a rich text reads as on the screen.
QString shownText(QString const& a_html)
{
    // Escaped markup comes back as the characters typed, while real tags vanish, so a test can
    // tell text from markup in the result.
    QTextDocument document;
    document.setHtml(a_html);
    return document.toPlainText();
}

class RequestPopupTest : public testing::Test
{
protected:
    RequestPopupTest()
    {
        // Replaces the world's GUI core with one that also shows pop-ups, so that a pop-up made by
        // another reaches the same pool.
        world.application->gui = gui;
        sender = zylContact->add(QStringLiteral("anya"), QStringLiteral("111"));
        // The folder doesn't exist yet and lies two levels down, so code that saves there has to
        // create it first.
        setInbox(folder.filePath(QStringLiteral("incoming/files")));
    }
    ~RequestPopupTest() override
    {
        // The chooser is shared by the whole program and holds a test's lambda, which refers to
        // that test's locals, so it is cleared before the next test.
        NPopup::setFolderChooser(nullptr);
        // These are the pop-ups that other pop-ups made. The guarded pointers read null for those
        // already gone, and deleting null does nothing.
        for (QPointer<CPopupWindow> const& popup : gui->shown)
            delete popup.data();
        deleteLaterNow();
    }

    void setInbox(QString const& a_folder)
    {
        world.settings->setSharedSetting(NSettings::NProfile::inbox, a_folder, NSettings::NMain::groupName);
    }
    QString inbox() const
    {
        return world.settings->sharedSetting(NSettings::NProfile::inbox, NSettings::NMain::groupName).toString();
    }
    // A request of the type from the sender, with the parameters.
    Ptr<CFakeRequest> request(Type a_type, QHash<QString, QVariant> a_params, Ptr<ITalker> const& a_from)
    {
        // The fixture keeps each side alive, since the message only holds a guarded pointer. Every
        // call moves protocolSide to the newest side, so a test with two requests must save the
        // first pointer.
        sides.push_back(std::make_unique<CScriptedConnectionRequest>(a_type, std::move(a_params)));
        protocolSide = sides.back().get();
        return _new_ptr(new CFakeRequest(a_from, protocolSide));
    }
    // Goes through the factory, so the result is null for a type without a pop-up. An unshown
    // pop-up is in no pool, and the test has to delete it.
    QPointer<CQuestionPopup> popupFor(Type a_type, QHash<QString, QVariant> a_params = {})
    {
        return CRequestPopup::create(request(a_type, std::move(a_params), sender), gui);
    }
    static void deleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CGuiWorld world;
    Ptr<CPopupHostGuiCore> gui = _new_ptr(new CPopupHostGuiCore(world.application));
    Ptr<CNamedZylContact> zylContact = _new_ptr(new CNamedZylContact);
    Ptr<CFakeContact> sender;
    // Owned one by one, so that resetting an entry imitates a protocol side that disappears while
    // its pop-up is open.
    std::vector<std::unique_ptr<CScriptedConnectionRequest>> sides;
    // The newest.
    CScriptedConnectionRequest* protocolSide = nullptr;
    QTemporaryDir folder;
};

} // namespace

TEST_F(RequestPopupTest, eachRequestTypeGetsItsKindAndOthersNone)
{
    struct Case
    {
        int type;
        char const* kind;
    };
    // Type 2 has no pop-up, and the factory must answer it with null instead of a general one.
    Case const cases[] = {
        { 1, "CAutorizePopup" },
        { 2, nullptr },
        { 3, "CIncomFileTransferPopup" },
        { 4, "CFileTransferPopup" },
        { 5, "CCheckMailPopup" },
    };
    for (Case const& kindCase : cases) {
        SCOPED_TRACE(kindCase.type);
        std::unique_ptr<CQuestionPopup> const popup(popupFor(Type(kindCase.type)));
        if (!kindCase.kind) {
            EXPECT_FALSE(popup);
            continue;
        }
        ASSERT_TRUE(popup);
        // The class name comes from the meta-object, so a kind without its own Q_OBJECT would
        // report its base class here.
        EXPECT_STREQ(popup->metaObject()->className(), kindCase.kind);
    }
    EXPECT_FALSE(CRequestPopup::create(Ptr<IRequest>(), gui));
    Ptr<CFakeRequest> const orphan = request(IConnectionRequest::Authorization, {}, sender);
    // Destroys the side while the message lives on. Its request() then gives null, and the factory
    // must refuse it just as it refuses a null message.
    sides.pop_back();
    EXPECT_FALSE(CRequestPopup::create(orphan, gui));
}

TEST_F(RequestPopupTest, theAuthorisationNamesTheZylContactElseTheSenderAsText)
{
    QHash<QString, QVariant> const params { { NRequests::requestFrom, QStringLiteral("<b>x</b>") },
        { NRequests::requestReason, QStringLiteral("<img src=y>") } };
    std::unique_ptr<CQuestionPopup> const merged(popupFor(IConnectionRequest::Authorization, params));
    EXPECT_EQ(merged->questionFormat(), Qt::RichText);
    // The Zyl contact's caption wins over the name in the request and becomes a link, while the
    // reason is escaped. The text is rich, so an unescaped reason would load an image.
    EXPECT_EQ(merged->questionText(),
        QStringLiteral("<p>Запрос авторизации от  <a href=\"userInfo\">Аня</a> <br />&lt;img src=y&gt;</p><p><br /> "
                       "<p>Разрешить пользователю видеть Ваш статус и добавить Вас в свой контакт-лист?</p>"));

    // This contact belongs to no Zyl contact, so the name that came with the request is shown
    // instead, as text without effect.
    Ptr<CFakeContact> const stranger = _new_ptr(new CFakeContact(QStringLiteral("?"), QStringLiteral("222")));
    std::unique_ptr<CQuestionPopup> const unknown(
        CRequestPopup::create(request(IConnectionRequest::Authorization, params, stranger), gui));
    QString const shown = shownText(unknown->questionText());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Запрос авторизации от <b>x</b>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<img src=y>"))) << shown.toStdString();
    // The shared identity of questions keeps the pool from refusing a second request while the
    // first is open.
    EXPECT_EQ(unknown->id(), QStringLiteral("anyQuestion"));
}

TEST_F(RequestPopupTest, eachAuthorisationAnswerReachesTheRequestOnceAndCloses)
{
    struct Case
    {
        QMessageBox::StandardButton button;
        QString answer;
    };
    Case const cases[] = {
        { QMessageBox::Yes, QStringLiteral("accept:Авторизация одобрена") },
        { QMessageBox::No,
            QStringLiteral("reject:Ничто не даётся нам так дёшево и не ценится так дорого, как вежливость.") },
        { QMessageBox::Ignore, QStringLiteral("ignore") },
    };
    for (Case const& answerCase : cases) {
        SCOPED_TRACE(answerCase.answer.toStdString());
        Ptr<CFakeRequest> const message = request(IConnectionRequest::Authorization, {}, sender);
        QPointer<CQuestionPopup> const popup = CRequestPopup::create(message, gui);
        gui->host.showPopup(popup);
        popup->getButton(answerCase.button)->click();
        // The whole list is compared, so a second answer sent by the same click would fail the
        // test as well as a wrong one.
        EXPECT_EQ(protocolSide->answers, QStringList({ answerCase.answer }));
        deleteLaterNow();
        EXPECT_TRUE(popup.isNull());
        // Answering also marks the message read, which the click must do along with the reply and
        // the closing.
        EXPECT_TRUE(message->isReaded());
        EXPECT_TRUE(gui->host.pool.popups().isEmpty());
    }
}

// A pop-up of fixed width must grow until its wrapped question shows whole:
// the authorisation text used to lose its last line, and the file offer's
// first line ran past the right edge.
TEST_F(RequestPopupTest, aShownPopupGivesItsWrappedTextTheHeightItNeeds)
{
    // A long folder name forces the file offer's text to wrap, which is the case where too small a
    // height would cut it.
    QString const inbox = folder.filePath(QStringLiteral("Входящие файлы от друзей и коллег по работе"));
    ASSERT_TRUE(QDir().mkpath(inbox));
    setInbox(inbox);
    for (Type const type : { IConnectionRequest::Authorization, IConnectionRequest::IncomingFiles }) {
        SCOPED_TRACE(int(type));
        std::unique_ptr<CQuestionPopup> const popup(popupFor(type,
            { { NRequests::requestReason, QStringLiteral("Добавьте меня, пожалуйста, в свой список") },
                { NRequests::filesSize, 2048 } }));
        ASSERT_TRUE(popup);
        // The test still owns the pop-up while the pool lists it; its deletion at the end of the
        // pass takes it off the list.
        gui->host.showPopup(popup.get());
        // Lets the posted layout work finish, so that the heights measured below are the final
        // ones.
        QCoreApplication::processEvents();
        QStringList const cut = layoutFaults(popup.get()).filter(QStringLiteral("cut: QLabel"));
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        for (QLabel const* const label : popup->findChildren<QLabel*>()) {
            if (!label->wordWrap() || !label->isVisible())
                continue;
            // For a wrapped label the needed height depends on its width, so it is asked for at
            // the width the layout really gave it.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
}

// Each request's pop-up reads in Russian through the program's translation;
// only the sender's name and the offered file stay as they came.
TEST_F(RequestPopupTest, eachRequestsPopupShowsOnlyTheProgramsOwnWords)
{
    // Kept alive through the whole test, because the pop-ups are built and read inside the loop
    // under this translation.
    visibleTexts::ProgramTranslation const translation;
    ASSERT_TRUE(translation.loaded());
    for (Type const type : { IConnectionRequest::Authorization, IConnectionRequest::IncomingFiles,
             IConnectionRequest::OutgoingFiles, IConnectionRequest::NewMail }) {
        SCOPED_TRACE(int(type));
        std::unique_ptr<CQuestionPopup> const popup(popupFor(
            type, { { NRequests::requestReason, QStringLiteral("Добавьте меня") }, { NRequests::filesSize, 2048 } }));
        ASSERT_TRUE(popup);
        gui->host.showPopup(popup.get());
        QStringList const texts = visibleTexts::of(popup.get());
        // The sender's caption is in Latin letters and is passed as the one allowed exception;
        // anything else reported is text that the translation doesn't cover.
        EXPECT_EQ(visibleTexts::foreign(texts, { sender->caption() }), QStringList())
            << texts.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(RequestPopupTest, theSendersLinkOpensTheContactsInformation)
{
    std::unique_ptr<CQuestionPopup> const popup(popupFor(IConnectionRequest::Authorization));
    // Throws away what building the pop-up may have recorded, so that the count after the link is
    // the link's own.
    gui->takeRequests();
    auto* const authorisation = qobject_cast<CAutorizePopup*>(popup.get());
    // A target the pop-up doesn't know must do nothing, not fall through to the contact's
    // information.
    authorisation->onLink(QStringLiteral("elsewhere"));
    EXPECT_TRUE(gui->takeRequests().empty());
    authorisation->onLink(QStringLiteral("userInfo"));
    std::vector<CRecordingGuiCore::Request> const requests = gui->takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, QStringLiteral("openInfo"));
    // The information is opened for the protocol contact that sent the request, not for the Zyl
    // contact whose caption the link shows.
    EXPECT_EQ(requests[0].subject, Ptr<ISmartObject>(sender));
}

TEST_F(RequestPopupTest, aFileOffersSizeIsShownInWholeKilobytes)
{
    struct Case
    {
        QVariant bytes;
        char const* shown;
    };
    // Bytes are divided by 1024 and cut, with 1 as the least: 500 gives 1, 1536 gives 1, 2048
    // gives 2. Zero or a negative size leaves the line out. 3 << 30 is 3221225472 bytes, or
    // 3145728 Kb, and 2^63 bytes are 2^53 Kb, which a signed reading would turn negative.
    Case const cases[] = {
        { 0, nullptr },
        { -5, nullptr },
        { 500, "Размер файла(ов) <strong> 1 Kb.</strong>" },
        { 1536, "Размер файла(ов) <strong> 1 Kb.</strong>" },
        { 2048, "Размер файла(ов) <strong> 2 Kb.</strong>" },
        // Past what 32 bits hold, and past what a signed 64 bits hold.
        { 3LL << 30, "Размер файла(ов) <strong> 3145728 Kb.</strong>" },
        { quint64(1) << 63, "Размер файла(ов) <strong> 9007199254740992 Kb.</strong>" },
    };
    for (Case const& sizeCase : cases) {
        SCOPED_TRACE(sizeCase.bytes.toString().toStdString());
        std::unique_ptr<CQuestionPopup> const popup(
            popupFor(IConnectionRequest::IncomingFiles, { { NRequests::filesSize, sizeCase.bytes } }));
        QString const text = popup->questionText();
        if (sizeCase.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(sizeCase.shown))) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QStringLiteral("файл(ы)<br/></p>"))) << text.toStdString();
    }
}

TEST_F(RequestPopupTest, aFileOfferNamesTheSenderAndTheSaveFolderAsText)
{
    QString const saveFolder = folder.filePath(QStringLiteral("<i>in</i>"));
    setInbox(saveFolder);
    Ptr<CFakeContact> const stranger = _new_ptr(new CFakeContact(QStringLiteral("?"), QStringLiteral("222")));
    std::unique_ptr<CQuestionPopup> const popup(
        CRequestPopup::create(request(IConnectionRequest::IncomingFiles,
                                  { { NRequests::requestFrom, QStringLiteral("<b>x</b>") },
                                      { NRequests::filesList, QStringList { QStringLiteral("<i>a<b>.txt") } } },
                                  stranger),
            gui));
    // Making the offer already creates the folder, before any button is pressed, so the path it
    // shows exists.
    EXPECT_TRUE(QDir(saveFolder).exists());
    // The files stand in a plain text label of their own, found by object name, so their names
    // need no escaping there, unlike those in the rich question text.
    auto* const files = popup->findChild<QLabel*>(QStringLiteral("offeredFiles"));
    ASSERT_TRUE(files);
    EXPECT_EQ(files->text(), QStringLiteral("Файл(ы): <i>a<b>.txt"));
    EXPECT_EQ(files->textFormat(), Qt::PlainText);
    QString const shown = shownText(popup->questionText());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Пользователь <b>x</b> передает вам файл(ы)"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(saveFolder)) << shown.toStdString();
    // The question must still close the text after a folder name that looks like an opened tag.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Принять?"))) << shown.toStdString();
}

// A list of thousands of names is cut to the first few and the count of
// the others, and to the width of the pop-up.
TEST_F(RequestPopupTest, aLongListOfFilesIsShownInOneLineThatFitsThePopup)
{
    world.settings->setSetting(NSettings::NNotification::width, 400, NSettings::NNotification::groupName);
    QStringList names;
    // Three names are shown and the others counted: 20000 - 3 = 19997.
    for (int index = 0; index < 20000; ++index)
        names << QStringLiteral("file-with-a-long-name-%1.txt").arg(index);
    QHash<QString, QVariant> const params { { NRequests::requestFrom, QStringLiteral("222") },
        { NRequests::filesList, names } };
    std::unique_ptr<CQuestionPopup> const offer(popupFor(IConnectionRequest::IncomingFiles, params));
    // Built directly, because the factory would make the offer pop-up for this type and not the
    // transfer one.
    std::unique_ptr<CQuestionPopup> const transfer(
        new CFileTransferPopup(request(IConnectionRequest::IncomingFiles, params, sender), gui, QString()));
    for (auto const& [popup, labelName] :
        { std::pair { offer.get(), "offeredFiles" }, std::pair { transfer.get(), "transferSubject" } }) {
        SCOPED_TRACE(labelName);
        auto* const label = popup->findChild<QLabel*>(QString::fromLatin1(labelName));
        ASSERT_TRUE(label);
        // The transfer's label has a line about the peer above the files and the offer's has not,
        // so the last line is the one to compare in both.
        QString const line = label->text().section(QLatin1Char('\n'), -1);
        EXPECT_TRUE(line.startsWith(QStringLiteral("Файл(ы): file"))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral(" и ещё 19997"))) << line.toStdString();
        // The ellipsis shows that the names were shortened, while the count at the end of the line
        // had to stay whole.
        EXPECT_TRUE(line.contains(QChar(0x2026))) << line.toStdString();
        QMargins const margins = popup->layout()->contentsMargins();
        // The room for the line is the pop-up's contents without the layout's margins; a line any
        // wider would be cut or would stretch the pop-up.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line),
            popup->contentsRect().width() - margins.left() - margins.right());
    }
}

TEST_F(RequestPopupTest, yesWithoutASaveFolderAsksForOneAndAcceptsIntoIt)
{
    // A file where the folder must go: it cannot be created.
    QString const blocked = folder.filePath(QStringLiteral("file"));
    // Opening for writing creates the file, and the temporary closes it at once. No folder can be
    // made under a plain file, so paths below it fail on purpose.
    QFile(blocked).open(QIODevice::WriteOnly);
    QString const chosen = folder.filePath(QStringLiteral("chosen"));
    struct Case
    {
        char const* what;
        QString answer;
        QString warning;
    };
    // Two settings give no usable folder: an empty one, and one whose path runs through the plain
    // file. Both must lead to the chooser.
    for (QString const& inboxSetting : { QString(), blocked + QStringLiteral("/inbox") }) {
        // The list of shown pop-ups grows over the passes of the loop, so new ones are counted
        // from here and not from zero.
        int const shownBefore = gui->shown.size();
        // An empty answer is the user's cancel and must be silent; a folder that can't be created
        // must give exactly one warning.
        for (Case const& step : { Case { "cancelled", QString(), QString() },
                 Case { "cannot be made", blocked + QStringLiteral("/chosen"),
                     QStringLiteral("Не удалось создать папку для сохранения файлов") } }) {
            SCOPED_TRACE(inboxSetting.toStdString() + " " + step.what);
            setInbox(inboxSetting);
            QPointer<CQuestionPopup> const popup = popupFor(IConnectionRequest::IncomingFiles);
            gui->host.showPopup(popup);
            int asked = 0;
            NPopup::setFolderChooser([&] { return ++asked, step.answer; });
            popup->getButton(QMessageBox::Yes)->click();
            deleteLaterNow();
            // The user is asked once per press. The request stays unanswered, the question stays
            // open and the setting keeps its old value, so Yes can simply be pressed again.
            EXPECT_EQ(asked, 1);
            EXPECT_TRUE(protocolSide->answers.isEmpty());
            // Checked after the flush of pending deletions, so a question that had scheduled its
            // own end would be noticed here.
            ASSERT_FALSE(popup.isNull());
            EXPECT_TRUE(popup->isVisible());
            EXPECT_EQ(inbox(), inboxSetting);
            std::vector<QPair<QString, QString>> warnings;
            if (!step.warning.isEmpty())
                warnings.push_back({ QStringLiteral("Ошибка"), step.warning });
            EXPECT_EQ(gui->takeWarnings(), warnings);
            EXPECT_EQ(gui->shown.size(), shownBefore);
            delete popup;
        }
        setInbox(inboxSetting);
        QPointer<CQuestionPopup> const popup = popupFor(IConnectionRequest::IncomingFiles);
        gui->host.showPopup(popup);
        NPopup::setFolderChooser([&] { return chosen; });
        popup->getButton(QMessageBox::Yes)->click();
        deleteLaterNow();
        // The chosen folder goes three ways: to the request as the text of the answer, into the
        // setting for later offers, and to a new progress pop-up.
        EXPECT_EQ(protocolSide->answers, QStringList({ QStringLiteral("accept:") + chosen }));
        EXPECT_EQ(inbox(), chosen);
        EXPECT_TRUE(popup.isNull());
        EXPECT_EQ(gui->shown.size(), shownBefore + 1);
        EXPECT_TRUE(gui->takeWarnings().empty());
    }
}

TEST_F(RequestPopupTest, yesWithASaveFolderAcceptsAndShowsTheProgressThroughTheHost)
{
    QPointer<CQuestionPopup> const offer = popupFor(IConnectionRequest::IncomingFiles);
    gui->host.showPopup(offer);
    offer->getButton(QMessageBox::Yes)->click();
    // The folder of the setting doesn't exist at first but can be created, so no chooser and no
    // warning come up and the answer carries its path.
    EXPECT_EQ(protocolSide->answers, QStringList({ QStringLiteral("accept:") + inbox() }));
    deleteLaterNow();
    EXPECT_TRUE(offer.isNull());
    // The offer was shown directly through the host and is not in this list; the one entry is the
    // pop-up that the offer made.
    ASSERT_EQ(gui->shown.size(), 1);
    auto* const progress = qobject_cast<CFileTransferPopup*>(gui->shown[0].data());
    ASSERT_TRUE(progress);
    // The offer has left the pool and the progress pop-up has joined it, so the two never stay
    // stacked together.
    EXPECT_EQ(gui->host.pool.popups(), QList<CPopupWindow*>({ progress }));
    EXPECT_EQ(progress->questionText(), QStringLiteral("Устанавливается соединение\n"));
    EXPECT_TRUE(gui->takeWarnings().empty());
}

TEST_F(RequestPopupTest, theChosenSaveFolderIsKeptAndShownAndACancelChangesNothing)
{
    std::unique_ptr<CQuestionPopup> const popup(popupFor(IConnectionRequest::IncomingFiles));
    auto* const offer = qobject_cast<CIncomFileTransferPopup*>(popup.get());
    QString const before = inbox();
    // An empty result from the chooser means a cancel, and the old folder must survive it.
    NPopup::setFolderChooser([] { return QString(); });
    offer->onLink(QStringLiteral("saveAs"));
    EXPECT_EQ(inbox(), before);
    QString const chosen = folder.filePath(QStringLiteral("chosen"));
    NPopup::setFolderChooser([&] { return chosen; });
    offer->onLink(QStringLiteral("saveAs"));
    EXPECT_EQ(inbox(), chosen);
    EXPECT_TRUE(shownText(offer->questionText()).contains(chosen));
    // This is the text that accepting sends to the request, so it has to follow the new folder
    // along with the setting and the question.
    EXPECT_EQ(offer->confirmMessage(), chosen);
}

TEST_F(RequestPopupTest, theProgressFollowsTheTransferToItsEnd)
{
    std::unique_ptr<CQuestionPopup> const popup(
        new CFileTransferPopup(request(IConnectionRequest::IncomingFiles, {}, sender), gui, folder.path()));
    auto* const fileBar = popup->findChild<QProgressBar*>(QStringLiteral("fileProgress"));
    auto* const totalBar = popup->findChild<QProgressBar*>(QStringLiteral("totalProgress"));
    ASSERT_TRUE(fileBar && totalBar);
    emit protocolSide->started();
    // The arguments are the file's name, its done and full size, then the total done and full. 50
    // of 100 sets the file bar to 50, and 1 of 4 sets the total bar to 25.
    emit protocolSide->progress(QStringLiteral("a.txt"), 50, 100, 1, 4);
    EXPECT_EQ(popup->questionText(), QStringLiteral("Передача файла:\n a.txt"));
    EXPECT_EQ(fileBar->value(), 50);
    EXPECT_EQ(totalBar->value(), 25);

    // Drops the records made so far, so the single line expected below can only come from the next
    // progress signal.
    logRecords().take();
    // An empty file has size 0 and must not be divided by: its bar goes to 0 and one debug line
    // tells of it, while the total still moves to 2 of 4, or 50.
    emit protocolSide->progress(QStringLiteral("b.txt"), 0, 0, 2, 4);
    EXPECT_EQ(fileBar->value(), 0);
    EXPECT_EQ(totalBar->value(), 50);
    std::vector<std::wstring> const lines = logRecords().take(mlog::LL_DEBUG);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"fileSize > 0"), std::wstring::npos);

    emit protocolSide->complete();
    EXPECT_EQ(popup->questionText(),
        QStringLiteral("Передача файлов завершена. Для просмотра файлов воспользуйтесь нижеследующей ссылкой."));
    EXPECT_EQ(popup->getButton(QMessageBox::Cancel)->text(), QStringLiteral("Закрыть"));
    // Finishing a transfer sends nothing back; an answer here would reach a request that is
    // already done.
    EXPECT_TRUE(protocolSide->answers.isEmpty());
}

TEST_F(RequestPopupTest, aSentTransferEndsWithoutTheLinkAndItsButtonOnlyCloses)
{
    QPointer<CQuestionPopup> const popup = popupFor(IConnectionRequest::OutgoingFiles);
    gui->host.showPopup(popup);
    EXPECT_EQ(popup->getButton(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_TRUE(browseLinks(popup).isEmpty());
    emit protocolSide->complete();
    EXPECT_EQ(popup->questionText(), QStringLiteral("Передача файлов завершена."));
    // After the end the same button changes from cancelling to closing, so pressing it must not
    // send a late reject.
    popup->getButton(QMessageBox::Cancel)->click();
    deleteLaterNow();
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(protocolSide->answers.isEmpty());
}

// Each way a transfer ends is told in the pop-up, which stays until the
// user closes it; a cancel or the connecting limit calls the transfer off.
TEST_F(RequestPopupTest, everyEndOfATransferIsShownUntilClosed)
{
    // Each case holds a way to end the transfer, the text it must leave and the answers the
    // protocol side may see.
    struct Case
    {
        char const* name;
        std::function<void(CQuestionPopup*)> end;
        char const* outcome;
        QStringList answers;
    };
    QString const reject = QStringLiteral("reject:");
    Case const cases[] = {
        { "failed", [this](CQuestionPopup*) { emit protocolSide->failed(); }, "Передача файлов прервана.", {} },
        { "gone", [this](CQuestionPopup*) { sides.back().reset(); }, "Передача файлов прервана.", {} },
        { "contested",
            [this](CQuestionPopup*) {
                // The reason is stored before the signal, because it has to be there when the
                // pop-up learns of the failure and picks its text.
                protocolSide->setParameterValue(NRequests::transferFailure, NRequests::failureContested);
                emit protocolSide->failed();
            },
            "Передача файлов прервана: файлы пытался получить кто-то, кроме получателя.", {} },
        { "cancelled", [](CQuestionPopup* a_popup) { a_popup->getButton(QMessageBox::Cancel)->click(); },
            "Передача файлов отменена.", { reject } },
    };
    for (Case const& endCase : cases) {
        for (Type const type : { IConnectionRequest::IncomingFiles, IConnectionRequest::OutgoingFiles }) {
            SCOPED_TRACE(std::string(endCase.name) + " " + std::to_string(int(type)));
            QPointer<CQuestionPopup> const popup(new CFileTransferPopup(request(type, {}, sender), gui, folder.path()));
            // Kept apart from the unique pointer, because one of the cases resets that and the
            // check below asks the owner whether the side still exists.
            CScriptedConnectionRequest* const side = protocolSide;
            gui->host.showPopup(popup);
            emit side->started();
            emit side->progress(QStringLiteral("a.txt"), 50, 100, 50, 100);
            endCase.end(popup);
            // A pop-up that closed itself at the end would be deleted here, so the check that
            // follows proves that it waits for the user.
            deleteLaterNow();
            ASSERT_FALSE(popup.isNull());
            EXPECT_EQ(popup->questionText(), QString::fromUtf8(endCase.outcome));
            EXPECT_EQ(popup->getButton(QMessageBox::Cancel)->text(), QStringLiteral("Закрыть"));
            // With the side destroyed there is nothing to emit from, so the late signal and the
            // closing are skipped; the pool still lists that pop-up.
            if (!sides.back())
                continue;
            // Nothing later changes the outcome, and the button only closes.
            emit side->complete();
            EXPECT_EQ(popup->questionText(), QString::fromUtf8(endCase.outcome));
            popup->getButton(QMessageBox::Cancel)->click();
            deleteLaterNow();
            EXPECT_TRUE(popup.isNull());
            // Compared after the closing press, so a cancelled transfer still shows one reject and
            // the others none.
            EXPECT_EQ(side->answers, endCase.answers);
        }
    }
}

TEST_F(RequestPopupTest, aTransferThatDoesNotStartInTimeIsCalledOff)
{
    // Set before the pop-ups are made, so that their limit for connecting is shortened from the
    // start.
    timeSeam::CScopedScale const fast(0.001);
    QPointer<CQuestionPopup> const waiting(
        new CFileTransferPopup(request(IConnectionRequest::OutgoingFiles, {}, sender), gui, QString()));
    // Saved now, because the next request moves protocolSide to the other transfer.
    CScriptedConnectionRequest* const silent = protocolSide;
    QPointer<CQuestionPopup> const running(
        new CFileTransferPopup(request(IConnectionRequest::IncomingFiles, {}, sender), gui, folder.path()));
    // Starting ends the wait for a connection, so the limit must no longer touch this transfer.
    emit protocolSide->started();
    QString const calledOff = QStringLiteral("Соединение не установлено.");
    // The text changes only when the limit runs out, and the reject checked next shows that the
    // protocol side was told as well.
    EXPECT_TRUE(eventWait::until([&] { return waiting->questionText() == calledOff; }));
    EXPECT_EQ(silent->answers, QStringList({ QStringLiteral("reject:") }));
    EXPECT_EQ(waiting->getButton(QMessageBox::Cancel)->text(), QStringLiteral("Закрыть"));
    // The started one has long passed its limit by now.
    EXPECT_EQ(running->questionText(), QStringLiteral("Устанавливается соединение\n"));
    EXPECT_TRUE(protocolSide->answers.isEmpty());
    // Neither pop-up was given to the host, so no pool deletes them.
    delete waiting.data();
    delete running.data();
}

// Who and what from the start, as text: the files of a sent transfer are
// paths, those of an offer names from the network.
TEST_F(RequestPopupTest, theTransferNamesItsPeerAndFilesAsText)
{
    // Wide enough for every name whole.
    world.settings->setSetting(NSettings::NNotification::width, 800, NSettings::NNotification::groupName);
    Ptr<CFakeContact> const stranger = _new_ptr(new CFakeContact(QStringLiteral("?"), QStringLiteral("222")));
    struct Case
    {
        Type type;
        QHash<QString, QVariant> params;
        Ptr<ITalker> from;
        QString subject;
    };
    QString const tagged = QStringLiteral("<b>x<img src=y>.txt");
    // A sent transfer says whom it goes to and cuts paths to file names; a received one says whom
    // it comes from. The sender's Zyl caption replaces "111", the stranger keeps "222", and
    // without a list of files the second line is left out whole.
    Case const cases[] = {
        { IConnectionRequest::OutgoingFiles,
            { { NRequests::requestFrom, QStringLiteral("111") },
                { NRequests::filesList,
                    QStringList { QStringLiteral("/home/me/a.txt"), QStringLiteral("/tmp/b.png") } } },
            sender, QStringLiteral("Кому: Аня\nФайл(ы): a.txt, b.png") },
        { IConnectionRequest::IncomingFiles,
            { { NRequests::requestFrom, QStringLiteral("222") }, { NRequests::filesList, QStringList { tagged } } },
            stranger, QStringLiteral("От: 222\nФайл(ы): ") + tagged },
        { IConnectionRequest::IncomingFiles, { { NRequests::requestFrom, QStringLiteral("222") } }, stranger,
            QStringLiteral("От: 222") },
    };
    for (Case const& subjectCase : cases) {
        SCOPED_TRACE(subjectCase.subject.toStdString());
        std::unique_ptr<CQuestionPopup> const popup(
            new CFileTransferPopup(request(subjectCase.type, subjectCase.params, subjectCase.from), gui, QString()));
        auto* const label = popup->findChild<QLabel*>(QStringLiteral("transferSubject"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), subjectCase.subject);
        // The format matters as much as the text: the tagged name would otherwise be drawn as
        // markup though the label's string is right.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

// A received file whose name the folder already held is saved as "a (1).txt":
// once done, the pop-up names the files the user will find there.
TEST_F(RequestPopupTest, aReceivedTransferNamesTheFilesAsSaved)
{
    std::unique_ptr<CQuestionPopup> const popup(
        new CFileTransferPopup(request(IConnectionRequest::IncomingFiles,
                                   { { NRequests::filesList, QStringList { QStringLiteral("privet.txt") } } }, sender),
            gui, folder.path()));
    auto* const label = popup->findChild<QLabel*>(QStringLiteral("transferSubject"));
    ASSERT_TRUE(label);
    emit protocolSide->started();
    // The signal carries the full path of the saved file, from which only the name is shown, in
    // place of the "privet.txt" that was offered.
    emit protocolSide->progress(folder.filePath(QStringLiteral("privet (1).txt")), 10, 10, 10, 10);
    emit protocolSide->complete();
    EXPECT_EQ(label->text(), QStringLiteral("От: Аня\nФайл(ы): privet (1).txt"));
}

TEST_F(RequestPopupTest, browsingOpensTheSaveFolderInTheFileManager)
{
    CUrlCatcher catcher;
    // Takes over file addresses for the whole program, so opening the folder lands in the catcher
    // and starts no file manager.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    std::unique_ptr<CQuestionPopup> const popup(
        new CFileTransferPopup(request(IConnectionRequest::IncomingFiles, {}, sender), gui, folder.path()));
    QList<QLabel*> const links = browseLinks(popup.get());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(shownText(links[0]->text()), QStringLiteral("Обзор..."));
    // Emits the label's own signal with the link's target, which spares the test from finding the
    // link's place for a mouse click.
    emit links[0]->linkActivated(QStringLiteral("browse"));
    // The handler serves the whole program, so it is taken off again before the catcher goes and
    // other tests run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(catcher.opened, QList<QUrl>({ QUrl::fromLocalFile(folder.path()) }));
}

TEST_F(RequestPopupTest, aMailNoticeIsPlainTextWithoutIgnoreAndOnePerMailBox)
{
    // The address holds both something like a tag and a "%2". Filling the sentence in one value
    // after another would put the count 3 into the address, so it must come out unchanged.
    QHash<QString, QVariant> const params { { NRequests::requestFrom, QStringLiteral("me@mail.ru <%2>") },
        { NRequests::mailCount, 3 } };
    QPointer<CQuestionPopup> const popup = popupFor(IConnectionRequest::NewMail, params);
    // Saved before the second notice is made, as that one gets a side of its own.
    CScriptedConnectionRequest const* const mailBox = protocolSide;
    std::unique_ptr<CQuestionPopup> const second(popupFor(IConnectionRequest::NewMail, params));
    EXPECT_EQ(popup->id(), QStringLiteral("checkMailme@mail.ru <%2>"));
    // The identity ends in the address, so two notices for one mail box are duplicates to the
    // pool, while another box gives another identity.
    EXPECT_EQ(second->id(), popup->id());
    EXPECT_EQ(popup->questionFormat(), Qt::PlainText);
    EXPECT_EQ(popup->questionText(),
        QStringLiteral("Почтовый ящик me@mail.ru <%2>.\nВ Вашем почтовом яшике 3 непрочитанных сообщений. Открыть "
                       "браузер для просмотра писем? "));
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Почта"));
    gui->host.showPopup(popup);
    // The button exists but is hidden, so it is checked after the showing, which could have
    // brought it back.
    EXPECT_TRUE(popup->getButton(QMessageBox::Ignore)->isHidden());
    popup->getButton(QMessageBox::Yes)->click();
    EXPECT_EQ(mailBox->answers, QStringList({ QStringLiteral("accept:") }));
    deleteLaterNow();
    EXPECT_TRUE(popup.isNull());
}

#include "requestpopup_test.moc"
