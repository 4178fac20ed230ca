#pragma once

#include <QByteArray>
#include <QString>

// Checks that keep texts fit for the history database and the XML streams.
// Re-entrant: the history calls them from its worker thread too.

// Whether the bytes are acceptable UTF-8 text (no control bytes but the
// common ones; everything after a 0 byte is not looked at).
bool isUtf8Correct(QByteArray const& a_bytes);

bool isStringCorrect(QString const& a_text);

// Every code unit that fails isStringCorrect becomes a_replacement, which
// must itself pass (assertion "isStringCorrect(a_replacement)").
QString correctString(QString const& a_text, QString const& a_replacement);
