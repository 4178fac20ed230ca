/*
 * Holds the fixed names of the OSCAR code: string keys for properties, GUIDs for client
 * capabilities, and the ordered list of the capabilities announced. All are inline constants, so
 * the source files that include them share one object of each. The list copies the GUIDs when it
 * is initialised, which is why they are defined above it. Defining a GUID announces nothing; it
 * has to be put in the list as well.
 */
#pragma once

#include <zyl/protocol/protocolproperties.h>

#include <QList>
#include <QString>
#include <QUuid>

// The property keys that OSCAR adds to the shared vocabulary.
namespace PROPERTIES {

// The home and born keys run in parallel, with the same five parts under two prefixes, so that the
// two addresses of one contact never share a key.
inline QString const HomeStreet = QStringLiteral("homeStreet");
inline QString const HomeCity = QStringLiteral("homeCity");
inline QString const HomeState = QStringLiteral("homeState");
inline QString const HomeIndex = QStringLiteral("homeIndex");
inline QString const HomeCountry = QStringLiteral("homeCountry");
inline QString const BornStreet = QStringLiteral("bornStreet");
inline QString const BornCity = QStringLiteral("bornCity");
inline QString const BornState = QStringLiteral("bornState");
inline QString const BornIndex = QStringLiteral("bornIndex");
inline QString const BornCountry = QStringLiteral("bornCountry");
// Item TLVs 0x015C and 0x015D of the server-side list, passed on unread.
inline QString const UnknownProperty015C = QStringLiteral("unknown015c");
// A key of its own keeps this TLV's value apart from that of 0x015C.
inline QString const UnknownProperty015D = QStringLiteral("unknown015d");
// The spelling is the one the kernel's records use.
inline QString const Affilation = QStringLiteral("affilation");
inline QString const About = QStringLiteral("about");

} // namespace PROPERTIES

namespace NZylNetwork::NOscar {

// Capability GUIDs: what a client tells others it understands.
inline QUuid const guid_file_send { 0x09461343, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
// The braces fill a 32-bit word, two 16-bit words and eight bytes, so this one reads
// 09461348-4C7F-11D1-8222-444553540000. It differs from guid_file_send in a single digit, so
// compare whole GUIDs. It is not in gCapabilities.
inline QUuid const guid_file_receive { 0x09461348, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
inline QUuid const guid_message_channel2 { 0x09461349, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
inline QUuid const guid_AIM_ICQ_messages { 0x0946134D, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
inline QUuid const guid_messages_utf8 { 0x0946134E, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
// Not in gCapabilities: of the two formatted-text GUIDs, only the HTML one is announced.
inline QUuid const guid_messages_rtf { 0x97B12751, 0x243C, 0x4334, 0xAD, 0x22, 0xD6, 0xAB, 0xF7, 0x3F, 0x14, 0x92 };
inline QUuid const guid_messages_html { 0x0138CA7B, 0x769A, 0x4915, 0x88, 0xF2, 0x13, 0xFC, 0x00, 0x97, 0x9E, 0xA8 };
inline QUuid const guid_TypingNotify { 0x563FC809, 0x0B6F, 0x41BD, 0x9F, 0x79, 0x42, 0x26, 0x09, 0xDF, 0xA2, 0xF3 };
inline QUuid const guid_XtZers { 0xB2EC8F16, 0x7C6F, 0x451B, 0xBD, 0x79, 0xDC, 0x58, 0x49, 0x78, 0x88, 0xB9 };
inline QUuid const guid_ImICQLite { 0x178C2D9B, 0xDAA5, 0x45BB, 0x8D, 0xDB, 0xF3, 0xBD, 0xBD, 0x53, 0xA1, 0x0A };
// Shares everything after the first word with guid_file_send; only 09460000 tells it apart.
inline QUuid const guid_IChat { 0x09460000, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
inline QUuid const guid_XTrazMultiChat { 0x67361515, 0x612D, 0x4C07, 0x8F, 0x3D, 0xBD, 0xE6, 0x40, 0x8E, 0xA0, 0x41 };
inline QUuid const guid_xTrazSupport { 0x1A093C6C, 0xD7FD, 0x4EC5, 0x9D, 0x51, 0xA6, 0x47, 0x4E, 0x34, 0xF5, 0xA0 };
inline QUuid const quid_Icq6_unknown { 0x09460104, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
inline QUuid const quid_Live_Video { 0x09460101, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
// Ends in the same bytes as the 0946 family, but its first two words, 748F2420 and 6287, are its
// own.
inline QUuid const quid_chat { 0x748F2420, 0x6287, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
inline QUuid const quid_send_list { 0x0946134B, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
// A default-constructed QUuid is the null one, for which isNull() holds; it is not announced.
inline QUuid const guid_null;

// What the client announces at set-up, in the order it is sent.
inline QList<QUuid> const gCapabilities = {
    guid_messages_html,
    guid_XTrazMultiChat,
    guid_xTrazSupport,
    quid_chat,
    guid_TypingNotify,
    guid_file_send,
    quid_Icq6_unknown,
    guid_XtZers,
    guid_messages_utf8,
    guid_IChat,
    quid_Live_Video,
    guid_AIM_ICQ_messages,
    guid_ImICQLite,
    quid_send_list,
    guid_message_channel2,
};

} // namespace NZylNetwork::NOscar
