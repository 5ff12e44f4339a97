#include "XMLPr.h"
#include "XMLUtils.h"
#include "Format.h"
#include "XTestUtil.h"

#include <QTemporaryDir>
#include <limits>

namespace {
TEST(XReader, ValuesTextItemsAndCDATA)
{
    IPtr<IXItem> a = XParse("<a>x</a>");
    EXPECT_EQ(a->get_Name(), "a");
    EXPECT_EQ(VarToStr(a->get_Value()), "x");

    a = XParse("<a> x <b/> y </a>");
    ASSERT_EQ(a->get_Count(), 3);
    EXPECT_EQ(a->get_Items(0)->get_Name(), "#text");
    EXPECT_EQ(VarToStr(a->get_Items(0)->get_Value()), "x");
    EXPECT_EQ(a->get_Items(1)->get_Name(), "b");
    EXPECT_TRUE(a->get_Items(1)->get_Value().IsNull());
    EXPECT_EQ(VarToStr(a->get_Items(2)->get_Value()), "y");
    EXPECT_TRUE(a->get_Value().IsNull());

    a = XParse("<a><![CDATA[ <b> ]]></a>");
    EXPECT_TRUE(a->get_IsCDATA());
    EXPECT_EQ(a->get_CDATA(), "<b>");
    EXPECT_EQ(a->get_XML(), "<a><![CDATA[<b>]]></a>\r\n");
}

TEST(XReader, TagsAttributesAndDeclarations)
{
    // instructions are skipped wherever they stand, inside text too; comments vanish; references are decoded;
    // values stand in double quotes or apostrophes
    IPtr<IXItem> a = XParse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?><!-- c --><r k = \"1\"  m=\"a&amp;b\" "
                            "q='say \"x\"' p='it&apos;s'><?xml x?><b n=\"/\"/><c /><d/ ><!-- x -->"
                            "<e>&#65;<?pi >?>&lt;</e></r>");
    EXPECT_EQ(a->get_Name(), "r");
    EXPECT_EQ(VarToStr(a->get_Attr("K")), "1");
    EXPECT_EQ(VarToStr(a->get_Attr("m")), "a&b");
    EXPECT_EQ(VarToStr(a->get_Attr("q")), "say \"x\"");
    EXPECT_EQ(VarToStr(a->get_Attr("p")), "it's");
    ASSERT_EQ(a->get_Count(), 4);
    EXPECT_EQ(VarToStr(a->get_Items(0)->get_Attr("n")), "/");
    EXPECT_EQ(a->get_Items(1)->get_Count(), 0);  // "<c />" closes itself
    // "<d/ >": the slash is in the name, so the tag closes itself as well
    EXPECT_EQ(a->get_Items(2)->get_Name(), "d");
    EXPECT_EQ(VarToStr(a->get_Items(3)->get_Value()), "A<");

    // a document type declaration before the root is read past, its internal subset included
    for (const char* doctype : {"<!DOCTYPE r>", "<!doctype r SYSTEM \"r>.dtd\">",
                                "<!DOCTYPE r [ <!ENTITY e \"]>\"> <!-- ]> --> <?p ]>?> <!ATTLIST s n CDATA '>'> ]>"}) {
        a = XParse(QString::fromLatin1(doctype) + "\r\n<r><s n=\"1\"/></r>");
        EXPECT_EQ(a->get_Name(), "r") << doctype;
        ASSERT_EQ(a->get_Count(), 1) << doctype;
        EXPECT_EQ(VarToStr(a->get_Items(0)->get_Attr("n")), "1");
    }
}

