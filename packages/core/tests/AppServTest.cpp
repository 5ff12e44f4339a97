#include "AppServ.h"
#include "AppTestUtil.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "ViewIntf.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {

// ---- parameter text

TEST(AppServParamText, BagsWithTypeCodes)
{
    IPtr<IDump> bag = GetDumpIntf();
    bag->set_ByName("A", Variant(1));
    bag->set_ByName("B", Variant("x"));
    const QString text = Dump_AsText(bag.get(), false, true);
    EXPECT_EQ(text, "#A\r1\t3\r#B\rx\t256");

    IPtr<IDump> back = Text_AsDump(text);
    ASSERT_EQ(back->get_Count(), 2);
    EXPECT_EQ(back->get_ByName("a").VarType(), varInteger);
    EXPECT_EQ(back->get_ByName("a").ToInt(), 1);
    EXPECT_EQ(back->get_ByName("b").ToString(), "x");

    EXPECT_EQ(Text_AsDump("#D\r03/01/2021\t7")->get_ByName("D").ToDateTime(), EncodeDate(2021, 3, 1));
}

TEST(AppServParamText, EveryKindOfValueReadsBackAsWritten)
{
    const TDateTime when = EncodeDate(2021, 12, 31) + EncodeTime(23, 5, 9, 0).Value;
    const Variant values[] = {Variant(2.5),        Variant(Currency::FromScaled(123456)),
                              Variant(when),        Variant(EncodeDate(1999, 1, 2)),
                              Variant(true),        Variant(Null),
                              Variant(qint64(1) << 40), Variant(u"две\rстроки"_qs),
                              Variant(-7)};
    for (const Variant& value : values) {
        QString text;
        Text_AddParam(text, "v", value, false, true);
        const Variant back = Text_AsDump(text)->get_ByName("v");
        EXPECT_EQ(back.VarType(), value.VarType()) << text;
        EXPECT_TRUE(VarSameValue(back, value) || (back.IsNull() && value.IsNull())) << text;
    }

    QString text;
    Text_AddParam(text, "n", Variant(Null), true, true);  // skipped
    Text_AddParam(text, "f", Variant(0.125), false, false);
    EXPECT_EQ(text, "#f\r0.125");
    EXPECT_EQ(Text_AsDump(text)->get_ByName("f").VarType(), varUString);  // no type code: a string
    // A value that does not convert to its type code stays Empty; blank lines are skipped.
    IPtr<IDump> bag = Text_AsDump("\r#N\rabc\t3\r\r#M\r 12 \t 3 ");
    EXPECT_TRUE(bag->get_ByName("N").IsEmpty());
    EXPECT_EQ(bag->get_ByName("M").ToInt(), 12);
}

TEST(AppServParamText, TextsThatDoNotParseOrCannotBeWrittenFailClearly)
{
    EXPECT_EQ(ErrorOf([] { Text_AsDump("orphan\r#A\r1"); }),
              "Text_AsDump: line 1 holds a value before the first \"#\" line: \"orphan\"");
    EXPECT_EQ(ErrorOf([] { Text_AsDump("#A\r1\tint"); }), "Text_AsDump: the type code of \"A\" is not a number: \"int\"");
    QString text;
    EXPECT_EQ(ErrorOf([&] { Text_AddParam(text, "A", Variant("a\tb"), false, false); }),
              "Text_AddParam: the value of \"A\" holds a TAB character");
    EXPECT_EQ(ErrorOf([&] { Text_AddParam(text, "A", Variant("a\n#B"), false, false); }),
              "Text_AddParam: the value of \"A\" holds a line beginning with \"#\"");
    EXPECT_EQ(ErrorOf([&] { Text_AddParam(text, "A\rB", Variant(1), false, false); }),
              "Text_AddParam: the name \"A\rB\" holds a line break");
    EXPECT_TRUE(text.isEmpty());
}

// ---- sections

