#include "XMLPr.h"
#include "XTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QByteArray readFile(const QString& name)
{
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString& name, const QByteArray& data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(XItem, AttributeAssignment)
{
    IPtr<IXItem> item = XParse("<i a=\"1\"/>");
    item->set_Attr("x", Variant(5));
    EXPECT_EQ(item->get_XML(), "<i a=\"1\" x=\"5\"/>\r\n");
    item->set_Attr("A", Variant(Null));
    auto* own = dynamic_cast<TXItemIntf*>(item.get())->Item();
    EXPECT_EQ(own->AttrText(), " x=\"5\"");
    EXPECT_TRUE(item->get_Attr("a").IsNull());
    item->set_Attr("x", Variant("line\r\nbreak \"q\""));
    EXPECT_EQ(own->AttrText(), " x=\"line&#13;&#10;break &quot;q&quot;\"");
    EXPECT_EQ(VarToStr(item->get_Attr("X")), "line\r\nbreak \"q\"");

    IPtr<IDump> attrs;
    EXPECT_TRUE(XParse("<i b=\"2\" a=\"&lt;\"/>")->GetAttrList(attrs));
    ASSERT_EQ(attrs->get_Count(), 2);
    EXPECT_EQ(attrs->get_Name(0), "b");
    EXPECT_EQ(VarToStr(attrs->get_Value(1)), "<");
    EXPECT_TRUE(
        ErrorOf([&] { XParse("<i a=\"1\" b/>"); }).contains("Ошибка в формате строки атрибутов \"a=\"1\" b\""));
}

TEST(XItem, AttributeNamesTheReaderRefusesAreNeverWritten)
{
    IPtr<IXItem> item = XParse("<i a=\"1\"/>");
    for (const char* bad : {"", "a b", "a\tb", "a\"b", "a'b", "a=b", "a<b", "a>b", "a&b", "a/b"})
        EXPECT_TRUE(ErrorOf([&] { item->set_Attr(bad, Variant(1)); }).startsWith("Недопустимое имя атрибута")) << bad;
    item->set_Attr("xmlns:x", Variant(2));
    item->set_Attr(QString::fromUtf8("имя"), Variant("'"));
    // what was written reads back
    IPtr<IXItem> again = XParse(item->get_XML());
    EXPECT_EQ(VarToStr(again->get_Attr("xmlns:x")), "2");
    EXPECT_EQ(VarToStr(again->get_Attr(QString::fromUtf8("ИМЯ"))), "'");
    // a raw attribute text is held to the reader's rules as well
    auto* own = dynamic_cast<TXItemIntf*>(item.get())->Item();
    EXPECT_TRUE(ErrorOf([&] { own->SetAttrText("a=\"1\" A=\"2\""); }).contains("\"A\""));
    EXPECT_EQ(VarToStr(item->get_Attr("a")), "1");
}

TEST(XItem, TagTextAndIndexOfChildren)
{
    IPtr<IXItem> root = XParse("<r  k=\"1\" ><a id=\"x\"><b id=\"y\"/></a><c/><d id=\"z\"/></r>");
    TXItem* own = dynamic_cast<TXItemIntf*>(root.get())->Item();
    EXPECT_EQ(own->TagXML(), "<r k=\"1\">");
    QStringList keys;
    QList<TXItem*> objects;
    own->BuildIdx("id", false, keys, objects);
    EXPECT_EQ(keys, QStringList({"x", "z"}));
    keys.clear();
    objects.clear();
    own->BuildIdx("ID", true, keys, objects);
    EXPECT_EQ(keys, QStringList({"x", "y", "z"}));
    EXPECT_EQ(objects.at(1)->get_Name(), "b");
    EXPECT_EQ(own->IndexOf("C"), 1);
    EXPECT_EQ(own->IndexOf("q"), -1);
}

TEST(XItem, ValuesAndCDATAWrappers)
{
    IPtr<IXItem> item = XParse("<i/>");
    item->set_Value(Variant("<![cdata[x]]>"));
    EXPECT_TRUE(item->get_IsCDATA());
    EXPECT_EQ(item->get_CDATA(), "x");
    item->set_Value(Variant(7));
    EXPECT_FALSE(item->get_IsCDATA());
    EXPECT_EQ(ErrorOf([&] { item->get_CDATA(); }), "Значение узла не является симвлольными данными");
}

TEST(XItem, EditingChildrenAndMovingItems)
{
    IPtr<IXItem> root = XParse("<r><a/><b/><c/></r>");
    root->Insert(1, "n");
    root->Delete(0);
    EXPECT_EQ(root->get_XML(), "<r>\r\n  <n/>\r\n  <b/>\r\n  <c/>\r\n</r>\r\n");
    EXPECT_EQ(root->get_Items(2)->get_Index(), 2);
    EXPECT_THROW(root->Insert(9, "x"), EListError);
    EXPECT_THROW(root->get_Items(3), EListError);

    TXItem* own = dynamic_cast<TXItemIntf*>(root.get())->Item();
    TXItem* c = own->get_Items(2);
    own->InsertItem(0, c);  // moving within the parent
    EXPECT_EQ(own->get_Items(0)->get_Name(), "c");
    TXItem* b = own->get_Items(2);
    EXPECT_THROW(b->InsertItem(0, own), Exception);  // an item never goes below itself
    TXItem stray;
    EXPECT_TRUE(ErrorOf([&] { own->RemoveItem(&stray); }).startsWith("TXItem.RemoveItem: invalid item"));

    // Assign from an item of the own subtree copies it first
    own->get_Items(0)->Add()->set_Name("deep");
    own->Assign(own->get_Items(0));
    EXPECT_EQ(root->get_XML(), "<c>\r\n  <deep/>\r\n</c>\r\n");
}

TEST(XItem, DeletedItemAndDocumentLifetime)
{
    IPtr<IXItem> child;
    {
        IPtr<IXDoc> doc;
        IPtr<IXItem> root = XParse("<r><a/></r>");
        child = root->get_Items(0);
        doc = child->get_Doc();
        ASSERT_TRUE(doc);
        root->Delete(0);
        EXPECT_EQ(ErrorOf([&] { child->get_Name(); }), "Обращение к удаленному элементу");
        EXPECT_EQ(root->get_Count(), 0);
    }
    child = nullptr;

    IPtr<IXItem> held;
    {
        IPtr<IXDoc> doc;
        GetXDocIntf(QString(), doc);
        doc->get_Root()->set_XML("<r><a><b/></a></r>");
        held = doc->get_Root()->get_Items(0)->get_Items(0);
    }
    // the document lives while an item of it is held
    ASSERT_TRUE(held->get_Doc());
    EXPECT_EQ(held->get_Doc()->get_Root()->get_Name(), "r");
    EXPECT_EQ(held->get_Parent()->get_Name(), "a");
}

TEST(XDoc, FilesInBothEncodingsAndErrors)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cat.xml");
    IPtr<IXDoc> doc;
    GetXDocIntf(QString(), doc);
    EXPECT_EQ(doc->get_Encoding(), "Windows-1251");
    EXPECT_EQ(ErrorOf([&] { doc->set_Encoding("KOI8-R"); }), "Кодировка \"KOI8-R\" не поддерживается");
    doc->set_Encoding("utf-8");
    doc->get_Root()->set_XML(QString::fromUtf8("<к а=\"б\">Ёлка</к>"));
    doc->SaveToFile(name, true);
    const QByteArray utf8 = readFile(name);
    EXPECT_EQ(utf8, QString::fromUtf8("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<к а=\"б\">Ёлка</к>\r\n").toUtf8());

    IPtr<IXDoc> again;
    GetXDocIntf(name, "UTF-8", again);
    EXPECT_EQ(VarToStr(again->get_Root()->get_Value()), QString::fromUtf8("Ёлка"));
    GetXDocIntf(name, again);  // read as Windows-1251, the bytes stay bytes
    EXPECT_NE(again->get_Root()->get_Name(), QString::fromUtf8("к"));

    doc->set_Encoding("Windows-1251");
    doc->SaveToFile(name, true);
    EXPECT_EQ(readFile(name), Cp1251(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n"
                                                       "<к а=\"б\">Ёлка</к>\r\n")));
    GetXDocIntf(name, again);
    EXPECT_EQ(VarToStr(again->get_Root()->get_Attr(QString::fromUtf8("А"))), QString::fromUtf8("б"));

    // a failed read names the file, the line and the position; a failed save keeps the old file
    const QString bad = dir.filePath("bad.xml");
    writeFile(bad, "<a>\r\n<b></c>");
    const QString msg = ErrorOf([&] { GetXDocIntf(bad, again); });
    EXPECT_TRUE(msg.startsWith("Загрузка XML файла:\r" + bad + "\r\rОшибка в формате XML.")) << msg;
    EXPECT_TRUE(msg.contains("Строка 2, позиция 4")) << msg;
    EXPECT_TRUE(ErrorOf([&] { GetXDocIntf(dir.filePath("none.xml"), again); }).startsWith("Cannot open file"));
    EXPECT_EQ(ErrorOf([&] { GetXDocIntf(name, "KOI8-R", again); }), "Кодировка \"KOI8-R\" не поддерживается");

    const QByteArray before = readFile(name);
    doc->get_Root()->Add("v")->set_Value(Variant(qint64(1)));  // cannot be written
    EXPECT_EQ(ErrorOf([&] { doc->SaveToFile(name, true); }), "Var2XML: invalid variant type conversion");
    EXPECT_EQ(readFile(name), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary left behind
}

