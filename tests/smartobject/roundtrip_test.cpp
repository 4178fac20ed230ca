// object -> tree -> XML text -> tree -> object, as a profile file takes it.

#include "fakes/objects.h"

#include <weftline/serialize/xml.h>

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDomDocument>

#include <gtest/gtest.h>

#include <limits>

using NSerialize::CNode;
using NSerialize::CNodePtr;

namespace {

QStringList const kSets = { QString(), QStringLiteral("a"), QStringLiteral("cl") };

// Fills three sets with values that are easily damaged in XML. Sets for LocalSerialize are marked
// for one kind only, the others for both.
Ptr<ISmartObject> filledObject(NSerialize::SerializeType a_kindOfSets)
{
    Ptr<ISmartObject> object = make<CTestObject>();
    for (QString const& set : kSets)
        static_cast<CPropertiesContainerEx&>(object->properties(set))
            .setSerializable(true, a_kindOfSets == NSerialize::LocalSerialize);
    // 1 shifted by 40 is 1099511627776, beyond 32 bits, so a conversion through int would show.
    object->setPropertyValue("big", QVariant(qlonglong(1) << 40));
    object->setPropertyValue("negative", QVariant(-(qlonglong(1) << 40)));
    object->setPropertyValue("unsigned", QVariant(std::numeric_limits<qulonglong>::max()), "a");
    object->setPropertyValue("name", QString::fromUtf8("Иван Петрович"), "a");
    // Must be empty and not null, since a null string would remove the key instead of storing it.
    object->setPropertyValue("empty", QString(""), "a");
    object->setPropertyValue("yes", true, "cl");
    object->setPropertyValue("no", false, "cl");
    object->setPropertyValue("ratio", 0.25, "cl");
    // The length is given because the first byte is zero, at which a plain C string would end.
    object->setPropertyValue("bytes", QByteArray("\x00\x01\xfe", 3), "cl");
    object->setPropertyValue("when", QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9)), "cl");
    object->setPropertyValue("count", 42, "cl");
    return object;
}

// Saved into a node, written as UTF-8 bytes, parsed and loaded back.
Ptr<ISmartObject> throughXmlBytes(Ptr<ISmartObject> const& a_object, NSerialize::SerializeType a_kind)
{
    CNodePtr root = std::make_shared<CNode>("contact");
    // The node starts empty, so saving must report a change.
    EXPECT_TRUE(a_object->saveProperties(a_kind, root));
    QByteArray stored;
    QBuffer file(&stored);
    file.open(QIODevice::WriteOnly);
    // Writes with an indent of 1, so the reader also meets whitespace between elements, as in a
    // file on disk.
    file.write(NSerialize::toXml(root).toByteArray(1));
    file.close();

    QDomDocument document;
    QString error;
    EXPECT_TRUE(document.setContent(stored, &error)) << error.toStdString();
    CNodePtr loadedRoot = NSerialize::fromXml(document);
    EXPECT_EQ(loadedRoot->tag(), "contact");
    Ptr<ISmartObject> loaded = make<CTestObject>();
    loaded->loadProperties(loadedRoot, a_kind);
    return loaded;
}

void expectEqualObjects(Ptr<ISmartObject> const& a_left, Ptr<ISmartObject> const& a_right)
{
    for (QString const& set : kSets) {
        SCOPED_TRACE(set.toStdString());
        CPropertiesContainer const& left = a_left->properties(set);
        CPropertiesContainer const& right = a_right->properties(set);
        // Equal sizes, together with every left key being found on the right, mean that neither
        // side has extra entries.
        EXPECT_EQ(left.keys().size(), right.keys().size());
        for (auto entry = left.constBegin(); entry != left.constEnd(); ++entry) {
            SCOPED_TRACE(entry.key().toStdString());
            // A failed ASSERT leaves only this function; the calling test goes on.
            ASSERT_TRUE(right.contains(entry.key()));
            EXPECT_EQ(right.value(entry.key()), entry.value());
            // Equality alone would let the int 42 come back as a 64-bit 42, so the type must match
            // as well.
            EXPECT_EQ(right.value(entry.key()).userType(), entry.value().userType());
        }
    }
}

} // namespace

TEST(SmartObjectRoundTrip, ObjectThroughXmlTextIsEqual)
{
    Ptr<ISmartObject> original = filledObject(NSerialize::ServerSerialize);
    Ptr<ISmartObject> loaded = throughXmlBytes(original, NSerialize::ServerSerialize);
    expectEqualObjects(original, loaded);
    EXPECT_EQ(loaded->propertyValue("big"), QVariant(qlonglong(1099511627776LL)));
    EXPECT_EQ(loaded->propertyValue("name", "a").toString(), QString::fromUtf8("Иван Петрович"));
    EXPECT_TRUE(loaded->properties("a").contains("empty"));
    // A string that came back null would still compare as empty, hence the separate check.
    EXPECT_FALSE(loaded->propertyValue("empty", "a").toString().isNull());
}

TEST(SmartObjectRoundTrip, LoadedObjectSavesTheSameTreeWithoutChange)
{
    Ptr<ISmartObject> original = filledObject(NSerialize::LocalSerialize);
    Ptr<ISmartObject> loaded = throughXmlBytes(original, NSerialize::LocalSerialize);
    expectEqualObjects(original, loaded);
    CNodePtr root = std::make_shared<CNode>("contact");
    ASSERT_TRUE(loaded->saveProperties(NSerialize::LocalSerialize, root));
    // saveProperties returns whether the tree changed: the first call fills the fresh root, and
    // the second finds the same values there.
    EXPECT_FALSE(loaded->saveProperties(NSerialize::LocalSerialize, root));
    // Saves the source object into the tree made by its loaded copy; any value altered by the XML
    // would count as a change.
    EXPECT_FALSE(original->saveProperties(NSerialize::LocalSerialize, root)) << "the same values read back equal";
}