TEST(AppServSections, SectionsByHeaderLines)
{
    TStringList lines(QStringList{"preamble", "[Main]", "  a=1", "", "[broken", "#x", "[ other ]", "b=2", "[Last]"});
    QString text;
    ASSERT_TRUE(Strings_GetSection(lines, "MAIN", text));
    EXPECT_EQ(text, "  a=1\r\n\r\n[broken\r\n#x\r\n");  // kept as stored; "[broken" is body text
    ASSERT_TRUE(Strings_GetSection(lines, "other", text));
    EXPECT_EQ(text, "b=2\r\n");
    EXPECT_TRUE(Strings_GetSection(lines, "last", text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(Strings_GetSection(lines, "none", text));
    EXPECT_TRUE(text.isEmpty());

    TStringList angled(QStringList{"<sql>", "select 1", "<where>", "id = 1"});
    EXPECT_EQ(Strings_GetSection(angled, "SQL", u'<', u'>'), "select 1\r\n");
    TStringList notes(QStringList{"#A", "one", "two", "#B", "three"});
    EXPECT_EQ(Strings_GetSection(notes, "a", u'#', QChar()), "one\r\ntwo\r\n");
    EXPECT_EQ(Text_Get(notes, "B"), "three\r\n");
    EXPECT_EQ(Text_Get(QString("#A\r\nx\r\n#B"), "a"), "x\r\n");
    EXPECT_FALSE(Text_Get(notes, "C", text));

    TStringList values;
    values.Add("old");
    Strings_ReadSectionValues(lines, "main", &values);
    ASSERT_EQ(values.Count(), 1);
    EXPECT_EQ(values[0], "  a=1");
    Strings_ReadSectionValues(lines, "none", &values);
    EXPECT_EQ(values.Count(), 0);
}

TEST(AppServSections, ListOfSectionNames)
{
    TStringList lines(QStringList{"[One]", "text", "[Two]", "", "[ Three ] tail", "; [no]", "", "[]", "", "x[Four]"});
    TStringList names;
    names.Add("old");
    ASSERT_TRUE(Strings_GetSection_List(lines, &names, u'[', u']', false));
    EXPECT_EQ(names.ToStringList(), QStringList({"One", "Two", "Three"}));
    ASSERT_TRUE(Strings_GetSection_List(lines, &names, u'[', u']', true));
    EXPECT_EQ(names.ToStringList(), QStringList({"One", "Three"}));  // "[Two]" follows a text line
    TStringList none(QStringList{"a", "b"});
    EXPECT_FALSE(Strings_GetSection_List(none, &names, u'[', u']', false));
    EXPECT_EQ(names.Count(), 0);
}

TEST(AppServSections, LocateByTheLongestMatchingStart)
{
    TStringList lines(QStringList{"abc", "abd", "Xyz"});
    struct Case {
        const char* text;
        bool ignoreCase;
        int index;
        bool exact;
    } cases[] = {
        {"abx", false, 0, false}, {"abd", false, 1, true}, {"abdd", false, 1, true},
        {"xyz", false, 3, false}, {"xyz", true, 2, true},  {"q", false, 3, false},
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(Strings_Locate(lines, c.text, c.ignoreCase, index), c.exact) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
}

// ---- registry and window positions

// A form class with a placement mode and a border style, as the form classes have them.
class TestForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TPosition Position MEMBER Position)
    Q_PROPERTY(TBorderStyle BorderStyle MEMBER BorderStyle)
public:
    enum TPosition { poDesigned, poDefault, poScreenCenter };
    Q_ENUM(TPosition)
    enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
    Q_ENUM(TBorderStyle)
    TPosition Position = poScreenCenter;
    TBorderStyle BorderStyle = bsDialog;
};

class AppServRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    }
    void TearDown() override
    {
        if (saved_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved_);
    }
    QTemporaryDir config_;
    QByteArray saved_;
    const QString key = u"\\Software\\Torvane Soft\\Test"_qs;
};

