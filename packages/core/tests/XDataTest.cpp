#include "SysClasses.h"
#include "XTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
const char* kViews = "<views>"
                     "<view id=\"list\"><params><p>1</p></params></view>"
                     "<view id=\"docs\" title=\"Документы\"><params><p>2</p></params></view>"
                     "</views>";

TEST(XPath, StepsConditionsAndErrors)
{
    IPtr<IXItem> root;
    GetXItemIntf(root);
    root->Add("x")->set_XML(QString::fromUtf8(kViews));
    IPtr<IXItem> found;
    ASSERT_TRUE(FindXPath(root.get(), " /views/view[@id=\"docs\"]/params/", true, found));
    EXPECT_EQ(VarToStr(XValue(found.get(), "p")), "2");
    ASSERT_TRUE(FindXPath(root.get(), "views/VIEW[ @id=\"DOCS\" ]/params", false, found));
    EXPECT_EQ(VarToStr(XValue(found.get(), "p")), "2");
    ASSERT_TRUE(FindXPath(root.get(), "views/view[@id=\"docs\" @title=\"документы\"]", false, found));
    EXPECT_FALSE(FindXPath(root.get(), "", false, found));

    const QString msg = ErrorOf([&] { FindXPath(root.get(), "views/view[@id=\"none\"]/params", true, found); });
    EXPECT_EQ(msg, "FindXPath fail \"views/view[@id=\"none\"]/params\"\r\rTag <view> not found");
    EXPECT_EQ(ErrorOf([&] { FindXPath(root.get(), "nothing", true, found); }), "Tag <nothing> not found");
    EXPECT_TRUE(ErrorOf([&] { FindXPath(root.get(), "views/view[@id='docs']", false, found); })
                    .startsWith("Ошибка в формате строки атрибутов"));
    EXPECT_TRUE(ErrorOf([&] { FindXPath(root.get(), "views/view[@id=\"docs\"][@id=\"docs\"]", false, found); })
                    .startsWith("Ошибка в формате строки атрибутов"));
    EXPECT_FALSE(FindXItem(root.get(), "views/view[@id='docs']", found));  // never fails
}

TEST(XPath, ChildrenByTagValuesAndAttributes)
{
    IPtr<IXItem> views = XParse(QString::fromUtf8(kViews));
    IPtr<IXItem> found;
    EXPECT_TRUE(FindXItem(views.get(), "VIEW", "ID", Variant("Docs"), found));
    EXPECT_EQ(VarToStr(found->get_Attr("id")), "docs");
    EXPECT_FALSE(FindXItem(views.get(), "params", "", Variant(), found));
    EXPECT_TRUE(FindXItem(views.get(), "params", "", Variant(), true, found));  // whole subtree
    EXPECT_EQ(ErrorOf([&] { FindXItem(views.get(), "view", "id", Variant(42), true); }),
              "Tag <view id=\"42\"> not found");
    EXPECT_TRUE(FindXRecurse(views.get(), "p", "", Variant(), true));

    IPtr<IXItem> made = GetXItem(views.get(), "view", "id", Variant("new"));
    EXPECT_EQ(views->get_Count(), 3);
    EXPECT_EQ(GetXItem(views.get(), "view", "id", Variant("NEW")).get(), made.get());

    IPtr<IXItem> view = views->get_Items(1);
    EXPECT_TRUE(XValue(view.get(), "params").IsNull());
    EXPECT_EQ(VarToStr(XValue(view.get(), "none", Variant("d"))), "d");
    EXPECT_EQ(VarToStr(XAttr(view.get(), "title", Variant("d"))), QString::fromUtf8("Документы"));
    EXPECT_EQ(ErrorOf([&] { XAttr(view.get(), "code"); }), QString::fromUtf8("Tag <view>: аttribute \"code\" not found"));
    EXPECT_TRUE(ErrorOf([&] { FindXVal(view.get(), "params/q", true); }).endsWith("Tag <q> not found"));
    Variant v;
    IPtr<IXItem> typed = XParse("<t n=\"12\"/>");
    EXPECT_TRUE(GetXAttr(typed.get(), "n", varInteger, v));
    EXPECT_EQ(v.VarType(), varInteger);
}

