/*
 * Lists the property key constants by hand and pins their number, the number of different texts
 * among them and a few exact spellings. A constant added to the header goes unnoticed until it is
 * listed here as well.
 */
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace {

TEST(ProtocolPropertiesTest, TheVocabularyHasFortyNineKeysWithFortyFiveTexts)
{
    QStringList const keys {
        PROPERTIES::containerName,
        PROPERTIES::Uin,
        PROPERTIES::Caption,
        PROPERTIES::Email,
        PROPERTIES::Comment,
        PROPERTIES::Name,
        PROPERTIES::Family,
        PROPERTIES::StatusIcon,
        PROPERTIES::StatusTextHeader,
        PROPERTIES::StatusText,
        PROPERTIES::NickName,
        PROPERTIES::Icon,
        PROPERTIES::IconHash,
        PROPERTIES::MsgText,
        PROPERTIES::MsgFlags,
        PROPERTIES::MsgFormat,
        PROPERTIES::MsgFrom,
        PROPERTIES::MsgCharset,
        PROPERTIES::MsgTextColor,
        PROPERTIES::MsgBkgrColor,
        PROPERTIES::MsgType,
        PROPERTIES::WaitAutorize,
        PROPERTIES::MsgCookie,
        PROPERTIES::surname,
        PROPERTIES::GroupName,
        PROPERTIES::cashedAvatar,
        PROPERTIES::PhoneNumber,
        PROPERTIES::OnlineFlag,
        PROPERTIES::Gender,
        PROPERTIES::Resource,
        PROPERTIES::SendTime,
        NZylNetwork::accountProxyType,
        NZylNetwork::accountProxyHost,
        NZylNetwork::accountProxyPort,
        NZylNetwork::accountProxyUser,
        NZylNetwork::accountProxyPass,
        NZylNetwork::accountServer,
        NZylNetwork::accountServerPort,
        NZylNetwork::accountResource,
        NZylNetwork::servers,
        NZylNetwork::protocolSignature,
        NZylNetwork::protocolCaption,
        NProtocolFeatures::protocolName,
        NRequests::requestFrom,
        NRequests::requestReason,
        NRequests::requestRecipientNick,
        NRequests::filesList,
        NRequests::filesSize,
        NRequests::mailCount,
    };
    // Guards the list itself, so that a line lost from it cannot pass for a change in the distinct
    // texts.
    EXPECT_EQ(49, keys.size());
    // The set folds equal texts: 49 keys less 45 texts leaves four repeats, one of them the pair
    // compared in the last check. A value stored under one such constant is found under its twin.
    EXPECT_EQ(45, QSet<QString>(keys.begin(), keys.end()).size());
    // A null and an empty QString compare equal, so this rules out both.
    EXPECT_FALSE(keys.contains(QString()));
    // The spelling is part of the key: code that uses the literal text would miss values if it
    // were altered.
    EXPECT_EQ("msgFomat", PROPERTIES::MsgFormat);
    EXPECT_EQ("proxyPassword", NZylNetwork::accountProxyPass);
    EXPECT_EQ(NZylNetwork::accountResource, PROPERTIES::Resource);
}

} // namespace
