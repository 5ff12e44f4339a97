#include "BufStream.h"
#include "KeyIndex.h"
#include "XTestUtil.h"

#include <QBuffer>

namespace {
TEST(KeyIndex, DuplicatesRules)
{
    TfxKeyVarIndex errors(dupError, false, true);
    errors.AddKey(Variant("b"), Variant(1));
    EXPECT_EQ(ErrorOf([&] { errors.AddKey(Variant("b"), Variant(2)); }),
              "TfxKeyIndex: Дублирование значения ключа (b).");

    TfxKeyVarIndex ignore(dupIgnore, false, true);
    ignore.AddKey(Variant("c"), Variant(1));
    ignore.AddKey(Variant("a"), Variant(2));
    EXPECT_EQ(ignore.AddKey(Variant("c"), Variant(3)), 1);
    EXPECT_EQ(ignore.get_Count(), 2);
    EXPECT_EQ(ignore.get_KeyData(1).ToInt(), 1);

    TfxKeyVarIndex accept(dupAccept, false, true);
    accept.AddKey(Variant(5), Variant("first"));
    accept.AddKey(Variant(1), Variant("low"));
    EXPECT_EQ(accept.AddKey(Variant(5), Variant("second")), 1);  // before the first equal key
    EXPECT_EQ(VarToStr(accept.get_KeyData(2)), "first");

    TfxKeyVarIndex plain(dupAccept, false, false);
    plain.AddKey(Variant("x"), Variant(1));
    plain.AddKey(Variant("y"), Variant(2));
    EXPECT_EQ(plain.AddKey(Variant("x"), Variant(3)), 2);  // appended without a search
    EXPECT_TRUE(plain.RemoveKey(Variant("x")));
    EXPECT_EQ(plain.get_Count(), 1);
    EXPECT_FALSE(plain.RemoveKey(Variant("x")));
    EXPECT_THROW(plain.get_KeyValue(3), EListError);
}

TEST(KeyIndex, CaseAndKeyDataInterface)
{
    for (bool ignoreCase : {false, true}) {
        IPtr<IfxKeyData> data;
        GetKeyDataIntf(data, dupIgnore, ignoreCase, true);
        data->Add(Variant("abc"), Variant(1));
        data->Add(Variant("ABC"), Variant(2));
        EXPECT_EQ(data->get_Count(), ignoreCase ? 1 : 2);
    }
    IPtr<IfxKeyData> data;
    GetKeyDataIntf(data, dupError, true, false);
    EXPECT_TRUE(data->get_KeyData(Variant("none")).IsEmpty());
    data->set_KeyData(Variant("k"), Variant(7));
    data->set_KeyData(Variant("K"), Variant(8));
    EXPECT_EQ(data->get_Count(), 1);
    EXPECT_EQ(data->get_KeyData(Variant("k")).ToInt(), 8);
    int index = -1;
    EXPECT_TRUE(data->FindKey(Variant("K"), index));
    data->Delete(index);
    EXPECT_EQ(data->get_Count(), 0);
}

TEST(BufStream, ReadingLinesAndCharacters)
{
    QBuffer buffer;
    buffer.setData("one\r\ntwo\nthree\rfour");
    buffer.open(QIODevice::ReadOnly);
    TfxBufStream s(&buffer, false, 16);
    EXPECT_EQ(s.CurChar(), 'o');
    EXPECT_EQ(s.NextChar(), 'n');
    EXPECT_TRUE(s.MatchStr("ONE", false, false));
    QStringList lines;
    while (!s.Eof())
        lines << QString::fromLatin1(s.Readln());
    EXPECT_EQ(lines, QStringList({"one", "two", "three", "four"}));
    EXPECT_EQ(s.CurChar(), 0);
    EXPECT_EQ(ErrorOf([&] { s.LoadBuf(16); }), "TfxBufStream.LoadBuf: Count >= BufSize");
    s.SetPosition(0);
    EXPECT_TRUE(s.Search("THREE", true));
    EXPECT_EQ(s.GetPosition(), 9);
    EXPECT_EQ(s.GetStr(5), "three");
    EXPECT_EQ(s.CurStr(100), "\rfour");
    EXPECT_EQ(s.CurStr(0), "");
}

TEST(BufStream, WritingGrowsTheStreamAtOnce)
{
    QBuffer buffer;
    buffer.setData(QByteArray(100, 'a'));
    buffer.open(QIODevice::ReadWrite);
    {
        TfxBufStream s(&buffer, false, 64);
        s.Seek(0, soEnd);
        EXPECT_EQ(s.Write("0123456789", 10), 10);
        EXPECT_EQ(buffer.size(), 110);  // before the buffer reaches the stream
        s.Seek(-5, soCurrent);
        char tail[5];
        EXPECT_EQ(s.Read(tail, 5), 5);
        EXPECT_EQ(QByteArray(tail, 5), "56789");
        s.Seek(2, soBeginning);
        s.Write("bb", 2);
    }
    EXPECT_EQ(buffer.data(), "aabb" + QByteArray(96, 'a') + "0123456789");
}

}  // namespace