TEST(XPatterns, MatchListsAndIndexes)
{
    IPtr<IXItem> root = XParse("<r><a><param n=\"1\"/><x/></a><b><param n=\"2\"/></b></r>");
    EXPECT_EQ(XMatchPatt(root.get(), "*/param")->get_Count(), 2);
    EXPECT_EQ(XMatchPatt(root.get(), "./param")->get_Count(), 2);
    EXPECT_EQ(XMatchPatt(root.get(), "?/PARAM")->get_Count(), 2);
    IPtr<IXItemList> list = XMatchPatt(root.get(), "a/*");
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Items(1)->get_Name(), "x");
    EXPECT_EQ(list->get_XML(), "<lib>\r\n<param n=\"1\"/>\r\n<x/>\r\n</lib>\r\n");
    EXPECT_EQ(list->IndexOfItem(list->get_Items(1).get()), 1);
    EXPECT_EQ(ErrorOf([&] { list->Add("q"); }), "Not implemented");
    list->set_Attr("k", Variant(1));
    EXPECT_EQ(list->get_Attr("K").ToInt(), 1);
    list->Delete(0);
    EXPECT_EQ(list->get_Count(), 1);
    EXPECT_EQ(root->get_Items(0)->get_Count(), 2);  // the item itself stays

    IPtr<IXItem> cat = XParse("<c><i id=\"b\"/><i id=\"A\" n=\"1\"/><i id=\"c\"/><i id=\"a\" n=\"2\"/><i/></c>");
    IPtr<IXItemIndex> index;
    GetXItemIndexIntf(XMatchPatt(cat.get(), "i").get(), "id", index);
    IPtr<IXItem> item;
    ASSERT_TRUE(index->Find(Variant("a"), item));
    EXPECT_EQ(VarToStr(index->get_List()->get_Items(1)->get_Attr("id")).toLower(), "a");
    EXPECT_EQ(VarToStr(index->get_List()->get_Items(3)->get_Attr("id")), "b");  // sorted, no key first
    EXPECT_TRUE(index->Find(Variant("C"), item));
    EXPECT_FALSE(index->Find(Variant("d"), item));
    EXPECT_EQ(ErrorOf([&] { index->GetItem(Variant(42)); }), "Элемент по ключу \"id=42\" не найден");
    cat->get_Items(0)->set_Attr("id", Variant("z"));
    index->Reindex();
    EXPECT_TRUE(index->Find(Variant("Z"), item));
    EXPECT_FALSE(index->Find(Variant("b"), item));
}

TEST(XMatchParams, Modes)
{
    IPtr<IXItem> item = XParse("<h><match><param name=\"kind\">5</param><param name=\"doc\">Счёт</param>"
                               "<param name=\"any\"/></match></h>");
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName("kind", Variant(5));
    params->set_ByName("doc", Variant(QString::fromUtf8("СЧЁТ")));
    EXPECT_TRUE(XMatchParams(item.get(), params.get(), false, 1));
    EXPECT_FALSE(XMatchParams(item.get(), params.get(), false, 2));  // "any" is not in the bag
    params->set_ByName("any", Variant(Null));
    EXPECT_TRUE(XMatchParams(item.get(), params.get(), false, 2));
    EXPECT_TRUE(XMatchParams(item.get(), params.get(), false, 3));
    params->set_ByName("kind", Variant(6));
    EXPECT_FALSE(XMatchParams(item.get(), params.get(), true, 1));
    EXPECT_TRUE(XMatchParams(XParse("<h/>").get(), params.get(), true, 1));
    EXPECT_EQ(ErrorOf([&] { XMatchParams(item.get(), params.get(), true, 4); }), "XMatchParams: invalid mode");
    EXPECT_TRUE(XMatchParams(XParse("<h/>").get(), params.get(), true, 4));  // no "match": the default

    IPtr<IDump> values;
    EXPECT_TRUE(XParamsPr::GetParamValues(XParse("<m><param name=\"a\">1</param><param name=\"b\"/></m>").get(),
                                          values));
    EXPECT_EQ(values->get_Count(), 1);
    QString name, origin;
    Variant value;
    EXPECT_TRUE(XParamsPr::IsParamItem(XParse("<PARAM name=\"a\"/>").get(), name, origin, value));
    EXPECT_EQ(origin, "a");
}

