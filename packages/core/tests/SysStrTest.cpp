#include "SysClasses.h"
#include "SysServ.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {
const TSysCharSet semi{u';'};
const TSysCharSet blanks{u' ', u'\t'};
}  // namespace

TEST(SysCharSet, MembersAreWindows1251Codes)
{
    const TSysCharSet cyr = TSysCharSet::Of(u"Ая");
    EXPECT_TRUE(cyr.ContainsByte(0xC0));  // А
    EXPECT_TRUE(cyr.ContainsByte(0xFF));  // я
    EXPECT_TRUE(cyr.Contains(u'я'));
    EXPECT_FALSE(cyr.Contains(u'б'));
    // A character the code page cannot write belongs to no set, not even the full one.
    EXPECT_FALSE(TSysCharSet::Range(0, 255).Contains(QChar(0x4E2D)));
    EXPECT_TRUE(TSysCharSet::Range(0, 255).Contains(u'№'));
    EXPECT_EQ(AnsiCode(u'№'), 0xB9);
    EXPECT_EQ(AnsiChar(0xB8), QChar(u'ё'));

    const TSysCharSet digits = TSysCharSet::Range('0', '9');
    EXPECT_TRUE((digits + semi).Contains(u';'));
    EXPECT_FALSE((digits - TSysCharSet{u'5'}).Contains(u'5'));
    EXPECT_TRUE((digits * semi).IsEmpty());
    EXPECT_TRUE(CharInSet(u'7', digits));
}

TEST(SysStr, PaddingCutsLongerTexts)
{
    EXPECT_EQ(PadCh(u"ab"_qs, u'.', 4), u"ab.."_qs);
    EXPECT_EQ(PadCh(u"abcdef"_qs, u'.', 4), u"abcd"_qs);
    EXPECT_EQ(PadLeftCh(u"7"_qs, u'0', 3), u"007"_qs);
    EXPECT_EQ(PadLeftCh(u"12345"_qs, u'0', 3), u"123"_qs);
    EXPECT_EQ(CenterCh(u"ab"_qs, u'*', 7), u"**ab***"_qs);
    EXPECT_EQ(CenterCh(u"abcdef"_qs, u'*', 3), u"abcdef"_qs);

    QString s = u"x"_qs;
    TfxStrPr::PadLtCh(s, u' ', 3);
    EXPECT_EQ(s, u"  x"_qs);
    TfxStrPr::CutLen(s, 2);
    EXPECT_EQ(s, u" "_qs);
    TfxStrPr::CutLen(s, 5);
    EXPECT_EQ(s, QString());
}

TEST(SysStr, TrimmingBySets)
{
    const TSysCharSet junk{u'*', u' ', u'«', u'»'};
    EXPECT_EQ(TrimLeftCh(u"** «Рога» **"_qs, junk), u"Рога» **"_qs);
    EXPECT_EQ(TrimRightCh(u"** «Рога» **"_qs, junk), u"** «Рога"_qs);
    EXPECT_EQ(TrimCh(u"** «Рога» **"_qs, junk), u"Рога"_qs);
    EXPECT_EQ(TrimCh(u"***"_qs, junk), QString());
    EXPECT_EQ(NormSpaces(u"  a   b\tc  "_qs), u"a b\tc"_qs);
    QString s = u"ab"_qs;
    TrimLastChar(s);
    TrimLastChar(s);
    TrimLastChar(s);
    EXPECT_EQ(s, QString());
}