TEST(XReader, CharacterReferencesGiveTheirCharacters)
{
    // decimal and hexadecimal, in text and attributes alike, stored in the code page; a character outside it is
    // "?" as in any other converted text
    const char* refs = "&#1046;&#x416;&#x20ac;&#xC8;&#x1F600;";
    IPtr<IXItem> a = XParse(QStringLiteral("<a x=\"%1\">%1</a>").arg(QLatin1String(refs)));
    EXPECT_EQ(VarToStr(a->get_Value()), QString::fromUtf8("ЖЖ€??"));
    EXPECT_EQ(VarToStr(a->get_Attr("x")), QString::fromUtf8("ЖЖ€??"));
    QByteArrayView bytes;
    ASSERT_TRUE(dynamic_cast<TXItemIntf*>(a.get())->Item()->ValueBytes(bytes));
    EXPECT_EQ(bytes, QByteArrayView("\xC6\xC6\x88??"));
    EXPECT_EQ(a->get_XML(), QString::fromUtf8("<a x=\"%1\">ЖЖ€??</a>\r\n").arg(QLatin1String(refs)));

    // a numeric reference without ";" ends at the next tag and takes nothing of it
    a = XParse("<a><b>&#65</b><c>x;</c></a>");
    EXPECT_EQ(VarToStr(a->get_Items(0)->get_Value()), "A");
    EXPECT_EQ(VarToStr(a->get_Items(1)->get_Value()), "x;");

    // the text form gives the characters themselves
    EXPECT_EQ(TfxXMLPr::Decode("&#1046;&#x416;&#200;&#x1F600;&#xD800;"), QString::fromUtf8("ЖЖÈ😀?"));
}

TEST(XReader, HostileInputsReadInLinearTime)
{
    // a long text made of references only, and an element with tens of thousands of attributes
    QByteArray text("<a>");
    for (int i = 0; i < 900000; ++i)
        text += "&#1046;";
    TXItem item;
    TXReader(text + "</a>").ReadItem(&item);
    QByteArrayView value;
    ASSERT_TRUE(item.ValueBytes(value));
    EXPECT_EQ(value.size(), 900000);

    QByteArray many("<a");
    for (int i = 0; i < 40000; ++i)
        many += " n" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
    TXItem wide;
    TXReader(many + "/>").ReadItem(&wide);
    IPtr<IDump> attrs;
    ASSERT_TRUE(wide.GetAttrList(attrs));
    ASSERT_EQ(attrs->get_Count(), 40000);
    EXPECT_EQ(attrs->get_Name(39999), "n39999");
    EXPECT_EQ(VarToStr(attrs->get_Value(39999)), "39999");
    // a name given twice is found among them as well
    TXItem twice;
    EXPECT_TRUE(ErrorOf([&] { TXReader(many + " N17=\"x\"/>").ReadItem(&twice); }).contains("\"N17\""));
}

struct BadCase {
    const char* text;
    const char* detail;  // expected part of the message
    int line;
    int column;
};

class XReaderErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(XReaderErrors, NameDetailLineAndPosition)
{
    const BadCase& c = GetParam();
    TXItem item;
    TXReader reader{QByteArray(c.text)};
    try {
        reader.ReadItem(&item);
        FAIL() << "no error for " << c.text;
    } catch (const EXMLError& e) {
        EXPECT_TRUE(e.Message().startsWith("Ошибка в формате XML.")) << e.Message();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.detail))) << e.Message();
        EXPECT_EQ(e.Line, c.line) << e.Message();
        EXPECT_EQ(e.Column, c.column) << e.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XReaderErrors,
    ::testing::Values(BadCase{"<a><b></a>", "Отсутствует завершающий таг \"</b>\"", 1, 7},
                      BadCase{"</a>", "Обнаружен завершающий таг \"</a>\"", 1, 1},
                      BadCase{"x<a/>", "< expected", 1, 1},
                      BadCase{"<a>\r\n  <>\r\n</a>", "Строка 2, позиция 3", 2, 3},
                      BadCase{"<a\n b=<c>", "Строка 2", 2, 4},
                      BadCase{"<a>\n&copy;</a>", "XEncode: error encode character (&c)", 2, 1},
                      BadCase{"<a>x & y</a>", "XEncode: error encode character (& )", 1, 6},
                      // running out of text inside the element
                      BadCase{"<a><b>", "Отсутствует завершающий таг \"</b>\"", 1, 4},
                      BadCase{"<a>\n <b x=\"1>", "Незавершенный таг \"<b\"", 2, 2},
                      BadCase{"<a><!-- x", "Незавершенный комментарий", 1, 4},
                      BadCase{"<a><![CDATA[x", "Незавершенная секция CDATA", 1, 4},
                      BadCase{"<?pi x", "Незавершенная инструкция обработки", 1, 1},
                      BadCase{"<!DOCTYPE a [ <!ENTITY e '>'> ", "Незавершенное объявление типа документа", 1, 1},
                      // malformed attribute lists are found while reading
                      BadCase{"<a x=1/>", "Ошибка в формате строки атрибутов \"x=1\"", 1, 6},
                      BadCase{"<a y='2' x/>", "Ошибка в формате строки атрибутов", 1, 11},
                      BadCase{"<a x=\"a & b\"/>", "XEncode: error encode character (& )", 1, 9},
                      BadCase{"<a x='&copy;'/>", "XEncode: error encode character (&c)", 1, 7},
                      BadCase{"<a x=\"1\" X=\"2\"/>", "Атрибут \"X\" указан повторно", 1, 10}),
    CaseNames(&BadCase::text));

