/*
 * Hands made-up messages straight to a plain message view, with no chat window around it, and
 * reads the outcome back from its text and its document rather than from pixels. The view takes
 * the message-window plug-in from the world's kernel. In both tests the world is declared first,
 * so the view is destroyed before the world it draws on.
 */
#include "fakes/fake_message.h"
#include "fakes/messagewindow_world.h"
#include "messageview.h"
#include <zyl/plugin/pluginnames.h>

#include <QDate>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <gtest/gtest.h>

namespace {

// The history's plain view writes a late message between the blocks of its
// neighbours in time, and never follows a link itself.
TEST(PlainMessageViewTest, AMessageStandsBetweenItsNeighboursInTime)
{
    MessageWindowWorld world;
    world.signOn({ QStringLiteral("300") });
    CMessageView view(world.kernel.core->pluginManager()->_plugin(NPluginNames::messageWindow), nullptr);
    Ptr<IContact> const contact = world.contact(QStringLiteral("300"));
    QDateTime const start(QDate(2024, 3, 1), QTime(10, 0));
    view.addMessage(fakeIncoming(contact, QStringLiteral("первое"), start));
    view.addMessage(fakeIncoming(contact, QStringLiteral("третье"), start.addSecs(120)));
    // The message of 10:01 arrives after those of 10:00 and 10:02, so only a place chosen by time
    // can make it second.
    view.addMessage(fakeIncoming(contact, QStringLiteral("второе"), start.addSecs(60)));

    QStringList const lines = view.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << view.toPlainText().toStdString();
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("первое")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("второе")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("третье")));

    EXPECT_FALSE(view.openLinks());
    // The signal stands in for a click on a link. A view that followed it would get a source and
    // lose its text.
    emit view.anchorClicked(QUrl(QStringLiteral("Template.html")));
    EXPECT_TRUE(view.source().isEmpty());
    EXPECT_EQ(view.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
}

// A received message may name any file or device as a picture, and the
// history keeps the name: the view shows the smile set's pictures alone and
// writes every other name as text, reading nothing.
TEST(PlainMessageViewTest, PicturesComeFromTheSmileSetAloneAndOtherNamesStayText)
{
    QTemporaryDir folder;
    QString const picture = folder.filePath(QStringLiteral("picture.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture must really exist: with no file to read, the checks for an empty resource would
    // pass whatever the view did.
    ASSERT_TRUE(image.save(picture));
    MessageWindowWorld world;
    world.signOn({ QStringLiteral("300") });
    CMessageView view(world.kernel.core->pluginManager()->_plugin(NPluginNames::messageWindow), nullptr);
    view.addMessage(fakeFormatted(world.contact(QStringLiteral("300")),
        QStringLiteral("<mm><p>a<sm>%1</sm>b<sm v=\"x&lt;\">%1:v</sm><sm>wink</sm></p></mm>").arg(picture),
        QDateTime(QDate(2024, 3, 1), QTime(10, 0))));
    view.resize(400, 300);
    // Grabbing paints the view, so a picture that is loaded only on drawing would be asked for
    // before the checks.
    view.grab();

    QStringList pictures;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures << it.fragment().charFormat().toImageFormat().name();
    EXPECT_EQ(pictures, QStringList { QStringLiteral("wink") });
    // A name outside the set is written between asterisks, unless its v attribute gives a text:
    // that one appears instead, unescaped, so "x&lt;" reads "x<".
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("a*%1*bx<").arg(picture)))
        << view.toPlainText().toStdString();
    // Resources are kept by URL, so both the bare path and its file URL are looked up.
    for (QUrl const& name : { QUrl(picture), QUrl::fromLocalFile(picture) })
        EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, name).isValid())
            << name.toString().toStdString();
}

} // namespace