QString fixture(const char* name)
{
    return QStringLiteral(FX_XML_FIXTURES_DIR "/") + QLatin1String(name);
}

TEST(XDoc, RealWorldFilesWithDeclarationsAndReferences)
{
    // a stylesheet instruction, a document type declaration with an internal subset, instructions in the content
    IPtr<IXDoc> doc;
    GetXDocIntf(fixture("doctype_subset.xml"), doc);
    IPtr<IXItem> root = doc->get_Root();
    EXPECT_EQ(root->get_Name(), "catalog");
    EXPECT_EQ(VarToStr(root->get_Attr("title")), QString::fromUtf8("Склад \"Север\""));
    ASSERT_EQ(root->get_Count(), 2);
    EXPECT_EQ(VarToStr(root->get_Items(0)->get_Attr("name")), QString::fromUtf8("Хлеб ржаной"));
    EXPECT_EQ(VarToStr(root->get_Items(0)->get_Value()), QString::fromUtf8("Хлеб и масло"));
    EXPECT_EQ(VarToStr(root->get_Items(1)->get_Attr("name")), QString::fromUtf8("Сыр ЖЖ"));
    EXPECT_EQ(VarToStr(root->get_Items(1)->get_Value()), QString::fromUtf8("ЖЖ €?"));

    GetXDocIntf(fixture("doctype_public.xml"), doc);
    EXPECT_EQ(doc->get_Root()->get_Name(), "html");
    EXPECT_EQ(VarToStr(XValue(doc->get_Root()->get_Items(0).get(), "p")), QString::fromUtf8("Текст"));

    // in a UTF-8 document the characters are kept as any other text of it, and written back in UTF-8 (attribute
    // texts are kept as written)
    GetXDocIntf(fixture("charrefs_utf8.xml"), "UTF-8", doc);
    EXPECT_EQ(VarToStr(doc->get_Root()->get_Attr("a")), QString::fromUtf8("ЖЖ€"));
    EXPECT_EQ(VarToStr(XValue(doc->get_Root().get(), "v")), QString::fromUtf8("ЖЖ€?"));
    QTemporaryDir dir;
    doc->SaveToFile(dir.filePath("out.xml"), false);
    EXPECT_EQ(readFile(dir.filePath("out.xml")),
              QString::fromUtf8("<r a=\"&#1046;&#x416;&#x20AC;\">\r\n  <v>ЖЖ€?</v>\r\n</r>\r\n").toUtf8());
}