QString flat(IXItem* item)
{
    return item->get_XML().remove("\r\n").remove(' ');
}

TEST(XMerge, TemplatesKeysAndModes)
{
    IPtr<IXItem> source = XParse("<list><item id=\"1\">a</item><item id=\"2\">b</item></list>");
    IPtr<IXItem> dest;
    GetXItemIntf(dest);
    XMerge(dest.get(), source.get(), nullptr);
    EXPECT_EQ(flat(dest.get()), "<list><itemid=\"2\">b</item></list>");

    IPtr<IXItem> templ = XParse("<list><item fix=\"x:id\"/></list>");
    GetXItemIntf(dest);
    XMerge(dest.get(), source.get(), templ.get());
    EXPECT_EQ(flat(dest.get()), "<list><itemid=\"1\">a</item><itemid=\"2\">b</item></list>");
    XMerge(dest.get(), XParse("<list><item id=\"2\">c</item></list>").get(), templ.get());
    EXPECT_EQ(flat(dest.get()), "<list><itemid=\"1\">a</item><itemid=\"2\">c</item></list>");

    XMerge(dest.get(), XParse("<list><item id=\"2\"/></list>").get(), XParse("<list fix=\"u\"/>").get());
    EXPECT_EQ(flat(dest.get()), "<list><itemid=\"2\"/></list>");
    XMerge(dest.get(), XParse("<list><item id=\"2\"/></list>").get(), XParse("<list><item fix=\"a\"/></list>").get());
    EXPECT_EQ(dest->get_Count(), 2);

    // key attributes named by a template must be there
    EXPECT_TRUE(ErrorOf([&] { XMerge(dest.get(), XParse("<list><item/></list>").get(), templ.get()); })
                    .contains("id"));

    IPtr<IXItem> copy;
    GetXItemIntf(copy, source.get());
    EXPECT_EQ(flat(copy.get()), flat(source.get()));
    XCopyItems(copy.get(), XParse("<list><item id=\"1\"><sub/></item><item id=\"3\"/></list>").get());
    EXPECT_EQ(flat(copy.get()), "<list><itemid=\"1\"><sub/></item><itemid=\"2\">b</item><itemid=\"3\"/></list>");
    XAssign(copy.get(), copy.get());  // copying onto itself ends
    EXPECT_EQ(copy->get_Count(), 6);
}

TEST(XMerge, MatchingByKeys)
{
    IPtr<IXItem> item = XParse("<f a=\"1\" b=\"x\"/>");
    EXPECT_TRUE(SameXItem(item.get(), "F", "a;b", true, Variant({Variant("1"), Variant("X")})));
    EXPECT_TRUE(SameXItem(item.get(), "f", "c", false, Variant("any")));  // absent attribute, not strict
    EXPECT_FALSE(SameXItem(item.get(), "f", "c", true, Variant("any")));
    EXPECT_FALSE(SameXItem(item.get(), "f", "a", false, Variant("2")));
}

