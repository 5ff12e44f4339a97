#pragma once
// Readable QString values in failure messages. Included into every test source, so that all of them print a QString
// the same way (gtest's printers are templates shared by the whole test binary).
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
