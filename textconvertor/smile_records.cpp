/*
 * Checks smile records and looks entries up in them. Names and alternative texts are refused when
 * they hold a quote, an angle bracket or a line break, and names must not be empty either.
 */
#include <zyl/textconvertor/smile_records.h>

namespace textconvertor {

bool checkStr(QString const& a_text)
{
    for (QChar const c : a_text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

bool checkSmile(Smile const& a_smile)
{
    return !a_smile.name.isEmpty() && checkStr(a_smile.name);
}

bool checkSpecify(Specify const& a_specify)
{
    return !a_specify.name.isEmpty() && checkStr(a_specify.name);
}

bool checkInstance(Instance const& a_instance)
{
    // The code itself may hold such characters, as in ">:(", since makeZylFormat() escapes it.
    return !a_instance.text.isEmpty() && checkStr(a_instance.alt);
}

bool contains(QString const& a_code, QList<Instance> const& a_instances)
{
    for (Instance const& instance : a_instances) {
        if (instance.text == a_code)
            return true;
    }
    return false;
}

QString unknownSmileCode(QString const& a_name)
{
    return QLatin1Char('*') + a_name + QLatin1Char('*');
}

Specify& getSpecify(QString const& a_name, Smile& a_smile)
{
    for (Specify& specify : a_smile.specifies) {
        if (specify.name == a_name)
            return specify;
    }
    a_smile.specifies.append(Specify { a_name, QString(), QString(), {} });
    return a_smile.specifies.last();
}

} // namespace textconvertor