TEST(XInherit, ChainsAndCycles)
{
    IPtr<IXItem> cat = XParse("<c>"
                              "<e id=\"A\"><inherit>B</inherit><a/></e>"
                              "<e id=\"B\"><inherit>C</inherit><b/></e>"
                              "<e id=\"C\"><c/></e>"
                              "</c>");
    IPtr<IXItem> result;
    EXPECT_TRUE(XInherit(cat.get(), "id", Variant("A"), nullptr, result));
    EXPECT_EQ(flat(result.get()), "<eid=\"A\"><c/><inherit>B</inherit><b/><a/></e>");
    EXPECT_FALSE(XInherit(cat.get(), "id", Variant("Q"), nullptr, result));

    IPtr<IXItemIndex> index;
    GetXItemIndexIntf(XMatchPatt(cat.get(), "e").get(), "id", index);
    EXPECT_TRUE(XInherit(index.get(), "id", Variant("B"), nullptr, result));
    XInheritIndex(index.get(), nullptr);
    EXPECT_EQ(flat(cat->get_Items(0).get()), "<eid=\"A\"><c/><inherit>B</inherit><b/><a/></e>");

    IPtr<IXItem> loop = XParse("<c><e id=\"A\"><inherit>B</inherit></e><e id=\"B\"><inherit>a</inherit></e></c>");
    EXPECT_TRUE(ErrorOf([&] { XInherit(loop.get(), "id", Variant("A"), nullptr, result); }).contains("Циклическое"));
    GetXItemIndexIntf(XMatchPatt(loop.get(), "e").get(), "id", index);
    EXPECT_TRUE(ErrorOf([&] { XInheritIndex(index.get(), nullptr); }).contains("Циклическое"));
    GetXItemIndexIntf(XMatchPatt(XParse("<c><e id=\"A\"><inherit>Z</inherit></e></c>").get(), "e").get(), "id",
                      index);
    EXPECT_EQ(ErrorOf([&] { XInheritIndex(index.get(), nullptr); }), "Unknown standart attribute \"Z\"");
}

// ---- a library and file sets over a folder, as a host would give them

QString gFolder;

class TestFiles : public Implements<TInterfacedObject, IXFiles> {
public:
    explicit TestFiles(const QString& mask)
    {
        QDir dir(gFolder);
        for (const QString& f : dir.entryList({mask}, QDir::Files, QDir::Name))
            files_ << dir.filePath(f);
    }
    int get_Count() override { return int(files_.size()); }
    QString get_Files(int index) override { return files_.at(index); }
    QStringList files_;
};

class TestLib : public Implements<TInterfacedObject, IXLib> {
public:
    int get_Count() override { return int(roots_.size()); }
    IPtr<IXItem> get_Items(int index) override { return roots_.at(size_t(index)); }
    QString get_Names(int index) override { return QFileInfo(names_.at(index)).fileName(); }
    QString get_FileNames(int index) override { return names_.at(index); }
    void LoadMask(const QString& mask) override
    {
        TestFiles files(mask);
        for (const QString& f : files.files_) {
            IPtr<IXItem> root;
            GetXItemIntf(f, root);
            roots_.push_back(root);
            names_ << f;
        }
    }
    bool FindDoc(const QString&, IPtr<IXItem>&) override { return false; }
    int IndexOfPrefix(const QString&) override { return -1; }
    bool SelectByMask(const QString&, const QString&, IPtr<IXItemList>&) override { return false; }
    bool Select(const QString&, IPtr<IXItemList>&) override { return false; }
    bool SelectIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }
    bool GetIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }
    std::vector<IPtr<IXItem>> roots_;
    QStringList names_;
};

class XLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        gFolder = dir_.path();
        write("a.views.xml", "<views><view id=\"list\"/></views>");
        write("b.views.xml", kViews);
        write("style.xsl", "line1\nline2\r\nline3");
        FGetXLibIntf = [](const QString& mask, IPtr<IXLib>& lib) {
            auto l = make_intf<TestLib, IXLib>();
            l->LoadMask(mask);
            lib = l;
        };
        FGetXFilesIntf = [](const QString& mask, IPtr<IXFiles>& files) {
            files = make_intf<TestFiles, IXFiles>(mask);
            return files->get_Count() > 0;
        };
    }
    void TearDown() override
    {
        FGetXLibIntf = nullptr;
        FGetXFilesIntf = nullptr;
        FXTransformProc = nullptr;
    }
    void write(const char* name, const char* utf8)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp1251(QString::fromUtf8(utf8)));
    }
    QTemporaryDir dir_;
};

