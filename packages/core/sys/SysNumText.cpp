#include "SysNumText.h"

#include "SysServ.h"

#include <QReadWriteLock>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Fixed-point text of the value with "." whatever the locale. The value is rounded as money is first: the bare
// formatting would write 2.675 (binary 2.67499...) as 2.67 while the figures of the same document say 2.68.
QString fixedText(Extended value, int digits)
{
    if (!std::isfinite(value))
        DIE(QStringLiteral("NumToText: недопустимое значение \"%s\""), {FloatToStr(double(value))});
    digits = std::clamp(digits, 0, 18);
    value = RoundF(value, digits);
    const int size = std::snprintf(nullptr, 0, "%.*Lf", digits, value);
    QByteArray buf(size + 1, '\0');
    std::snprintf(buf.data(), buf.size(), "%.*Lf", digits, value);
    buf.chop(1);
    return QString::fromLatin1(buf);
}

QString joiner(const QString& j)
{
    return j.isEmpty() ? QStringLiteral(" ") : j;
}
}  // namespace

QString GetEnding(const QString& forms, int n)
{
    const QStringList parts = forms.split(u'|');
    QString r = parts[0];
    if (n > 0 && n < parts.size())
        r += parts[n];
    return r;
}

void ExtractSex(const QString& forms, QChar& sex, QString& name)
{
    const qsizetype i = std::max(forms.lastIndexOf(u':'), forms.lastIndexOf(u'('));
    if (i < 0) {
        name = forms;
        sex = u'M';
        return;
    }
    name = forms.left(i);
    sex = i + 1 < forms.size() ? forms[i + 1].toUpper() : QChar(u'M');
}

void ExtractSex(const QString& forms, TSex& sex, QString& name)
{
    QChar letter;
    ExtractSex(forms, letter, name);
    if (letter == u'F' || letter == u'Ж')
        sex = Female;
    else if (letter == u'U' || letter == u'С')
        sex = Unmale;
    else
        sex = Male;
}

// ---- The dictionary

