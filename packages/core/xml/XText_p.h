#pragma once
// Internal helpers of the XML units: the Windows-1251 code page as tables, case folding of single-byte text, the
// tolerant variant comparison and the "*"/"?" mask match. Kept here so the XML units need nothing beyond the runtime.
#include "Exceptions.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

namespace xtext {

// Code page tables, built once: byte -> UTF-16 unit, UTF-16 unit -> byte ('?' for characters outside the page),
// byte -> case-folded byte.
struct CodePage {
    char16_t toUnicode[256];
    unsigned char fold[256];
    unsigned char fromUnicode[65536];
};
const CodePage& cp1251();

inline QString toQString(const char* p, qsizetype len)
{
    QString s(len, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    const char16_t* t = cp1251().toUnicode;
    for (qsizetype i = 0; i < len; ++i)
        d[i] = t[static_cast<unsigned char>(p[i])];
    return s;
}
inline QString toQString(const QByteArray& b) { return toQString(b.constData(), b.size()); }

inline void appendBytes(QByteArray& out, QStringView s)
{
    const qsizetype at = out.size();
    out.resize(at + s.size());
    char* d = out.data() + at;
    const unsigned char* t = cp1251().fromUnicode;
    for (qsizetype i = 0; i < s.size(); ++i)
        d[i] = char(t[s[i].unicode()]);
}
inline QByteArray toBytes(QStringView s)
{
    QByteArray b;
    appendBytes(b, s);
    return b;
}

// Case-insensitive equality of two single-byte texts.
inline bool sameBytes(const char* a, qsizetype alen, const char* b, qsizetype blen)
{
    if (alen != blen)
        return false;
    const unsigned char* f = cp1251().fold;
    for (qsizetype i = 0; i < alen; ++i)
        if (f[static_cast<unsigned char>(a[i])] != f[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

// Comparison of variants as the key indexes and catalogues use it: arrays element by element, strings with
// ignoreCase without regard to case, everything else by the runtime's variant relation (-1, 0, 1).
int compareVar(const Variant& a, const Variant& b, bool ignoreCase);

// Mask match with "*" and "?", both texts compared in upper case; backtracks only to the latest "*".
bool strCompMask(QStringView s, QStringView mask);

}  // namespace xtext
