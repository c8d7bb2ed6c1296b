#pragma once
// How GoogleTest prints Qt's strings in a failure: as the text they hold,
// in quotes. Found beside QString, in the global namespace.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
