/*
 * Builds a demo user with a contact list of the wanted length, deriving each address, nickname and
 * group from an index so that every run gives the same data.
 */
#include "mrimgeneratedworld.h"

namespace NSandbox::NMrim {

namespace {

constexpr int kGeneratedGroups = 3;
QString const kGeneratedAddress = QStringLiteral("demo@mail.ru");

} // namespace

MrimWorld generatedMrimWorld(int a_contacts)
{
    MrimWorld world;
    addGeneratedMrimUser(world, a_contacts);
    return world;
}

void addGeneratedMrimUser(MrimWorld& a_world, int a_contacts)
{
    if (a_world.user(kGeneratedAddress))
        return;
    MrimUser demo;
    demo.address = kGeneratedAddress;
    demo.password = QStringLiteral("demo");
    for (int group = 0; group < kGeneratedGroups; ++group)
        demo.groups << QStringLiteral("Группа %1").arg(group + 1);
    demo.contacts.reserve(a_contacts);
    for (int index = 0; index < a_contacts; ++index)
        demo.contacts << MrimContact { QStringLiteral("c%1@mail.ru").arg(index), quint32(index % kGeneratedGroups),
            QStringLiteral("Контакт %1").arg(index + 1), false };
    a_world.users << demo;
}

} // namespace NSandbox::NMrim
