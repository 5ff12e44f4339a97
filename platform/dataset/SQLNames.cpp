#include "SQLNames.h"

namespace {
bool nameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
}  // namespace

std::vector<TSQLNameRef> ScanSQLNames(const QString& sql, QChar marker, qsizetype* openAt)
{
    std::vector<TSQLNameRef> refs;
    if (openAt)
        *openAt = -1;
    auto open = [&](qsizetype at) {
        if (openAt)
            *openAt = at;
        return refs;
    };
    const qsizetype n = sql.size();
    const QChar* s = sql.constData();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    return open(i);
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i + 2);
            i = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0)
                return open(i);
            i = j + 2;
        } else if (c == marker && i + 1 < n) {
            const QChar next = s[i + 1];
            if (next == marker) {
                i += 2;
            } else if (next == u'"') {
                const qsizetype close = sql.indexOf(u'"', i + 2);
                if (close < 0)
                    return open(i + 1);
                refs.push_back({sql.mid(i + 2, close - i - 2), i, close + 1 - i});
                i = close + 1;
            } else if (nameChar(next)) {
                qsizetype j = i + 2;
                while (j < n && nameChar(s[j]))
                    ++j;
                refs.push_back({sql.mid(i + 1, j - i - 1), i, j - i});
                i = j;
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return refs;
}