TEST(SysStr, CharacterRoutines)
{
    const TSysCharSet quotes{u'"', u'\''};
    EXPECT_EQ(DelCh(u"a-b-c"_qs, TSysCharSet{u'-'}), u"abc"_qs);
    EXPECT_EQ(DelCh(u"Привет"_qs, u"ие"_qs), u"Првт"_qs);
    EXPECT_EQ(CharsReplace(u"a;b,c"_qs, TSysCharSet{u';', u','}, u' '), u"a b c"_qs);
    EXPECT_EQ(CharCount(u"a;b;c"_qs, u';'), 2);
    EXPECT_EQ(PosCh(u"abc;d"_qs, semi), 4);
    EXPECT_EQ(PosCh(u"abc"_qs, semi), 0);
    EXPECT_EQ(PosCh(u"abc"_qs, QChar(u'c')), 3);
    EXPECT_TRUE(ExistChars(u"a;"_qs, semi));

    EXPECT_TRUE(IsFLCh(u"'x'"_qs, quotes));
    EXPECT_FALSE(IsFLCh(u"'"_qs, quotes));
    EXPECT_TRUE(IsFLCh(u"[x]"_qs, u'[', u']'));
    EXPECT_EQ(DelFLCh(u"[x]"_qs, u'[', u']'), u"x"_qs);
    EXPECT_EQ(DelFLCh(u"[x"_qs, u'[', u']'), u"[x"_qs);
    EXPECT_EQ(DelFLCh(u"x"_qs), QString());
    EXPECT_EQ(DelFLCh(u"\"abc"_qs, quotes), u"abc"_qs);  // each end on its own
    EXPECT_EQ(AddLCh(u"dir"_qs, u'/'), u"dir/"_qs);
    EXPECT_EQ(AddLCh(u"dir/"_qs, u'/'), u"dir/"_qs);
    EXPECT_EQ(AddLCh(QString(), u'/'), QString());
    EXPECT_EQ(UpChar(u'ж'), QChar(u'Ж'));
    EXPECT_EQ(UpperCaseFirstCh(u"иВАНОВ"_qs), u"Иванов"_qs);
}

TEST(SysStr, JoiningSkipsEmptyParts)
{
    QString s;
    StrJoin(s, QString(), u", "_qs);
    StrJoin(s, u"a"_qs, u", "_qs);
    StrJoin(s, QString(), u", "_qs);
    StrJoin(s, u"b"_qs, u", "_qs);
    EXPECT_EQ(s, u"a, b"_qs);
    EXPECT_EQ(StrAdd(u"a"_qs, u"b"_qs, u";"_qs), u"a;b"_qs);
    EXPECT_EQ(StrDef(u"  "_qs, u"def"_qs), u"def"_qs);
    EXPECT_EQ(StrDef(u" x "_qs, u"def"_qs), u"x"_qs);
    EXPECT_EQ(ConcatCh({u"a"_qs, QString(), u"b"_qs}, u';'), u"a;b"_qs);
    EXPECT_EQ(TfxStrPr::GetDelimitedText({u"a"_qs, QString(), u"b"_qs}, u";"_qs), u"a;;b"_qs);
    EXPECT_EQ(TfxStrPr::GetDelimitedTextInt({1, -2, 30}, u","_qs), u"1,-2,30"_qs);
}

TEST(SysStr, ExtractStrListsNonEmptyParts)
{
    const QString s = u";a;;b;"_qs;
    int pos = 0;
    QString part;
    EXPECT_TRUE(ExtractStr(s, pos, semi, part));
    EXPECT_EQ(part, u"a"_qs);
    EXPECT_TRUE(ExtractStr(s, pos, semi, part));
    EXPECT_EQ(part, u"b"_qs);
    EXPECT_FALSE(ExtractStr(s, pos, semi, part));
    EXPECT_EQ(part, QString());

    pos = 1;
    GetSubStr(u"ab;c"_qs, pos, semi, part);
    EXPECT_EQ(part, u"ab"_qs);
    EXPECT_EQ(pos, 3);  // stops at the delimiter
}

TEST(SysStr, QuotedSectionsAreNotSplit)
{
    const TSysCharSet quotes{u'"', u'\''};
    const QString s = u"a 'b c' \"d;e\" f"_qs;
    int pos = -3;
    QString part;
    QStringList parts;
    while (ExtractTxt(s, pos, TSysCharSet{u' ', u';'}, part, quotes))
        parts << part;
    EXPECT_EQ(parts, (QStringList{u"a"_qs, u"'b c'"_qs, u"\"d;e\""_qs, u"f"_qs}));

    EXPECT_EQ(PosCh(u"'a;b';c"_qs, semi, quotes), 6);
    EXPECT_EQ(PosCh(u"'a;b'"_qs, semi, quotes), 0);
    EXPECT_EQ(PosTxt(u"'where' x where"_qs, u"WHERE"_qs, true, quotes), 11);
    EXPECT_EQ(PosTxt(u"'where' x where"_qs, u"WHERE"_qs, false, quotes), 0);
    // The match must lie wholly outside quotes: it may not run into a quoted section.
    EXPECT_EQ(PosTxt(u"ab'cd'"_qs, u"bc"_qs, false, quotes), 0);
    EXPECT_EQ(PosTxt(u"x 'open"_qs, u"open"_qs, false, quotes), 0);
}

