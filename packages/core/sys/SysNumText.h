#pragma once
// Numbers and money amounts in words (Russian grammar: the gender of the counted noun decides the words for one and
// two, the number decides the case form of the noun after it). A dictionary per language holds the words; its
// currencies hold the names of their main and fractional units.
//
// A word that changes is written stem|form1|form2|form3; a unit name may end in ":" or "(" and a gender letter:
// m, f or Ж, u or С, a (a language without Russian case rules).
#include "SysNum.h"
#include "pkg_core_global.h"

#include <QString>
#include <vector>

enum TSex { Male, Female, Unmale };

struct TfxCrcToTextRec {
    QString Code;
    QString MainUnit;
    QString FracUnit;
};

struct TfxNumToTextRec {
    QString Lang;
    QString Plus;
    QString Minus;
    QString Zero;
    QString Ones;            // 1..9, ";"-separated
    QString Tens;            // 10, 20, ... 90
    QString Teens;           // 11..19
    QString Hundreds;        // 100..900
    QString Groups;          // thousand, million, billion, trillion
    QString TensJoiner;      // between tens and ones in the lowest group; "" means one space
    QString HundredsJoiner;  // between hundreds and the rest of a group; "" means one space
    std::vector<TfxCrcToTextRec> Currencies;
};

class PKG_CORE_EXPORT TfxNumToTextPr {
public:
    // A copy of the dictionary: it is shared by threads and changes only through the operations below.
    static std::vector<TfxNumToTextRec> Dict();
    // Puts the built-in dictionary back (it is filled on the first lookup anyway).
    static void InitDict();

    static int IndexOfNumRec(const QString& lang);
    static bool GetNumRec(const QString& lang, TfxNumToTextRec& rec, bool must);
    static void AddNumRec(const TfxNumToTextRec& rec);

    static int IndexOfCrcRec(const TfxNumToTextRec& rec, const QString& code);
    static bool GetCrcRec(const TfxNumToTextRec& rec, const QString& code, TfxCrcToTextRec& crcRec, bool must);
    static bool GetCrcRec(const QString& lang, const QString& code, TfxCrcToTextRec& crcRec, bool must);
    static void AddCrcRec(TfxNumToTextRec& rec, const TfxCrcToTextRec& crcRec);
    static void AddCrcRec(const QString& lang, const TfxCrcToTextRec& crcRec);

    static QString GetNS(const QString& list, int n);
    static QString GetNS(const QString& list, QChar digit);
    // The case form 1, 2 or 3 of the noun after a number.
    static int GetNPadej(const QString& number, bool russian);
    // The words of one group of at most three digits; n is the group's index, 0 the lowest.
    static QString GetNText(const TfxNumToTextRec& rec, int n, const QString& digits, TSex sex);
    // digits: a number as fixed-point formatting writes it; only the part before a "." is read.
    static QString NumToText(const TfxNumToTextRec& rec, const QString& digits, TSex sex);
    static QString NumToText(const QString& lang, const QString& digits, TSex sex);
    static QString CrcToText(const TfxNumToTextRec& rec, Extended value, int digits, const QString& mainUnit,
                             const QString& fracUnit);
    static QString CrcToText(const QString& lang, Extended value, int digits, const QString& mainUnit,
                             const QString& fracUnit);
};

PKG_CORE_EXPORT QString NumToText(const QString& lang, Extended value, TSex sex);
PKG_CORE_EXPORT QString CrcToText(const QString& lang, const QString& crcCode, Extended value, int digits);
PKG_CORE_EXPORT QString FloatToText(Extended value, TSex sex);
PKG_CORE_EXPORT QString FloatToTextSymb(Extended value, int digits, const QString& mainUnit, const QString& fracUnit);
PKG_CORE_EXPORT QString IntToStrSymb(int value, const QString& unit);
PKG_CORE_EXPORT QString GetEnding(const QString& forms, int n);
PKG_CORE_EXPORT void ExtractSex(const QString& forms, QChar& sex, QString& name);
PKG_CORE_EXPORT void ExtractSex(const QString& forms, TSex& sex, QString& name);
