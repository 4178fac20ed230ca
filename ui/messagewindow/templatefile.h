#pragma once

#include <QString>

// The text of a theme file or a compiled-in template, read as UTF-8 up to
// its first zero byte; empty when the file does not exist.
QString readTemplateFile(QString const& a_path);
