#pragma once
// Text routines shared by every program and module: padding and trimming by character sets, splitting and joining
// (also with quoted sections), word search, wildcard masks, string enumerations, the console code page, HTML
// escaping, GUID shortening and the replacement of parameter references by the values of a dump.
//
// Positions are 1-based, 0 meaning "not found"; list indexes are 0-based, -1 meaning "not found".
#include "SysIntf.h"
#include "pkg_core_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A set of characters as byte values of the Windows-1251 code page (256 members). A character belongs to the set when
// its Windows-1251 code does; a character that code page cannot write belongs to no set.
class PKG_CORE_EXPORT TSysCharSet {
public:
    constexpr TSysCharSet() = default;
    TSysCharSet(std::initializer_list<char16_t> chars);
    // Every character of the text.
    static TSysCharSet Of(QStringView chars);
    // The byte values from..to inclusive.
    static TSysCharSet Range(uint8_t from, uint8_t to);

    bool ContainsByte(uint8_t code) const { return (bits_[code >> 6] >> (code & 63)) & 1; }
    bool Contains(QChar ch) const;
    bool IsEmpty() const { return !(bits_[0] | bits_[1] | bits_[2] | bits_[3]); }

    TSysCharSet& IncludeByte(uint8_t code)
    {
        bits_[code >> 6] |= uint64_t(1) << (code & 63);
        return *this;
    }
    TSysCharSet& Include(QChar ch);

    friend TSysCharSet operator+(TSysCharSet a, const TSysCharSet& b)  // union
    {
        for (int i = 0; i < 4; ++i)
            a.bits_[i] |= b.bits_[i];
        return a;
    }
    friend TSysCharSet operator-(TSysCharSet a, const TSysCharSet& b)  // difference
    {
        for (int i = 0; i < 4; ++i)
            a.bits_[i] &= ~b.bits_[i];
        return a;
    }
    friend TSysCharSet operator*(TSysCharSet a, const TSysCharSet& b)  // intersection
    {
        for (int i = 0; i < 4; ++i)
            a.bits_[i] &= b.bits_[i];
        return a;
    }
    friend bool operator==(const TSysCharSet&, const TSysCharSet&) = default;

private:
    uint64_t bits_[4] = {};
};

// Windows-1251 code of a character; -1 when the code page has none for it.
PKG_CORE_EXPORT int AnsiCode(QChar ch);
// The character of a Windows-1251 code.
PKG_CORE_EXPORT QChar AnsiChar(uint8_t code);

// Padding and trimming
PKG_CORE_EXPORT QString PadCh(const QString& s, QChar ch, int width);
PKG_CORE_EXPORT QString PadLeftCh(const QString& s, QChar ch, int width);
PKG_CORE_EXPORT QString CenterCh(const QString& s, QChar ch, int width);
PKG_CORE_EXPORT QString TrimLeftCh(const QString& s, const TSysCharSet& chars);
PKG_CORE_EXPORT QString TrimRightCh(const QString& s, const TSysCharSet& chars);
PKG_CORE_EXPORT QString TrimCh(const QString& s, const TSysCharSet& chars);
PKG_CORE_EXPORT void TrimLastChar(QString& s);
PKG_CORE_EXPORT QString NormSpaces(const QString& s);

// Characters
PKG_CORE_EXPORT bool CharInSet(QChar ch, const TSysCharSet& chars);
PKG_CORE_EXPORT QString DelCh(const QString& s, const TSysCharSet& chars);
PKG_CORE_EXPORT QString DelCh(const QString& s, const QString& chars);  // every character occurring in chars
PKG_CORE_EXPORT QString CharsReplace(const QString& s, const TSysCharSet& chars, QChar ch);
PKG_CORE_EXPORT int CharCount(const QString& s, QChar ch);
PKG_CORE_EXPORT bool ExistChars(const QString& s, const TSysCharSet& chars);
PKG_CORE_EXPORT int PosCh(const QString& s, const TSysCharSet& chars);
PKG_CORE_EXPORT int PosCh(const QString& s, QChar ch);
PKG_CORE_EXPORT bool IsFLCh(const QString& s, QChar first, QChar last);
PKG_CORE_EXPORT bool IsFLCh(const QString& s, const TSysCharSet& chars);
PKG_CORE_EXPORT QString DelFLCh(const QString& s);
PKG_CORE_EXPORT QString DelFLCh(const QString& s, QChar first, QChar last);
PKG_CORE_EXPORT QString DelFLCh(const QString& s, const TSysCharSet& chars);
PKG_CORE_EXPORT QString AddLCh(const QString& s, QChar ch);
PKG_CORE_EXPORT QChar UpChar(QChar ch);
PKG_CORE_EXPORT QString UpperCaseFirstCh(const QString& s);

