// The application catalogues: lazy indexes, inheritance of attribute types, the handler library of the data
// objects' actions, and what Reset reads again.
#include "EnvTestSupport.h"

namespace {
const QByteArray kCfg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<cfg>"
    "<objects>"
    "<object id=\"CHEQUE\"><actions><action code=\"FISCALIZE\" caption=\"Пробить\">"
    "<access><test obj_code=\"docs\">edit</test><test obj_code=\"Cheque\">Print</test></access>"
    "<Param Name=\"X\">1</Param></action><action code=\"Print\"/></actions></object>"
    "<object id=\"Docs\" caption=\"Документы\"><actions><action code=\"Edit\"/><note>kept</note></actions>"
    "<fields/></object>"
    "</objects>"
    "<function name=\"f\"/>"
    "</cfg>";

IPtr<IXItem> lookup(IXItemIndex* index, const char* key)
{
    IPtr<IXItem> item;
    return index->Find(Variant(QString::fromUtf8(key)), item) ? item : IPtr<IXItem>();
}
}  // namespace

TEST(EnvAppData, HandlersComeFromTheObjectsActions)
{
    EnvSandbox box(Members{{"main.cfg.xml", kCfg}});
    IPtr<IXItemIndex> handlers, objects;
    AppData()->GetActions(handlers);
    AppData()->GetObjects(objects);

    const struct {
        const char* key;
        const char* xml;  // without blanks
    } cases[] = {
        {"cheque.fiscalize",
         "<handlercode=\"cheque.fiscalize\"caption=\"Пробить\"><access><testcode=\"DOCS.edit\"/>"
         "<testcode=\"CHEQUE.Print\"/></access><paramName=\"X\">1</param></handler>"},
        {"CHEQUE.Print", "<handlercode=\"cheque.print\"/>"},
        {"Docs.EDIT", "<handlercode=\"docs.edit\"/>"},
    };
    for (const auto& c : cases) {
        IPtr<IXItem> h = lookup(handlers.get(), c.key);
        ASSERT_TRUE(h) << c.key;
        EXPECT_EQ(h->get_XML().simplified().remove(u' '), QString::fromUtf8(c.xml)) << c.key;
    }
    EXPECT_EQ(handlers->get_List()->get_Count(), 3);

    // an object left with nothing but its actions is not listed; the other keeps what is not an action
    EXPECT_FALSE(lookup(objects.get(), "cheque"));
    IPtr<IXItem> docs = lookup(objects.get(), "DOCS");
    ASSERT_TRUE(docs);
    EXPECT_EQ(docs->get_XML().simplified().remove(u' '),
              QStringLiteral("<objectid=\"Docs\"caption=\"Документы\"><actions><note>kept</note></actions><fields/>"
                             "</object>"));
    // built once and kept
    IPtr<IXItemIndex> again;
    AppData()->GetActions(again);
    EXPECT_EQ(again.get(), handlers.get());
}

TEST(EnvAppData, PlainIndexesAndReset)
{
    EnvSandbox box(Members{{"a.views.xml", "<views><view id=\"stock\"/></views>"},
                           {"a.cmd.xml", "<root><cmds><cmd code=\"Open\"/></cmds><cmd code=\"stray\"/></root>"},
                           {"a.dm.xml", "<dm><provider id=\"goods\"/></dm>"},
                           {"a.att.xml", "<atts><attribute id=\"money\"/></atts>"}});
    IPtr<IXItemIndex> views, commands, providers, attributes;
    AppData()->GetViews(views);
    AppData()->GetCommands(commands);
    AppData()->GetProviders(providers);
    AppData()->GetAttributes(attributes);
    EXPECT_TRUE(lookup(views.get(), "STOCK"));
    EXPECT_TRUE(lookup(commands.get(), "open"));
    EXPECT_FALSE(lookup(commands.get(), "stray"));
    EXPECT_TRUE(lookup(providers.get(), "goods"));

    // files on disk change: views and commands are read again after Reset, attributes and providers are not
    WriteText(box.Prog() + QStringLiteral("b.views.xml"), "<views><view id=\"new\"/></views>");
    WriteText(box.Prog() + QStringLiteral("b.cmd.xml"), "<r><cmds><cmd code=\"new\"/></cmds></r>");
    WriteText(box.Prog() + QStringLiteral("b.dm.xml"), "<dm><provider id=\"new\"/></dm>");
    WriteText(box.Prog() + QStringLiteral("b.att.xml"), "<atts><attribute id=\"new\"/></atts>");
    IPtr<IXItemIndex> index;
    AppData()->GetViews(index);
    EXPECT_FALSE(lookup(index.get(), "new"));
    AppData()->Reset();
    const struct {
        void (IfxAppData::*get)(IPtr<IXItemIndex>&);
        bool reread;
    } after[] = {
        {&IfxAppData::GetViews, true},
        {&IfxAppData::GetCommands, true},
        {&IfxAppData::GetProviders, false},
        {&IfxAppData::GetAttributes, false},
    };
    for (const auto& a : after) {
        (AppData().get()->*a.get)(index);
        EXPECT_EQ(bool(lookup(index.get(), "new")), a.reread);
    }
}

