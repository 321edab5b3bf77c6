#pragma once
// Readable GoogleTest output for the Qt values these tests compare.

#include <QColor>
#include <QString>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QUrl& url, std::ostream* os) { *os << url.toString().toStdString(); }
inline void PrintTo(const QColor& colour, std::ostream* os) { *os << colour.name().toStdString(); }
