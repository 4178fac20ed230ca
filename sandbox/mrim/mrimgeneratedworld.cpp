#include "mrimgeneratedworld.h"

namespace NSandbox::NMrim {

namespace {

constexpr int kGeneratedGroups = 3;

} // namespace

MrimWorld generatedMrimWorld(int a_contacts)
{
    MrimUser demo;
    demo.address = QStringLiteral("demo@mail.ru");
    demo.password = QStringLiteral("demo");
    for (int group = 0; group < kGeneratedGroups; ++group)
        demo.groups << QStringLiteral("Группа %1").arg(group + 1);
    demo.contacts.reserve(a_contacts);
    for (int index = 0; index < a_contacts; ++index)
        demo.contacts << MrimContact { QStringLiteral("c%1@mail.ru").arg(index), quint32(index % kGeneratedGroups),
            QStringLiteral("Контакт %1").arg(index + 1), false };
    MrimWorld world;
    world.users << demo;
    return world;
}

} // namespace NSandbox::NMrim
