/*
 * Drives a CSelectContact popup through its possible endings: OK with a choice, OK with nothing
 * selected, and closing without an answer. The fixture fills a fake contact with three entries,
 * shows the popup through a host, and collects both outcomes of the popup's result in chosen and
 * failures. Tests pump posted events before they read those two members or check that the popup is
 * gone.
 */
#include "fakes/popup_fakes.h"
#include "fakes/popup_host.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/logger/levels.h>
#include <zyl/popup/selectcontact.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class SelectContactTest : public testing::Test
{
protected:
    SelectContactTest()
    {
        person = _new_ptr(new CFakeZylContact);
        for (auto const& [caption, uin] : { std::pair("Аня", "111"), std::pair("Anna", "222"), std::pair("A", "333") })
            person->add(QString::fromUtf8(caption), QString::fromUtf8(uin));
        popup = new CSelectContact(
            person, QStringLiteral("Выбирите контакт"), world.gui, CPopupWindow::Center, QString());
        // Both callbacks capture this and are attached before the popup is shown, so no outcome
        // can slip past them.
        popup->result()._add_callback([this](Ptr<IContact> a_contact) { chosen.append(a_contact); });
        popup->result()._add_exception_callback([this](sequence::exception) { ++failures; });
        host.showPopup(popup);
        // Discards whatever setup logged, so a later take() sees only records from the test
        // itself.
        logRecords().take();
    }
    ~SelectContactTest() override
    {
        // The QPointer is null if the test already destroyed the popup, which makes this delete a
        // no-op. Pumping afterwards lets late callbacks run while chosen and failures still exist.
        delete popup;
        processPostedEvents();
    }
    void press(QDialogButtonBox::StandardButton a_button)
    {
        popup->findChild<QDialogButtonBox*>()->button(a_button)->click();
        processPostedEvents();
    }

    CGuiWorld world;
    CPopupHost host;
    Ptr<CFakeZylContact> person;
    QPointer<CSelectContact> popup;
    QList<Ptr<IContact>> chosen;
    int failures = 0;
};

} // namespace

TEST_F(SelectContactTest, offersEveryProtocolContactInIteratorOrder)
{
    QComboBox const* const box = popup->choiceBox();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Аня (111)"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("Anna (222)"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("A (333)"));
    EXPECT_EQ(world.gui->takeCentred().size(), 1);
    // A centred popup is handed to the gui, seen in takeCentred(), and does not join the pool's
    // list.
    EXPECT_TRUE(host.pool.popups().isEmpty());
}

TEST_F(SelectContactTest, okCompletesTheResultWithTheChosenContact)
{
    QSignalSpy accepted(popup.data(), &CSelectContact::accepted);
    popup->choiceBox()->setCurrentIndex(1);
    press(QDialogButtonBox::Ok);
    ASSERT_EQ(chosen.size(), 1);
    // Box index and contact index agree: row 1 is "Anna (222)", the second contact added.
    EXPECT_EQ(chosen[0], person->contacts[1]);
    EXPECT_EQ(accepted.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    // Pumps again after destruction, so a failure raised by the dying popup would be counted; a
    // completed result must not fail as well.
    processPostedEvents();
    EXPECT_EQ(failures, 0);
}

TEST_F(SelectContactTest, okWithAnEmptyBoxFailsTheResultAndLogsTheError)
{
    QSignalSpy rejected(popup.data(), &CSelectContact::rejected);
    // Index -1 clears the selection while the three items stay in the box.
    popup->choiceBox()->setCurrentIndex(-1);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(
        logRecords().take(mlog::LL_ERROR), std::vector<std::wstring>({ L"Не выбран ни один элемент combobox(а)" }));
}

TEST_F(SelectContactTest, closingWithoutAnAnswerFailsTheResult)
{
    QSignalSpy rejected(popup.data(), &CSelectContact::rejected);
    popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processPostedEvents();
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(failures, 1);
    // Closing fails the result without emitting rejected, whereas OK without a selection does
    // both.
    EXPECT_EQ(rejected.size(), 0);
}
