#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;
class QWidget;

namespace visibleTexts {

// The program's default translation module, installed as the settings
// plug-in installs it at start-up, for the life of this object only, so
// that other tests of the process still read the source texts.
class ProgramTranslation
{
public:
    ProgramTranslation();
    ~ProgramTranslation();
    ProgramTranslation(ProgramTranslation const&) = delete;
    ProgramTranslation& operator=(ProgramTranslation const&) = delete;

    // False when the module is missing or does not load.
    bool loaded() const;

private:
    std::unique_ptr<QTranslator> m_translator;
    bool m_loaded = false;
};

// Every text the user reads in the window as it would be shown: its title
// when it is a window,
// and of each child that would be visible the labels, button texts, group
// titles, combo entries, tab texts, header sections, item texts, place
// holders and tool tips; accelerator marks and markup taken out.
QStringList of(QWidget const* a_window);

// The texts that do not read as the program's own: a Latin word other than
// the names of networks, protocols and brands, or a caption whose colon
// stands in front. The outside texts (names and addresses from the network
// or the test's world) and file paths are skipped.
QStringList foreign(QStringList const& a_texts, QStringList const& a_outside = {});

} // namespace visibleTexts