// Joining
PKG_CORE_EXPORT void StrJoin(QString& s, const QString& part, const QString& delim);
PKG_CORE_EXPORT void JoinStr(QString& s, const QString& part, const QString& delim);
PKG_CORE_EXPORT QString StrAdd(const QString& s, const QString& part, const QString& delim);
PKG_CORE_EXPORT QString StrDef(const QString& s, const QString& def);
PKG_CORE_EXPORT QString ConcatCh(const QStringList& parts, QChar ch);

// Splitting: pos is advanced by the routines.
PKG_CORE_EXPORT void SkipDivChar(const QString& s, int& pos, const TSysCharSet& delims);
PKG_CORE_EXPORT void GetSubStr(const QString& s, int& pos, const TSysCharSet& delims, QString& part);
PKG_CORE_EXPORT bool ExtractStr(const QString& s, int& pos, const TSysCharSet& delims, QString& part);
PKG_CORE_EXPORT QString ExtractStr(const QString& s, int& pos, const TSysCharSet& delims);
PKG_CORE_EXPORT void GetSubTxt(const QString& s, int& pos, const TSysCharSet& delims, QString& part,
                               const TSysCharSet& quotes);
PKG_CORE_EXPORT bool ExtractTxt(const QString& s, int& pos, const TSysCharSet& delims, QString& part,
                                const TSysCharSet& quotes);
PKG_CORE_EXPORT int PosCh(const QString& s, const TSysCharSet& chars, const TSysCharSet& quotes);
PKG_CORE_EXPORT QString StrDiv(const QString& s, QString& rest, QChar ch);
PKG_CORE_EXPORT int WordCount(const QString& s, const TSysCharSet& delims);
PKG_CORE_EXPORT QString ExtractWord(int n, const QString& s, const TSysCharSet& delims);
PKG_CORE_EXPORT int SubStrIndex(const QString& s, const QString& sub, const TSysCharSet& delims);
PKG_CORE_EXPORT bool SubStrExist(const QString& s, const QString& sub, const TSysCharSet& delims);

// Searching and matching
PKG_CORE_EXPORT int TextPos(const QString& s, const QString& text, const TSysCharSet& delims, int& len, bool ignoreCase);
PKG_CORE_EXPORT int PosTxt(const QString& s, const QString& sub, bool ignoreCase, const TSysCharSet& quotes);
PKG_CORE_EXPORT int RPos(const QString& sub, const QString& s);
PKG_CORE_EXPORT int StrPfxIndex(const QString& s, const QStringList& prefixes, bool ignoreCase);
PKG_CORE_EXPORT bool SameEnds(const QString& sub, const QString& s, bool ignoreCase);
PKG_CORE_EXPORT int StrEnum(const QString& s, const QStringList& values, bool ignoreCase);
PKG_CORE_EXPORT bool StrEnum(const QString& s, const QStringList& values, int& index, bool ignoreCase);
PKG_CORE_EXPORT bool StrCompMask(const QString& s, const QString& mask, QChar anyChars, QChar oneChar);
PKG_CORE_EXPORT int WideCompareStartsText(const QString& prefix, const QString& s);

// The console (OEM, code page 866) form of a text and back; each character maps to one byte.
PKG_CORE_EXPORT QByteArray StrToOem(const QString& s);
PKG_CORE_EXPORT QString OemToStr(const QByteArray& s);
PKG_CORE_EXPORT QString HtmlEncode(const QString& s);
PKG_CORE_EXPORT QString CutGUID(const QString& s, int len);
PKG_CORE_EXPORT QString GUID31(const QString& s);

// The text with every reference paramChar + name (or paramChar + "quoted name") replaced by the text of that value of
// params. A doubled paramChar stands for itself; references inside '...' or "..." literals stay. Without strict, a
// missing name is added to params with an empty value and, like an empty value, its reference stays as written.
PKG_CORE_EXPORT QString ParseParams(const QString& text, IDump* params, QChar paramChar, bool strict);
PKG_CORE_EXPORT QString ReplaceParams(const QString& text, IDump* params, QChar paramChar, bool strict);

// In-place forms and list joins.
class PKG_CORE_EXPORT TfxStrPr {
public:
    static void PadLtCh(QString& s, QChar ch, int width);
    static void PadRtCh(QString& s, QChar ch, int width);
    static void CenterCh(QString& s, QChar ch, int width);
    static void CutLen(QString& s, int n);
    static void TrimLtCh(QString& s, const TSysCharSet& chars);
    static void TrimRtCh(QString& s, const TSysCharSet& chars);
    static void TrimCh(QString& s, const TSysCharSet& chars);
    // Every part joined, empty parts included.
    static QString GetDelimitedText(const QStringList& parts, const QString& delim);
    static QString GetDelimitedTextInt(const std::vector<int>& values, const QString& delim);
};