TEST_F(AppServRegistry, ValuesByNameList)
{
    EXPECT_TRUE(GetRegValues(HKEY_CURRENT_USER, key, "a").IsEmpty());  // no such key
    const Variant none = GetRegValues(HKEY_CURRENT_USER, key, "a; b");
    ASSERT_TRUE(none.IsArray());
    EXPECT_EQ(none.ArrayCount(), 2);
    EXPECT_TRUE(none[1].IsEmpty());

    SetRegValues(HKEY_CURRENT_USER, key, "Count; Name ;Rate;When;Flag;Sum",
                 Variant{Variant(5), Variant(u"Склад"_qs), Variant(1.5), Variant(TDateTime(2.25)), Variant(true),
                         Variant(Currency::FromScaled(10000))});
    SetRegValues(HKEY_CURRENT_USER, key, "Single", Variant(7));
    const Variant got = GetRegValues(HKEY_CURRENT_USER, key, "count;name;rate;when;flag;single;missing");
    ASSERT_EQ(got.ArrayCount(), 7);
    EXPECT_EQ(got[0].VarType(), varInteger);
    EXPECT_EQ(got[0].ToInt(), 5);
    EXPECT_EQ(got[1].ToString(), u"Склад"_qs);
    EXPECT_EQ(got[2].ToDouble(), 1.5);
    EXPECT_EQ(got[3].ToDouble(), 2.25);  // a date is kept as its 8-byte value
    EXPECT_TRUE(got[4].IsEmpty());       // a Boolean has no registry form
    EXPECT_EQ(got[5].ToInt(), 7);
    EXPECT_TRUE(got[6].IsEmpty());

    // Opened without the right to set values, the key takes no writes.
    EXPECT_THROW(SetRegValues(HKEY_CURRENT_USER, key, "Count", Variant(9), KEY_READ), ERegistryException);
    EXPECT_EQ(GetRegValues(HKEY_CURRENT_USER, key, "count").ToInt(), 5);
}

TEST_F(AppServRegistry, WindowPositions)
{
    IPtr<IRegistry> reg = GetRegistryIntf(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg->OpenKey(key, true));

    QWidget form;
    form.setGeometry(40, 50, 300, 200);
    ASSERT_TRUE(RegSaveFormPosition(reg.get(), "fmMain", &form));
    EXPECT_EQ(reg->ReadString("fmMain", ""), "40,50,340,250,0");
    QWidget child(&form);
    EXPECT_FALSE(RegSaveFormPosition(reg.get(), "child", &child));

    QWidget other;
    other.setGeometry(1, 2, 3, 4);
    for (const char* bad : {"10,20,300", "10,20,x,40,0", ""}) {
        reg->WriteString("bad", bad);
        EXPECT_FALSE(RegLoadFormPosition(reg.get(), "bad", &other)) << bad;
        EXPECT_EQ(other.geometry(), QRect(1, 2, 3, 4)) << bad;
    }
    EXPECT_TRUE(RegLoadFormPosition(reg.get(), "fmMain", &other));
    EXPECT_EQ(other.geometry(), QRect(40, 50, 300, 200));
    reg->WriteString("max", "5,6,105,106,2");
    EXPECT_TRUE(RegLoadFormPosition(reg.get(), "max", &other));
    EXPECT_TRUE(other.windowState() & Qt::WindowMaximized);

    TestForm designed;
    designed.setGeometry(1, 2, 30, 40);
    EXPECT_TRUE(RegLoadFormPosition(reg.get(), "fmMain", &designed));
    EXPECT_EQ(designed.geometry(), QRect(40, 50, 30, 40));  // its border style says dialog
    EXPECT_EQ(designed.Position, TestForm::poDesigned);

    QDialog dialog;
    dialog.setGeometry(1, 2, 30, 40);
    EXPECT_TRUE(RegLoadFormPosition(reg.get(), "fmMain", &dialog));
    EXPECT_EQ(dialog.geometry(), QRect(40, 50, 30, 40));  // a dialog keeps its size
    reg->CloseKey();
}

TEST(AppServEnums, NamesOfEnumerationValues)
{
    const QMetaEnum positions = QMetaEnum::fromType<TestForm::TPosition>();
    EXPECT_EQ(EnumName(positions, 2), "poScreenCenter");
    EXPECT_EQ(EnumName(positions, 3), "Error");
    EXPECT_EQ(EnumName(positions, -1), "Error");
}

// ---- files

