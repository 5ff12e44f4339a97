#include "XText_p.h"

#include "CodePages.h"

namespace xtext {

namespace {
CodePage* buildCodePage()
{
    auto* cp = new CodePage;
    std::memset(cp->fromUnicode, '?', sizeof cp->fromUnicode);
    for (int i = 0; i < 256; ++i) {
        const char16_t u = CodePage1251().ToChar(uint8_t(i)).unicode();
        cp->toUnicode[i] = u;
        cp->fromUnicode[u] = (unsigned char)i;
    }
    for (int i = 0; i < 256; ++i) {
        const char16_t folded = QChar(cp->toUnicode[i]).toCaseFolded().unicode();
        const unsigned char back = cp->fromUnicode[folded];
        cp->fold[i] = (back == '?' && folded != u'?') ? (unsigned char)i : back;
    }
    return cp;
}
}  // namespace

const CodePage& cp1251()
{
    static const CodePage* cp = buildCodePage();
    return *cp;
}

int compareVar(const Variant& a, const Variant& b, bool ignoreCase)
{
    if (a.IsArray()) {
        for (int k = 0; k < a.ArrayCount(); ++k) {
            const Variant& bk = b.IsArray() && k < b.ArrayCount() ? b.At(b.ArrayLowBound() + k) : b;
            if (int r = compareVar(a.At(a.ArrayLowBound() + k), bk, ignoreCase))
                return r;
        }
        return 0;
    }
    if (ignoreCase && a.IsStr() && b.IsStr()) {
        const int r = a.ToString().compare(b.ToString(), Qt::CaseInsensitive);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    // a missing value (Null or Empty) orders before any present one and equals none of them
    if (a.IsEmptyOrNull() != b.IsEmptyOrNull())
        return a.IsEmptyOrNull() ? -1 : 1;
    TVariantRelationship rel;
    try {
        rel = VarCompareValue(a, b);
    } catch (const Exception&) {
        // Texts that do not convert to the other value's type simply differ.
        const int r = VarToStr(a).compare(VarToStr(b), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    switch (rel) {
    case TVariantRelationship::vrGreaterThan: return 1;
    case TVariantRelationship::vrLessThan: return -1;
    case TVariantRelationship::vrEqual: return 0;
    default: return 1;  // values that cannot be ordered (Null against a text) still differ
    }
}

bool strCompMask(QStringView str, QStringView msk)
{
    if (msk.isEmpty())
        return true;
    const QString s = str.toString().toUpper();
    const QString m = msk.toString().toUpper();
    qsizetype si = 0, mi = 0, starM = -1, starS = 0;
    while (si < s.size()) {
        if (mi < m.size() && m[mi] == u'*') {
            starM = mi++;
            starS = si;
        } else if (mi < m.size() && (m[mi] == u'?' || m[mi] == s[si])) {
            ++mi;
            ++si;
        } else if (starM >= 0) {
            mi = starM + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == u'*')
        ++mi;
    return mi == m.size();
}

}  // namespace xtext