TEST(SysStr, WordsAndSubStrings)
{
    QString rest;
    EXPECT_EQ(StrDiv(u"  key  =  value  "_qs, rest, u'='), u"key"_qs);
    EXPECT_EQ(rest, u"value"_qs);
    EXPECT_EQ(StrDiv(u" key "_qs, rest, u'='), u"key"_qs);
    EXPECT_EQ(rest, QString());

    EXPECT_EQ(WordCount(u"  one two  three "_qs, blanks), 3);
    EXPECT_EQ(ExtractWord(2, u"  one two  three "_qs, blanks), u"two"_qs);
    EXPECT_EQ(ExtractWord(4, u"one"_qs, blanks), QString());

    EXPECT_EQ(SubStrIndex(u"a;;b"_qs, u"B"_qs, semi), 2);
    EXPECT_EQ(SubStrIndex(u"a;;b"_qs, QString(), semi), 1);
    EXPECT_EQ(SubStrIndex(u"a;b;"_qs, QString(), semi), -1);  // a trailing delimiter adds no part
    EXPECT_EQ(SubStrIndex(u"Тов;Усл"_qs, u"усл"_qs, semi), 1);
    EXPECT_FALSE(SubStrExist(u"a;b"_qs, u"c"_qs, semi));
}

TEST(SysStr, TextPosFindsConsecutiveWords)
{
    int len = -1;
    EXPECT_EQ(TextPos(u"The Sale  of goods here"_qs, u"sale of goods"_qs, blanks, len, true), 5);
    EXPECT_EQ(len, 14);
    len = -1;
    EXPECT_EQ(TextPos(u"The Sale  of goods"_qs, u"sale of goods"_qs, blanks, len, false), 0);
    EXPECT_EQ(len, -1);
    // A first word that matches without the rest does not hide a later match.
    EXPECT_EQ(TextPos(u"a b a c"_qs, u"a c"_qs, blanks, len, false), 5);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(TextPos(u"a b"_qs, u"   "_qs, blanks, len, false), 0);
}

TEST(SysStr, SearchAndEnumerations)
{
    EXPECT_EQ(RPos(u"ab"_qs, u"abcab"_qs), 4);
    EXPECT_EQ(RPos(u"x"_qs, u"abc"_qs), 0);
    EXPECT_EQ(RPos(QString(), u"abc"_qs), 4);
    EXPECT_EQ(StrPfxIndex(u"SELECT 1"_qs, {u"insert"_qs, u"select"_qs}, true), 1);
    EXPECT_EQ(StrPfxIndex(u"SELECT 1"_qs, {u"insert"_qs, u"select"_qs}, false), -1);
    EXPECT_TRUE(SameEnds(u".XML"_qs, u"a.xml"_qs, true));
    EXPECT_FALSE(SameEnds(QString(), u"a.xml"_qs, true));
    const QStringList kinds{u"Приход"_qs, u"Расход"_qs};
    EXPECT_EQ(StrEnum(u"РАСХОД"_qs, kinds, true), 1);
    EXPECT_EQ(StrEnum(u"РАСХОД"_qs, kinds, false), -1);
    int index = 7;
    EXPECT_FALSE(StrEnum(u"x"_qs, kinds, index, true));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(WideCompareStartsText(u"ab"_qs, u"ABc"_qs), 0);
    EXPECT_EQ(WideCompareStartsText(u"abc"_qs, u"ab"_qs), 1);
    EXPECT_EQ(WideCompareStartsText(u"ab"_qs, u"ac"_qs), -1);
    EXPECT_EQ(WideCompareStartsText(u"ac"_qs, u"ab"_qs), 1);
}

struct MaskCase {
    const char16_t* s;
    const char16_t* mask;
    bool match;
};

class StrCompMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(StrCompMaskTest, Matches)
{
    const MaskCase& c = GetParam();
    EXPECT_EQ(StrCompMask(QString::fromUtf16(c.s), QString::fromUtf16(c.mask), u'*', u'?'), c.match)
        << QString::fromUtf16(c.s).toStdString() << " ~ " << QString::fromUtf16(c.mask).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Masks, StrCompMaskTest,
                         testing::Values(MaskCase{u"abc", u"A*C", true}, MaskCase{u"ABBBC", u"A*C", true},
                                         MaskCase{u"AC", u"A*C", true}, MaskCase{u"ABD", u"A*C", false},
                                         MaskCase{u"abc", u"A?C", true}, MaskCase{u"ac", u"A?C", false},
                                         MaskCase{u"anything", u"", true}, MaskCase{u"", u"*", true},
                                         MaskCase{u"abcbc", u"a*bc", true}, MaskCase{u"abcbd", u"a*bc", false},
                                         MaskCase{u"накладная.xml", u"НАКЛ*.XML", true},
                                         MaskCase{u"ab", u"ab*", true}, MaskCase{u"abx", u"ab", false}),
    CaseNames(&MaskCase::mask));

TEST(SysStr, CodePagesAndEscaping)
{
    const QByteArray oem = StrToOem(u"Привет"_qs);
    EXPECT_EQ(oem, QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2"));
    EXPECT_EQ(OemToStr(oem), u"Привет"_qs);
    EXPECT_EQ(HtmlEncode(u"<a href=\"x\">&'</a>"_qs), u"&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;"_qs);
}

TEST(SysStr, CutGUIDKeepsTheLastCharacters)
{
    const QString guid = u"{107D2A1D-1462-466D-88E7-349A8AF36347}"_qs;
    EXPECT_EQ(GUID31(guid), u"07D2A1D1462466D88E7349A8AF36347"_qs);
    EXPECT_EQ(CutGUID(guid, 32), u"107D2A1D1462466D88E7349A8AF36347"_qs);
    EXPECT_EQ(CutGUID(u"{ab}"_qs, 31), u"{ab}"_qs);
}

TEST(SysStr, ParseParamsReplacesReferences)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(u"Name"_qs, 5);
    params->set_ByName(u"Null"_qs, Variant(Null));
    params->set_ByName(u"Two words"_qs, u"x"_qs);

    EXPECT_EQ(ParseParams(u"id=:Name and :NAME,:Null."_qs, params.get(), u':', false), u"id=5 and 5,."_qs);
    EXPECT_EQ(ParseParams(u"a::b"_qs, params.get(), u':', false), u"a:b"_qs);
    EXPECT_EQ(ParseParams(u"':Name' \":Name\""_qs, params.get(), u':', false), u"':Name' \":Name\""_qs);
    EXPECT_EQ(ParseParams(u"v=:\"Two words\"!"_qs, params.get(), u':', false), u"v=x!"_qs);
    EXPECT_EQ(ParseParams(u"a:Name"_qs + QChar(0) + u":Other"_qs, params.get(), u':', false), u"a5"_qs);

    // A missing name stays as written and is added so that the caller sees what the text needs.
    EXPECT_EQ(ParseParams(u"x=:Missing+1"_qs, params.get(), u':', false), u"x=:Missing+1"_qs);
    ASSERT_GE(params->IndexOf(u"Missing"_qs), 0);
    EXPECT_TRUE(params->get_ByName(u"Missing"_qs).IsEmpty());
    // Now present but empty: still as written; strict refuses both cases.
    EXPECT_EQ(ParseParams(u":Missing"_qs, params.get(), u':', false), u":Missing"_qs);
    EXPECT_EQ(messageOf([&] { ParseParams(u":Missing"_qs, params.get(), u':', true); }),
              u"Value of parameter \"Missing\" is empty"_qs);
    EXPECT_EQ(messageOf([&] { ReplaceParams(u"x :Absent"_qs, params.get(), u':', true); }),
              u"Parameter \"Absent\" not found"_qs);
    EXPECT_LT(params->IndexOf(u"Absent"_qs), 0);
}
