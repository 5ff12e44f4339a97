#include "Classes.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

TEST(StringList, TextFormSplitsEveryLineBreak)
{
    TStringList list;
    list.SetTextStr(u"a\r\nb\nc\rd"_qs);
    EXPECT_EQ(list.ToStringList(), QStringList({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(list.GetTextStr(), u"a\r\nb\r\nc\r\nd\r\n"_qs);
    list.SetTextStr(QString());
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    list.SetValue(u"Склад"_qs, u"1"_qs);
    list.SetValue(u"Key"_qs, u"a=b"_qs);
    EXPECT_EQ(list.Values(u"склад"_qs), u"1"_qs);
    EXPECT_EQ(list.Values(u"KEY"_qs), u"a=b"_qs);
    EXPECT_EQ(list.Names(1), u"Key"_qs);
    list.SetValue(u"Склад"_qs, QString());
    EXPECT_EQ(list.Count(), 1);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt)
{
    TStringList list;
    list.SetCommaText(u"a, \"b c\",\"d\"\"e\",,f"_qs);
    EXPECT_EQ(list.ToStringList(), QStringList({u"a"_qs, u"b c"_qs, u"d\"e"_qs, QString(), u"f"_qs}));
    EXPECT_EQ(list.CommaText(), u"a,\"b c\",\"d\"\"e\",\"\",f"_qs);
    list.StrictDelimiter = true;
    list.Delimiter = u';';
    list.SetDelimitedText(u"x y;z"_qs);
    EXPECT_EQ(list.ToStringList(), QStringList({u"x y"_qs, u"z"_qs}));
}

TEST(StringList, SortedListsControlDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    list.Add(u"в"_qs);
    list.Add(u"А"_qs);
    list.Add(u"б"_qs);
    EXPECT_EQ(list.Add(u"а"_qs), 0) << "case-insensitive duplicate ignored";
    EXPECT_EQ(list.ToStringList(), QStringList({u"А"_qs, u"б"_qs, u"в"_qs}));
    list.Duplicates = TDuplicates::dupError;
    EXPECT_THROW(list.Add(u"Б"_qs), EListError);
    EXPECT_THROW(list.Insert(0, u"x"_qs), EListError);
    EXPECT_EQ(list.IndexOf(u"В"_qs), 2);
    EXPECT_THROW(list.Get(3), EListError);
}

TEST(StringList, OwnedObjectsAreFreed)
{
    struct Obj : TObject {
        int* counter;
        explicit Obj(int* c) : counter(c) { ++*counter; }
        ~Obj() override { --*counter; }
    };
    int alive = 0;
    {
        TStringList list(true);
        list.AddObject(u"a"_qs, new Obj(&alive));
        list.AddObject(u"b"_qs, new Obj(&alive));
        list.Delete(0);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}