TEST(XDoc, LoadErrorsNameTheFileLineAndPosition)
{
    struct Case {
        const char* file;
        const char* detail;
        int line;
        int column;
    };
    const Case cases[] = {
        {"empty.xml", "Нет ни одного элемента", 1, 1},
        {"blank.xml", "Нет ни одного элемента", 3, 1},
        {"comment_only.xml", "Нет ни одного элемента", 3, 1},
        {"open_tag.xml", "Незавершенный таг \"<item\"", 2, 3},
        {"open_elements.xml", "Отсутствует завершающий таг \"</item>\"", 2, 3},
        {"attr_unquoted.xml", "Ошибка в формате строки атрибутов \"id=1 name=\"Хлеб\"\"", 2, 12},
        {"attr_valueless.xml", "Ошибка в формате строки атрибутов \"id=\"1\" checked\"", 2, 23},
        {"attr_ampersand.xml", "XEncode: error encode character (& )", 2, 20},
        {"attr_duplicate.xml", "Атрибут \"ID\" указан повторно", 2, 25},
        {"nul.xml", "Недопустимый символ с кодом 0", 2, 11},
    };
    for (const Case& c : cases) {
        const QString name = fixture(c.file);
        IPtr<IXDoc> doc;
        const QString msg = ErrorOf([&] { GetXDocIntf(name, doc); });
        EXPECT_TRUE(msg.startsWith("Загрузка XML файла:\r" + name + "\r\rОшибка в формате XML.\r\r")) << msg;
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.detail))) << msg;
        EXPECT_TRUE(msg.endsWith(QStringLiteral("Строка %1, позиция %2.").arg(c.line).arg(c.column))) << msg;
    }
    // an empty stream holds no document either
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    IPtr<IXDoc> doc;
    EXPECT_TRUE(ErrorOf([&] { GetXDocIntf(&empty, doc); }).contains("Нет ни одного элемента"));
}