TEST_F(XLibrary, LoadsEntriesByAddressAndByTag)
{
    IPtr<IXItem> view = XLib_LoadXItem("*.views.xml/views/view[@id=\"docs\"]", true);
    ASSERT_TRUE(view);
    EXPECT_EQ(VarToStr(view->get_Attr("title")), QString::fromUtf8("Документы"));
    view->set_Attr("title", Variant("changed"));
    EXPECT_EQ(VarToStr(XLib_LoadXItem("*.views.xml/views/view[@id=\"docs\"]", true)->get_Attr("title")),
              QString::fromUtf8("Документы"));
    EXPECT_EQ(VarToStr(XLib_LoadXItem("*.views.xml/views/view", true)->get_Attr("id")), "list");
    EXPECT_FALSE(XLib_LoadXItem("*.views.xml/views/none", false));
    EXPECT_EQ(ErrorOf([] { XLib_LoadXItem("*.views.xml/views/none", true); }), "FindXPath fail \"views/none\"\r\r");
    EXPECT_EQ(ErrorOf([] { XLib_LoadXItem("*.views.xml", true); }),
              "Can't define XMask in url pattern \"*.views.xml\"");
    EXPECT_EQ(ErrorOf([] { XLib_LoadXItem("*.views.xml/ ", true); }),
              "Can't define XPath in url pattern \"*.views.xml/ \"");
    EXPECT_EQ(ErrorOf([] { XLib_LoadXItem("*.none.xml/a", true); }),
              "Необходимые файлы по маске \"*.none.xml\" не найдены");

    IPtr<IXItem> byTag = XLib_LoadXItem("*.views.xml", QStringList{"form", "view"}, "id", Variant("DOCS"), true);
    ASSERT_TRUE(byTag);
    EXPECT_EQ(ErrorOf([] { XLib_LoadXItem("*.views.xml", "form", "id", Variant("x"), true); }),
              "Tag <form id=\"x\"> not found");

    IPtr<IXLib> lib;
    GetXLibIntf("*.views.xml", true, lib);
    QStringList titles;
    QList<int> objects;
    EXPECT_TRUE(XLib_LoadTitles(lib.get(), "title", titles, objects));
    EXPECT_EQ(titles, QStringList({"a.views.xml", "b.views.xml"}));
    EXPECT_EQ(objects, QList<int>({0, 1}));
}

TEST_F(XLibrary, FileSetsTransformAndMissingHooks)
{
    IPtr<IXFiles> files;
    EXPECT_FALSE(XFilesPr::GetIntf("*.none", files));
    EXPECT_EQ(files->get_Count(), 0);
    EXPECT_EQ(ErrorOf([&] { XFilesPr::GetIntf("*.none", true, files); }),
              "Необходимые файлы по маске \"*.none\" не найдены");
    EXPECT_EQ(XFilesPr::LoadFileText("*.xsl"), "line1\r\nline2\r\nline3\r\n");

    EXPECT_EQ(ErrorOf([] { XTransform("<a/>", "*.xsl"); }), "Процедура трансфоормации XML данных не зарегистрирована");
    FXTransformProc = [](const QString& text, const QString& style, QString& result) { result = text + style; };
    EXPECT_EQ(XTransform("<a/>", "*.xsl"), "<a/>*.xsl");

    FGetXLibIntf = nullptr;
    FGetXFilesIntf = nullptr;
    EXPECT_EQ(ErrorOf([] { XLib_LoadXItem("*.x/a", true); }), "GetXLibIntf: обработчик не зарегистрирован");
    EXPECT_EQ(ErrorOf([&] { XFilesPr::GetIntf("*", files); }), "GetXFilesIntf: hook not registered");
}

}  // namespace
