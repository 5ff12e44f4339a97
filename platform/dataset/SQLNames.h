#pragma once
// Marked names in SQL text (":name" parameters, "%NAME" macros), read the way the driver binds parameters: literals,
// quoted identifiers and comments are skipped, so a marker inside them is plain text.
#include "platform_dataset_global.h"

#include <QString>
#include <vector>

struct TSQLNameRef {
    QString Name;         // without the marker and, for a quoted name, without its quotes
    qsizetype Position;   // of the marker
    qsizetype Length;     // from the marker through the end of the name (a quoted name's closing quote included)
};

// The names marked by marker in text order. Skipped: '...' and "..." (a doubled quote stays inside), "--" to the end
// of the line, "/* */". A marker followed by a letter, digit, '_' or '$' starts a name running over such characters;
// a marker followed by '"' starts a quoted name running to the next '"'. A doubled marker ("::") is no name.
// A literal, quoted name or comment left open ends the scan; its opening position goes to openAt (-1 when the text
// is whole).
DATASET_EXPORT std::vector<TSQLNameRef> ScanSQLNames(const QString& sql, QChar marker, qsizetype* openAt = nullptr);