TEST(EnvAppData, MissingCataloguesGiveEmptyIndexes)
{
    EnvSandbox box;
    IPtr<IXItemIndex> index;
    AppData()->GetViews(index);
    EXPECT_EQ(index->get_List()->get_Count(), 0);
    AppData()->GetActions(index);
    EXPECT_EQ(index->get_List()->get_Count(), 0);
}

TEST(EnvAppData, AttributeInheritance)
{
    EnvSandbox box(Members{{"a.att.xml",
                            "<atts>"
                            "<attribute id=\"A\" width=\"5\"><inherit>b</inherit><label>A</label></attribute>"
                            "<attribute id=\"B\"><inherit>C</inherit><format>0.00</format></attribute>"
                            "<attribute id=\"C\" width=\"12\" align=\"right\"><format>0</format><label>C</label>"
                            "</attribute>"
                            "</atts>"}});
    IPtr<IXItemIndex> index;
    AppData()->GetAttributes(index);
    const struct {
        const char* id;
        const char* width;
        const char* align;
        const char* format;
        const char* label;
    } cases[] = {
        {"A", "5", "right", "0.00", "A"},
        {"B", "12", "right", "0.00", "C"},
        {"C", "12", "right", "0", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        IPtr<IXItem> a = lookup(index.get(), c.id);
        ASSERT_TRUE(a);
        EXPECT_EQ(VarToStr(a->get_Attr(QStringLiteral("id"))), QString::fromLatin1(c.id));
        EXPECT_EQ(VarToStr(a->get_Attr(QStringLiteral("width"))), QString::fromLatin1(c.width));
        EXPECT_EQ(VarToStr(a->get_Attr(QStringLiteral("align"))), QString::fromLatin1(c.align));
        EXPECT_EQ(VarToStr(XValue(a.get(), QStringLiteral("format"))), QString::fromLatin1(c.format));
        EXPECT_EQ(VarToStr(XValue(a.get(), QStringLiteral("label"))), QString::fromLatin1(c.label));
    }
}

TEST(EnvAppData, BadAttributeCatalogues)
{
    const struct {
        const char* what;
        QByteArray catalogue;
        const char* error;  // part of the message
    } cases[] = {
        {"unknown parent", "<a><attribute id=\"x\"><inherit>nope</inherit></attribute></a>",
         "Unknown standart attribute \"nope\""},
        {"cycle", "<a><attribute id=\"x\"><inherit>y</inherit></attribute>"
                  "<attribute id=\"y\"><inherit>z</inherit></attribute>"
                  "<attribute id=\"z\"><inherit>X</inherit></attribute></a>",
         "Циклическое наследование"},
        {"itself", "<a><attribute id=\"x\"><inherit>x</inherit></attribute></a>", "Циклическое наследование"},
        {"malformed", "<a><attribute id=\"x\"></a>", "Загрузка XML файла:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnvSandbox box(Members{{"a.att.xml", c.catalogue}});
        IPtr<IXItemIndex> index;
        // the index stays unbuilt: every request fails the same way
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(messageOf([&] { AppData()->GetAttributes(index); }).contains(QString::fromUtf8(c.error)))
                << messageOf([&] { AppData()->GetAttributes(index); }).toStdString();
        EXPECT_FALSE(index);
    }
}