namespace {
// Amounts are written by report threads too: lookups read the dictionary under a shared lock, filling it on first use
// and extending it take the exclusive one.
QReadWriteLock dictLock;
std::vector<TfxNumToTextRec> dict;

std::vector<TfxNumToTextRec> builtInDict()
{
    TfxNumToTextRec en;
    en.Lang = QStringLiteral("EN");
    en.Plus = QStringLiteral("plus");
    en.Minus = QStringLiteral("minus");
    en.Zero = QStringLiteral("zero");
    en.Ones = QStringLiteral("one;two;three;four;five;six;seven;eight;nine");
    en.Tens = QStringLiteral("ten;twenty;thirty;fourty;fifty;sixty;seventy;eighty;ninty");
    en.Teens = QStringLiteral("eleven;twelve;thirteen;fourteen;fifteen;sixteen;seventeen;eighteen;nineteen");
    en.Hundreds = QStringLiteral("one hundred;two hundred;three hundred;four hundred;five hundred;six hundred;"
                                 "seven hundred;eight hundred;nine hundred");
    en.Groups = QStringLiteral("thousand;million;billion;trillion");
    en.TensJoiner = QStringLiteral("-");
    en.HundredsJoiner = QStringLiteral(" and ");
    en.Currencies = {{QStringLiteral("RUR"), QStringLiteral("rouble||s:a"), QStringLiteral("kopeck||s:a")},
                     {QStringLiteral("USD"), QStringLiteral("dollar||s:a"), QStringLiteral("cent||s:a")},
                     {QStringLiteral("EUR"), QStringLiteral("euro"), QStringLiteral("cent||s:a")}};

    TfxNumToTextRec ru;
    ru.Lang = QStringLiteral("RU");
    ru.Plus = QStringLiteral("плюс");
    ru.Minus = QStringLiteral("минус");
    ru.Zero = QStringLiteral("ноль");
    ru.Ones = QStringLiteral("од|ин|на|но;дв|а|е|а;три;четыре;пять;шесть;семь;восемь;девять");
    ru.Tens = QStringLiteral("десять;двадцать;тридцать;сорок;пятьдесят;шестьдесят;семьдесят;восемьдесят;девяносто");
    ru.Teens = QStringLiteral("одиннадцать;двенадцать;тринадцать;четырнадцать;пятнадцать;шестнадцать;семнадцать;"
                              "восемнадцать;девятнадцать");
    ru.Hundreds = QStringLiteral("сто;двести;триста;четыреста;пятьсот;шестьсот;семьсот;восемьсот;девятьсот");
    ru.Groups = QStringLiteral("тысяч|а|и|;миллион||а|ов;миллиард||а|ов;триллион||а|ов");
    ru.Currencies = {{QStringLiteral("RUR"), QStringLiteral("рубл|ь|я|ей:m"), QStringLiteral("копе|йка|йки|ек:f")},
                     {QStringLiteral("USD"), QStringLiteral("доллар| США|а США|ов США:m"), QStringLiteral("цент||а|ов:m")},
                     {QStringLiteral("EUR"), QStringLiteral("евро"), QStringLiteral("цент||а|ов:m")}};

    return {en, ru};
}

int indexOfNumRec(const QString& lang)
{
    for (size_t i = 0; i < dict.size(); ++i)
        if (dict[i].Lang.compare(lang, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Runs `f` on the dictionary, filled first when it is still empty; `write` takes the exclusive lock.
template <class F>
auto withDict(bool write, F f)
{
    if (!write) {
        QReadLocker locker(&dictLock);
        if (!dict.empty())
            return f();
    }
    QWriteLocker locker(&dictLock);
    if (dict.empty())
        dict = builtInDict();
    return f();
}
}  // namespace

std::vector<TfxNumToTextRec> TfxNumToTextPr::Dict()
{
    QReadLocker locker(&dictLock);
    return dict;
}

void TfxNumToTextPr::InitDict()
{
    QWriteLocker locker(&dictLock);
    dict = builtInDict();
}

int TfxNumToTextPr::IndexOfNumRec(const QString& lang)
{
    QReadLocker locker(&dictLock);
    return indexOfNumRec(lang);
}

bool TfxNumToTextPr::GetNumRec(const QString& lang, TfxNumToTextRec& rec, bool must)
{
    const bool found = withDict(false, [&] {
        const int i = indexOfNumRec(lang);
        if (i >= 0)
            rec = dict[size_t(i)];
        return i >= 0;
    });
    if (!found && must)
        DIE(QStringLiteral("NumToText: нет словаря для языка \"%s\""), {lang});
    return found;
}

void TfxNumToTextPr::AddNumRec(const TfxNumToTextRec& rec)
{
    withDict(true, [&] {
        const int i = indexOfNumRec(rec.Lang);
        if (i >= 0)
            dict[size_t(i)] = rec;
        else
            dict.push_back(rec);
    });
}

int TfxNumToTextPr::IndexOfCrcRec(const TfxNumToTextRec& rec, const QString& code)
{
    for (size_t i = 0; i < rec.Currencies.size(); ++i)
        if (rec.Currencies[i].Code.compare(code, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool TfxNumToTextPr::GetCrcRec(const TfxNumToTextRec& rec, const QString& code, TfxCrcToTextRec& crcRec, bool must)
{
    const int i = IndexOfCrcRec(rec, code);
    if (i < 0) {
        if (must)
            DIE(QStringLiteral("NumToText: в словаре \"%s\" нет данных по валюте \"%s\""), {rec.Lang, code});
        return false;
    }
    crcRec = rec.Currencies[size_t(i)];
    return true;
}

bool TfxNumToTextPr::GetCrcRec(const QString& lang, const QString& code, TfxCrcToTextRec& crcRec, bool must)
{
    TfxNumToTextRec rec;
    return GetNumRec(lang, rec, must) && GetCrcRec(rec, code, crcRec, must);
}

void TfxNumToTextPr::AddCrcRec(TfxNumToTextRec& rec, const TfxCrcToTextRec& crcRec)
{
    const int i = IndexOfCrcRec(rec, crcRec.Code);
    if (i >= 0)
        rec.Currencies[size_t(i)] = crcRec;
    else
        rec.Currencies.push_back(crcRec);
}

void TfxNumToTextPr::AddCrcRec(const QString& lang, const TfxCrcToTextRec& crcRec)
{
    const bool found = withDict(true, [&] {
        const int i = indexOfNumRec(lang);
        if (i >= 0)
            AddCrcRec(dict[size_t(i)], crcRec);
        return i >= 0;
    });
    if (!found)
        DIE(QStringLiteral("NumToText: нет словаря для языка \"%s\""), {lang});
}

// ---- Words

QString TfxNumToTextPr::GetNS(const QString& list, int n)
{
    const QStringList words = list.split(u';');
    return n >= 1 && n <= words.size() ? words[n - 1] : QString();
}

QString TfxNumToTextPr::GetNS(const QString& list, QChar digit)
{
    return GetNS(list, digit.unicode() - u'0');
}

int TfxNumToTextPr::GetNPadej(const QString& number, bool russian)
{
    if (!russian)
        return number == u"1" ? 1 : 2;
    if (number.size() >= 2 && number[number.size() - 2] == u'1')
        return 3;
    if (number.endsWith(u'1'))
        return 1;
    if (number.endsWith(u'2') || number.endsWith(u'3') || number.endsWith(u'4'))
        return 2;
    return 3;
}

QString TfxNumToTextPr::GetNText(const TfxNumToTextRec& rec, int n, const QString& digits, TSex sex)
{
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    const QString d = digits.mid(first);
    switch (d.size()) {
    case 0:
        return QString();
    case 1: {
        const QString word = GetNS(rec.Ones, d[0]);
        return d[0] == u'1' || d[0] == u'2' ? GetEnding(word, int(sex) + 1) : word;
    }
    case 2: {
        if (d[0] == u'1' && d[1] != u'0')
            return GetNS(rec.Teens, d[1]);
        QString r = GetNS(rec.Tens, d[0]);
        if (d[1] != u'0')
            r += joiner(n == 0 ? rec.TensJoiner : QString()) + GetNText(rec, n, d.mid(1), sex);
        return r;
    }
    default: {
        QString r = GetNS(rec.Hundreds, d[0]);
        const QString rest = d.mid(1, 2);
        if (rest != u"00")
            r += joiner(rec.HundredsJoiner) + GetNText(rec, n, rest, sex);
        return r;
    }
    }
}

QString TfxNumToTextPr::NumToText(const TfxNumToTextRec& rec, const QString& digits, TSex sex)
{
    const qsizetype dot = digits.indexOf(u'.');
    const QString s = dot < 0 ? digits : digits.left(dot);
    QString text, sign;
    bool anyGroup = false;
    int n = 0;
    qsizetype i = s.size() - 1;
    while (i >= 0) {
        QString group;
        while (i >= 0 && group.size() < 3) {
            const QChar c = s[i--];
            if (isDigit(c)) {
                group.prepend(c);
                continue;
            }
            if (c == u'-')
                sign = rec.Minus;
            else if (c == u'+')
                sign = rec.Plus;
            break;  // any non-digit ends the group
        }
        if (group.isEmpty())
            continue;
        const int index = n++;
        if (group.count(u'0') == group.size())
            continue;
        QString suffix;
        TSex groupSex = Male;
        if (index == 0) {
            groupSex = sex;
        } else if (index <= 4) {
            suffix = u' ' + GetEnding(GetNS(rec.Groups, index), GetNPadej(group, true)) + u' ';
            groupSex = index == 1 ? Female : Male;
        } else {
            suffix = QStringLiteral(" ... ");
        }
        text = GetNText(rec, index, group, groupSex) + suffix + text;
        anyGroup = true;
    }
    if (!anyGroup)
        return rec.Zero;
    return sign.isEmpty() ? text : sign + u' ' + text;
}

QString TfxNumToTextPr::NumToText(const QString& lang, const QString& digits, TSex sex)
{
    TfxNumToTextRec rec;
    GetNumRec(lang, rec, true);
    return NumToText(rec, digits, sex);
}

QString TfxNumToTextPr::CrcToText(const TfxNumToTextRec& rec, Extended value, int digits, const QString& mainUnit,
                                  const QString& fracUnit)
{
    QString number = fixedText(value, digits);
    // The sign is the amount's: a whole part of zero would lose the minus of -0.50.
    const bool negative =
        number.startsWith(u'-') && std::any_of(number.begin(), number.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (number.startsWith(u'-'))
        number.remove(0, 1);
    const qsizetype dot = number.indexOf(u'.');
    const QString whole = dot < 0 ? number : number.left(dot);
    const QString frac = dot < 0 ? QString() : number.mid(dot + 1).trimmed();

    QChar letter;
    QString unit;
    ExtractSex(mainUnit, letter, unit);
    TSex sex = Male;
    ExtractSex(mainUnit, sex, unit);
    QString text = NumToText(rec, whole, sex);
    if (negative)
        text = rec.Minus + u' ' + text;
    // The words of a round thousand (million, ...) end with their own blank.
    if (!text.endsWith(u' '))
        text += u' ';
    text += GetEnding(unit, GetNPadej(whole, letter != u'A'));
    if (!frac.isEmpty()) {
        ExtractSex(fracUnit, letter, unit);
        text += u' ' + frac + u' ' + GetEnding(unit, GetNPadej(frac, letter != u'A'));
    }
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString TfxNumToTextPr::CrcToText(const QString& lang, Extended value, int digits, const QString& mainUnit,
                                  const QString& fracUnit)
{
    TfxNumToTextRec rec;
    GetNumRec(lang, rec, true);
    return CrcToText(rec, value, digits, mainUnit, fracUnit);
}

// ---- Public routines

QString NumToText(const QString& lang, Extended value, TSex sex)
{
    return TfxNumToTextPr::NumToText(lang, fixedText(value, 0), sex);
}

QString CrcToText(const QString& lang, const QString& crcCode, Extended value, int digits)
{
    TfxNumToTextRec rec;
    TfxNumToTextPr::GetNumRec(lang, rec, true);
    TfxCrcToTextRec crc;
    TfxNumToTextPr::GetCrcRec(rec, crcCode, crc, true);
    return TfxNumToTextPr::CrcToText(rec, value, digits, crc.MainUnit, crc.FracUnit);
}

QString FloatToText(Extended value, TSex sex)
{
    return NumToText(QStringLiteral("ru"), value, sex);
}

QString FloatToTextSymb(Extended value, int digits, const QString& mainUnit, const QString& fracUnit)
{
    return TfxNumToTextPr::CrcToText(QStringLiteral("ru"), value, digits, mainUnit, fracUnit);
}

QString IntToStrSymb(int value, const QString& unit)
{
    const QString number = QString::number(value);
    QChar letter;
    QString name;
    ExtractSex(unit, letter, name);
    return number + u' ' + GetEnding(name, TfxNumToTextPr::GetNPadej(number, true));
}