TEST(XReader, DeepNestingIsAFormatError)
{
    QByteArray text;
    for (int i = 0; i < TXReader::MaxDepth + 5; ++i)
        text += "<a>";
    TXItem item;
    TXReader reader(text);
    try {
        reader.ReadItem(&item);
        FAIL();
    } catch (const EXMLError& e) {
        EXPECT_TRUE(e.Message().contains("вложенность")) << e.Message();
        EXPECT_EQ(e.Column, 3 * TXReader::MaxDepth + 1);
    }
    // the part read stays in the tree and is freed with it
    EXPECT_EQ(item.get_Count(), 1);
}

TEST(XReader, TruncatedInputAndHugeAttributes)
{
    // every prefix of a document either reads or fails with a format error
    const QByteArray doc = Cp1251(QString::fromUtf8(
        "<?xml version=\"1.0\"?><r a=\"1\"><!-- c --><b x=\"&lt;\">т&amp;</b><![CDATA[z]]><c/></r>"));
    for (qsizetype n = 0; n <= doc.size(); ++n) {
        TXItem item;
        try {
            TXReader(doc.left(n)).ReadItem(&item);
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            SaveXData(&item, false, &out);
        } catch (const EXMLError&) {
        }
    }

    const QByteArray value(8 << 20, 'v');
    TXItem item;
    TXReader(QByteArray("<a x=\"") + value + "\" y=\"2\"/>").ReadItem(&item);
    EXPECT_EQ(VarToStr(item.get_Attr("x")).size(), value.size());
    EXPECT_EQ(VarToStr(item.get_Attr("y")), "2");
    // an unterminated value is an error of the reader, and a malformed list does not quote all of a huge value
    TXItem open;
    EXPECT_THROW(TXReader(QByteArray("<a x=\"") + value).ReadItem(&open), EXMLError);
    TXItem bad;
    EXPECT_LT(ErrorOf([&] { TXReader(QByteArray("<a x=\"") + value + "\" y/>").ReadItem(&bad); }).size(), 1000);
}

TEST(XReader, ReadsOneElementAndLeavesTheStreamBehindIt)
{
    QBuffer buffer;
    buffer.setData("<a/>  <b>1</b>");
    buffer.open(QIODevice::ReadOnly);
    TXItem first, second, third;
    EXPECT_TRUE(TXReader(&buffer).ReadItem(&first));
    EXPECT_EQ(buffer.pos(), 4);
    EXPECT_TRUE(TXReader(&buffer).ReadItem(&second));
    EXPECT_EQ(second.get_Name(), "b");
    EXPECT_FALSE(TXReader(&buffer).ReadItem(&third));
}

