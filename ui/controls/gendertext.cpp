/*
 * Turns 1 into the female label, 2 into the male one and other numbers into "not specified".
 */
#include <zyl/controls/gendertext.h>

#include <QCoreApplication>

QString zylGenderText(int a_sex)
{
    switch (a_sex) {
    case 1:
        return QCoreApplication::translate("Gender", "Жен.");
    case 2:
        return QCoreApplication::translate("Gender", "Муж.");
    default:
        return QCoreApplication::translate("Gender", "Не указан");
    }
}