TEST(XDoc, PatchHookAndTextWithoutConversion)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("p.xml");
    writeFile(name, "<a/>");
    static QString seen;
    XFixProc = [](TXItem* item, const QString& fileName) {
        seen = fileName;
        item->Add()->set_Name("patched");
    };
    IPtr<IXDoc> doc;
    GetXDocIntf(name, doc);
    XFixProc = nullptr;
    EXPECT_EQ(seen, name);
    EXPECT_EQ(doc->get_Root()->get_Count(), 1);
    doc->set_Encoding("UTF-8");
    EXPECT_EQ(doc->get_XML(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n  <patched/>\r\n</a>\r\n");
}

TEST(XFix, PatchModes)
{
    auto apply = [](const char* target, const char* patch) {
        IPtr<IXItem> t = XParse(target), p = XParse(patch);
        XFix(dynamic_cast<TXItemIntf*>(t.get())->Item(), dynamic_cast<TXItemIntf*>(p.get())->Item());
        return t->get_XML().remove("\r\n").remove(' ');
    };
    // delete a matching child; nothing when none matches
    EXPECT_EQ(apply("<v id=\"1\"><f n=\"a\"/><f n=\"b\"/></v>", "<p><v id=\"1\"><f n=\"A\" fix=\"d\"/></v></p>"),
              "<vid=\"1\"><fn=\"b\"/></v>");
    EXPECT_EQ(apply("<v id=\"1\"><f n=\"a\"/></v>", "<p><v id=\"2\"><f n=\"a\" fix=\"d\"/></v></p>"),
              "<vid=\"1\"><fn=\"a\"/></v>");
    // without "fix": a childless patch child replaces, one with children edits, an unmatched one is appended
    EXPECT_EQ(apply("<v><f n=\"a\"><x/></f><g n=\"b\">1<y/></g></v>",
                    "<p><v><f n=\"a\"/><g n=\"b\"><z/></g><h/></v></p>"),
              "<v><fn=\"a\"/><gn=\"b\">1<y/><z/></g><h/></v>");
    EXPECT_TRUE(ErrorOf([&] { apply("<v><f/></v>", "<p><v><f fix=\"q\"/></v></p>"); })
                    .startsWith("XFix"));
}

}  // namespace