TEST(XWriter, LayoutHeaderAndValues)
{
    IPtr<IXItem> root = XParse("<r  a=\"1\"  ><x>t</x><e/><n>\r\n</n><m> p <q/></m></r>");
    root->Add("v")->set_Value(Variant(2.5));
    root->Add("d")->set_Value(Variant(EncodeDate(2021, 3, 1)));
    EXPECT_EQ(root->get_XML(), "<r a=\"1\">\r\n"
                               "  <x>t</x>\r\n"
                               "  <e/>\r\n"
                               "  <n/>\r\n"
                               "  <m>\r\n"
                               "    p\r\n"
                               "    <q/>\r\n"
                               "  </m>\r\n"
                               "  <v>2.5</v>\r\n"
                               "  <d>2021-03-01</d>\r\n"
                               "</r>\r\n");

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TXWriter writer(&out, "koi8-r");
    EXPECT_EQ(ErrorOf([&] { writer.WriteHeader(); }), "Кодировка \"koi8-r\" не поддерживается");
    EXPECT_TRUE(out.data().isEmpty());
}

TEST(XWriter, RoundTripKeepsCyrillicAndAttributes)
{
    const QString text = QString::fromUtf8("<каталог имя=\"Склад &quot;Север&quot;\">\r\n"
                                           "  <товар код=\"1\">Мука &lt;высший сорт&gt;</товар>\r\n"
                                           "</каталог>\r\n");
    IPtr<IXItem> root = XParse(text);
    EXPECT_EQ(VarToStr(root->get_Attr(QString::fromUtf8("ИМЯ"))), QString::fromUtf8("Склад \"Север\""));
    EXPECT_EQ(root->get_XML(), text);
}

TEST(XEncoding, EncodeAndDecode)
{
    EXPECT_EQ(TfxXMLPr::Encode("a<b\r\n", false), "a&lt;b\r\n");
    EXPECT_EQ(TfxXMLPr::Encode("a<b\r\n", true), "a&lt;b&#13;&#10;");
    EXPECT_EQ(TfxXMLPr::Encode("\t'\"&>", false), "&#9;'&quot;&amp;&gt;");
    EXPECT_EQ(TfxXMLPr::Decode("&#65;&amp;"), "A&");
    EXPECT_EQ(ErrorOf([] { TfxXMLPr::Decode("&copy;"); }), "XEncode: error encode character (&c)");
    // the apostrophe is one of the five names every XML reader knows
    EXPECT_EQ(TfxXMLPr::Decode("it&apos;s"), "it's");
}

TEST(XValueForms, DatesNumbersBooleans)
{
    const TDateTime day = EncodeDate(2021, 3, 1);
    EXPECT_EQ(DT2XML(day), "2021-03-01");
    const TDateTime moment(day.Value + EncodeTime(10, 20, 30, 500).Value);
    EXPECT_EQ(DT2XML(moment), "2021-03-01T10:20:30.500");
    EXPECT_DOUBLE_EQ(XML2DT(Variant("2021-03-01T10:20:30.500")).Value, moment.Value);
    EXPECT_DOUBLE_EQ(XML2DT(Variant("2021-03-01")).Value, day.Value);
    EXPECT_EQ(XML2DT(Variant(Null)).Value, 0);
    EXPECT_EQ(ErrorOf([] { XML2DT(Variant("01.03.2021")); }), "XML2DT Error");
    const QChar keep = FormatSettings.DecimalSeparator;
    EXPECT_EQ(FLOAT2XML(1.25), "1.25");
    EXPECT_EQ(FormatSettings.DecimalSeparator, keep);
    EXPECT_DOUBLE_EQ(XML2FLOAT(Variant("1.25")), 1.25);
    EXPECT_TRUE(XML2BOOL(Variant("TRUE")));
    EXPECT_FALSE(XML2BOOL(Variant(Null)));
    EXPECT_EQ(Var2XML(Variant(true), false), "true");
    EXPECT_EQ(Var2XML(Variant(42), false), "42");
    EXPECT_EQ(ErrorOf([] { Var2XML(Variant(qint64(1)), false); }), "Var2XML: invalid variant type conversion");
    EXPECT_EQ(XMLCast(Variant("5"), varInteger).VarType(), varInteger);
    EXPECT_EQ(XMLCast(Variant("5"), varWord).VarType(), varUString);
    EXPECT_TRUE(XMLCast(Variant(Null), varInteger).IsNull());
}

}  // namespace
