#include "link_finder.h"

#include <QLatin1String>

#include <array>
#include <string_view>
#include <vector>

namespace textconvertor {
namespace {

// The schemes that start a link. None is a prefix of another, so at most one
// starts at any position.
QLatin1String const kSchemes[] = {
    QLatin1String("http://"),
    QLatin1String("https://"),
    QLatin1String("www."),
    QLatin1String("ftp://"),
    QLatin1String("ftp."),
    QLatin1String("sftp://"),
    QLatin1String("smb://"),
    QLatin1String("file:/"),
    QLatin1String("rsync://"),
    QLatin1String("svn://"),
    QLatin1String("svn+ssh://"),
};

// The characters an address may hold; national letters end an address.
// Every scheme is made of them too.
bool isAddressCharacter(QChar a_char)
{
    static std::array<bool, 128> const table = [] {
        std::array<bool, 128> result {};
        for (char c = 'a'; c <= 'z'; ++c)
            result[c] = result[c - 'a' + 'A'] = true;
        for (char c = '0'; c <= '9'; ++c)
            result[c] = true;
        for (char c : std::string_view("*-._/~?=&#+%()[]:;,!@\\"))
            result[c] = true;
        return result;
    }();
    return a_char.unicode() < table.size() && table[a_char.unicode()];
}

bool schemeAt(QString const& a_text, int a_at)
{
    for (QLatin1String const& scheme : kSchemes) {
        if (a_text.midRef(a_at, scheme.size()) == scheme)
            return true;
    }
    return false;
}

} // namespace

// Every position where a scheme starts is a match that runs to the end of the
// run of address characters around it. The ends of the runs come from one
// pass from the right, so the text is read a fixed number of times however
// many matches overlap.
QList<QPair<int, int>> findLinkAddresses(QString const& a_text)
{
    int const size = a_text.size();
    std::vector<int> runEnd(std::size_t(size) + 1, size);
    for (int i = size - 1; i >= 0; --i)
        runEnd[i] = isAddressCharacter(a_text.at(i)) ? runEnd[i + 1] : i;
    QList<QPair<int, int>> links;
    for (int i = 0; i < size; ++i) {
        if (runEnd[i] > i && schemeAt(a_text, i))
            links.append(qMakePair(i, runEnd[i] - i));
    }
    return links;
}

bool isLinkAddress(QString const& a_text)
{
    // A link element may spell its scheme in capitals ("WWW.example.org").
    if (!schemeAt(a_text.toLower(), 0))
        return false;
    for (QChar const c : a_text) {
        if (!isAddressCharacter(c))
            return false;
    }
    return true;
}

} // namespace textconvertor