TEST(AppServFiles, TextFilesAndStreams)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("notes.txt");
    TfxTextPr::SaveToFile(name, u"Склад №1\r\n"_qs, false);
    TfxTextPr::SaveToFile(name, u"ёлка €"_qs, true);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xD1\xEA\xEB\xE0\xE4 \xB9" "1\r\n\xB8\xEB\xEA\xE0 \x88"));
    file.close();
    EXPECT_EQ(TfxTextPr::LoadFromFile(name), u"Склад №1\r\nёлка €"_qs);
    TfxTextPr::SaveToFile(name, "new", false);
    EXPECT_EQ(TfxTextPr::LoadFromFile(name), "new");
    TfxTextPr::SaveToFile(dir.filePath("fresh.txt"), "a", true);  // append to a missing file creates it
    EXPECT_EQ(TfxTextPr::LoadFromFile(dir.filePath("fresh.txt")), "a");
    EXPECT_EQ(u"\u4E2D"_qs.size(), 1);
    TfxTextPr::SaveToFile(name, u"\u4E2D"_qs, false);  // outside the code page
    EXPECT_EQ(TfxTextPr::LoadFromFile(name), "?");

    EXPECT_THROW(TfxTextPr::LoadFromFile(dir.filePath("absent.txt")), EOSError);
    EXPECT_THROW(TfxTextPr::SaveToFile(dir.filePath("no/such/folder.txt"), "x", false), EOSError);
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder.txt")));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TfxTextPr::SaveToStream(&buffer, "long text", false);
    TfxTextPr::SaveToStream(&buffer, "short", false);  // cut after the text
    EXPECT_EQ(buffer.data(), "short");
    TfxTextPr::SaveToStream(&buffer, "+more", true);
    EXPECT_EQ(TfxTextPr::LoadFromStream(&buffer), "short+more");

    QFile stream(dir.filePath("stream.txt"));
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    TfxTextPr::SaveToStream(&stream, "0123456789", false);
    TfxTextPr::SaveToStream(&stream, "ab", false);
    EXPECT_EQ(stream.size(), 2);
    EXPECT_EQ(TfxTextPr::LoadFromStream(&stream), "ab");
}

TEST(AppServFiles, ClipboardModulesAndDelay)
{
    TfxClipboardPr::PutText(u"Счёт №5"_qs);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Счёт №5"_qs);
    TfxClipboardPr::SetBuffer("application/x-fx-test", "\x01\x02", 2);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("application/x-fx-test"), QByteArray("\x01\x02", 2));

    EXPECT_NE(GetHModule(""), nullptr);
    ASSERT_NE(HResInstance, nullptr);  // the package's own module until a host sets its picture library
    EXPECT_EQ(GetHModule(ModuleFileNameOf(reinterpret_cast<const void*>(&GetHModule))), HResInstance);
    HMODULE module = GetHModule("fixture_mod_plain.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetHModule("fixture_mod_plain"), module);
    EXPECT_EQ(GetHModule("fixture_mod_absent"), nullptr);
    EXPECT_EQ(GetHModule("fixture_mod_notelf"), nullptr);

    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    EXPECT_GE(Delay(30), 30u);
    EXPECT_TRUE(fired);  // window messages were processed meanwhile
}

// ---- start-up checks

TEST(AppServStartup, VersionAndTitleFromTheProgramsVersionInformation)
{
    EXPECT_EQ(AppExeVersion(), (4 << 16) | 12);  // FileVersion 4.12.3.7 of this test program
    const QString saved = QGuiApplication::applicationDisplayName();
    InitAppTitle();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"Склад и торговля"_qs);
    QGuiApplication::setApplicationDisplayName(saved);
    EXPECT_TRUE(CheckComCtl32());
    EXPECT_FALSE(DevEnvRunning());
}

TEST(AppServStartup, SecondCopyFindsTheFirstAndBringsItForward)
{
    QGuiApplication::setApplicationDisplayName("fx single copy test");
    QWidget desk;
    desk.showMinimized();
    SetMainForm(&desk);
    EXPECT_FALSE(AppLoaded());
    EXPECT_FALSE(AppLoaded());  // this copy is the first one

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=AppServStartup.DISABLED_ChildCopyOfTheProgram"});
    ASSERT_TRUE(child.waitForStarted());
    while (!child.waitForFinished(10))
        QCoreApplication::processEvents();
    for (int i = 0; i < 100 && (desk.windowState() & Qt::WindowMinimized); ++i)
        Delay(10);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(desk.windowState() & Qt::WindowMinimized);
    SetMainForm(nullptr);
}

// Run only by the test above, as the second copy of the program (disabled in ordinary runs).
TEST(AppServStartup, DISABLED_ChildCopyOfTheProgram)
{
    QGuiApplication::setApplicationDisplayName("fx single copy test");
    EXPECT_TRUE(AppLoaded());
}

}  // namespace

#include "AppServTest.moc"
