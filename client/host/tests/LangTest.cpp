// The interface language: the lookup key, catalogues compiled with msgfmt (and damaged ones), the language question
// under real keys with its stored choice, the keypad's decimal key, and the amount-in-words loaders.
#include "LangDlg.h"
#include "LcInit.h"
#include "LcUtils.h"
#include "LogonTestUtil.h"

#include "AppConst.h"
#include "CodePages.h"
#include "DBTestUtils.h"
#include "Format.h"
#include "SysNumText.h"
#include "TestUtil.h"
#include "XData.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The test catalogue compiled into <temp>/locale/en/LC_MESSAGES/default.mo; msgfmt is part of the installed tools.
QString compileCatalogue(const QString& localeDir, const QString& lang)
{
    const QString dir = localeDir + "/" + lang + "/LC_MESSAGES";
    QDir().mkpath(dir);
    const QString mo = dir + "/default.mo";
    QProcess msgfmt;
    msgfmt.start("msgfmt", {"-o", mo, QStringLiteral(FX_CATALOGS_DIR "/lang/en/default.po")});
    EXPECT_TRUE(msgfmt.waitForFinished(20000)) << "msgfmt could not run: " << msgfmt.errorString().toStdString();
    EXPECT_EQ(msgfmt.exitCode(), 0) << msgfmt.readAllStandardError().toStdString();
    return mo;
}

struct LangFixture : ::testing::Test {
    QTemporaryDir temp;
    QString localeDir;
    void SetUp() override
    {
        localeDir = temp.path() + "/locale";
        QDir().mkpath(localeDir);
        TfxLcLib::SetLocaleDir(localeDir);
        LcInit_Startup();
    }
    void TearDown() override
    {
        LcInit_Shutdown();
        TfxLcLib::SetLocaleDir(QString());
    }
};

}  // namespace

TEST(LangNormalize, KeysLoseBlanksAcceleratorsAndTrailingMarks)
{
    struct Case {
        QString text;
        bool strip;
        QString key, suffix;
    };
    const Case cases[] = {
        {"&Пароль:", true, "Пароль", ":"},
        {"Вход в систему", true, "Входвсистему", ""},
        {" Сохранить\tкак... ", true, "Сохранитькак", "..."},
        {"  Ещё &раз. : ", false, "Еще раз", ". :"},
        {"ЁЛКА", true, "ЕЛКА", ""},
        {"...", true, "", "..."},
        {"", true, "", ""},
    };
    for (const Case& c : cases) {
        QString suffix;
        EXPECT_EQ(NormalizeText(c.text, c.strip, suffix), c.key) << c.text.toStdString();
        EXPECT_EQ(suffix, c.suffix) << c.text.toStdString();
    }
}

TEST_F(LangFixture, CompiledCatalogueTranslatesTextsAndForms)
{
    compileCatalogue(localeDir, "en");
    auto* lib = static_cast<TfxLcLib*>(LcLib().get());
    QString list;
    lib->GetLanguages(QString(), list);
    EXPECT_EQ(list, "en");
    lib->GetLanguages("reports", list);
    EXPECT_EQ(list, "");

    // Russian (no language): every text as written.
    EXPECT_EQ(_("&Пароль:"), "&Пароль:");
    EXPECT_EQ(lib->SetLanguageEx("en"), 0);
    EXPECT_EQ(lib->SetLanguageEx("EN"), 1);
    EXPECT_EQ(_("&Пароль:"), "Password:");
    EXPECT_EQ(_("Вход в систему"), "Log on");
    EXPECT_EQ(_("Ещё..."), "More...");
    EXPECT_EQ(_("Нет такого текста"), "Нет такого текста");
    EXPECT_EQ(_(CodePage1251().Encode(QStringLiteral("Отмена"))), "Cancel");
    EXPECT_EQ(LoadResString("Пользователь"), "User");

    TfmLangDlg form;
    auto* cancel = new TButton(&form);
    cancel->setText("Отмена");
    auto* sql = new TLabel(&form);
    sql->setObjectName("Пароль");  // names are never translated
    lib->TranslateComponent(&form, QString());
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(sql->objectName(), "Пароль");
    EXPECT_EQ(form.Caption(), "Language");

    EXPECT_EQ(lib->SetLanguageEx(""), 0);
    EXPECT_EQ(_("&Пароль:"), "&Пароль:");
    EXPECT_EQ(LoadResString("Пользователь"), "Пользователь");
}

TEST_F(LangFixture, DamagedCataloguesAreRefusedAndTheLanguageStays)
{
    const QString mo = compileCatalogue(localeDir, "en");
    QFile file(mo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray badOffset = good;
    badOffset[12] = char(0xF0);  // the originals table far past the end
    badOffset[15] = char(0x7F);
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"header only", good.left(20)},
        {"not a catalogue", QByteArray(64, 'x')},
        {"table outside", badOffset},
        {"empty", QByteArray()},
    };
    auto* lib = static_cast<TfxLcLib*>(LcLib().get());
    ASSERT_EQ(lib->SetLanguageEx("en"), 0);
    for (const Case& c : cases) {
        const QString dir = localeDir + "/de/LC_MESSAGES";
        QDir().mkpath(dir);
        QFile bad(dir + "/default.mo");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(c.bytes);
        bad.close();
        TMoCatalog catalog;
        EXPECT_EQ(messageOf([&] { catalog.Load(bad.fileName()); }),
                  Format("Каталог перевода \"%s\" повреждён", {bad.fileName()}))
            << c.name;
        EXPECT_EQ(catalog.Count(), 0) << c.name;
        EXPECT_NE(messageOf([&] { lib->SetLanguageEx("de"); }), "<no exception>") << c.name;
        EXPECT_EQ(lib->Language(), "en") << c.name;
        EXPECT_EQ(_("Отмена"), "Cancel") << c.name;
    }
}

TEST_F(LangFixture, LanguageQuestionStoresTheChoice)
{
    ScopedConfigHome home;
    ModalScript script;
    bool asked = false;
    script.Steps << [&](QWidget*) { asked = true; };
    // No catalogues: no question, Russian.
    EXPECT_TRUE(SelectLanguageAtStart());
    EXPECT_FALSE(asked);
    script.Steps.clear();

    compileCatalogue(localeDir, "en");
    script.Steps << [&](QWidget* form) {
        auto* combo = child<QComboBox>(form, "cmbLanguage");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, (QStringList{"EN - English", "RU - Russian"}));
        EXPECT_EQ(combo->currentText(), "RU - Russian");
        EXPECT_TRUE(child<QCheckBox>(form, "chkPrompt")->isChecked());
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up);
        QTest::mouseClick(child<QCheckBox>(form, "chkPrompt"), Qt::LeftButton, {}, QPoint(5, 10));
        saveScreenshot(form, "LangDlg");
        QTest::mouseClick(child<TButton>(form, "btnOk"), Qt::LeftButton);
    };
    EXPECT_TRUE(SelectLanguageAtStart());
    EXPECT_EQ(static_cast<TfxLcLib*>(LcLib().get())->Language(), "en");
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    ASSERT_TRUE(reg->OpenKey(LocaleRegKey(), false));
    EXPECT_EQ(reg->ReadString("Locale.Code", "?"), "EN");
    EXPECT_FALSE(reg->ReadBool("Locale.Prompt", true));

    // Not asked again; then asked and Russian chosen: an empty code; then Cancel ends the start.
    static_cast<TfxLcLib*>(LcLib().get())->SetLanguageEx("");
    asked = false;
    script.Steps << [&](QWidget*) { asked = true; };
    EXPECT_TRUE(SelectLanguageAtStart());
    EXPECT_FALSE(asked);
    EXPECT_EQ(static_cast<TfxLcLib*>(LcLib().get())->Language(), "en");
    script.Steps.clear();
    ASSERT_TRUE(reg->OpenKey(LocaleRegKey(), true));
    reg->WriteBool("Locale.Prompt", true);
    script.Steps << [&](QWidget* form) {
        auto* combo = child<QComboBox>(form, "cmbLanguage");
        EXPECT_EQ(combo->currentText(), "EN - English");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(form, Qt::Key_Return, Qt::ControlModifier);
    };
    EXPECT_TRUE(SelectLanguageAtStart());
    EXPECT_EQ(reg->ReadString("Locale.Code", "?"), "");
    EXPECT_EQ(static_cast<TfxLcLib*>(LcLib().get())->Language(), "");
    script.Steps << [&](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); };
    EXPECT_FALSE(SelectLanguageAtStart());
}

TEST(LangDecimalKey, KeypadSeparatorBecomesTheLocales)
{
    ScopedTestEnv env;
    TEdit edit;
    edit.show();
    auto keypad = [&](const QString& text) {
        const Qt::Key key = text == "." ? Qt::Key_Period : Qt::Key_Comma;
        QTest::sendKeyEvent(QTest::Press, &edit, key, text, Qt::KeypadModifier);
        QTest::sendKeyEvent(QTest::Release, &edit, key, text, Qt::KeypadModifier);
    };
    keypad(".");
    EXPECT_EQ(edit.text(), ".");
    InstallDecimalHook();
    ASSERT_TRUE(DecimalHookInstalled());
    edit.clear();
    keypad(".");
    keypad(",");
    QTest::keyClick(&edit, Qt::Key_Period);  // the main keyboard's full stop stays
    EXPECT_EQ(edit.text(), ",,.");
    RemoveDecimalHook();
    env.set("decimal_hook", "0");
    InstallDecimalHook();
    EXPECT_FALSE(DecimalHookInstalled());
}

namespace {

// The XML library over the shipped sys.locales.xml (and any further files given).
class TTestXLib : public Implements<TInterfacedObject, IXLib> {
public:
    QList<IPtr<IXItem>> roots;
    QStringList files;
    int get_Count() override { return int(roots.size()); }
    IPtr<IXItem> get_Items(int i) override { return roots[i]; }
    QString get_Names(int i) override { return files[i]; }
    QString get_FileNames(int i) override { return files[i]; }
    void LoadMask(const QString&) override {}
    bool FindDoc(const QString&, IPtr<IXItem>&) override { return false; }
    int IndexOfPrefix(const QString&) override { return -1; }
    bool SelectByMask(const QString&, const QString&, IPtr<IXItemList>&) override { return false; }
    bool Select(const QString&, IPtr<IXItemList>&) override { return false; }
    bool SelectIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }
    bool GetIndex(const QString&, const QString&, IPtr<IXItemIndex>&) override { return false; }
};

IPtr<TTestXLib>& testXLib()
{
    static IPtr<TTestXLib> lib;
    return lib;
}

}  // namespace

TEST(LangNumToText, SettingsFileAndDatabaseNamesReachAmountsInWords)
{
    testXLib() = IPtr<TTestXLib>(new TTestXLib);
    const QString file = QStringLiteral(FX_CATALOGS_DIR "/sys.locales.xml");
    IPtr<IXItem> root;
    GetXItemIntf(file, root);
    testXLib()->roots << root;
    testXLib()->files << file;
    const TGetXLibIntfProc saved = FGetXLibIntf;
    FGetXLibIntf = [](const QString&, IPtr<IXLib>& lib) { lib = testXLib().get(); };
    TfxNumToTextPr::InitDict();

    LoadNumToText();
    TfxCrcToTextRec crc;
    ASSERT_TRUE(TfxNumToTextPr::GetCrcRec("ru", "KZT", crc, false));
    EXPECT_EQ(crc.MainUnit, "тенге:m");
    EXPECT_EQ(crc.FracUnit, "тиын||а|ов:m");
    ASSERT_TRUE(TfxNumToTextPr::GetCrcRec("en", "RUB", crc, false));
    EXPECT_EQ(crc.MainUnit, "rouble||s:a");
    TfxNumToTextRec ru;
    ASSERT_TRUE(TfxNumToTextPr::GetNumRec("ru", ru, false));
    EXPECT_EQ(ru.Zero, "ноль");  // not in the file: the built-in word stays

    // The database's names, for Russian; rows without a code or a unit name are passed over.
    IPtr<IDataBase> db = ConnectTestDB("lang_currencies");
    db->ExecSQL(QStringLiteral("delete from CURRENCYREFERENCE"), nullptr);
    const QString insert =
        QStringLiteral("insert into CURRENCYREFERENCE (ID, TXTCODE, SYMBINTNAME, SYMBFRCNAME) values ");
    db->ExecSQL(insert + QStringLiteral("(901, 'BYN', 'белорусск|ий|их|их рубл|ь|я|ей:m', 'копе|йка|йки|ек:f')"),
                nullptr);
    db->ExecSQL(insert + QStringLiteral("(902, 'Q''X', 'ед''иница:f', null)"), nullptr);
    db->ExecSQL(insert + QStringLiteral("(903, 'NON', '', 'x')"), nullptr);
    LoadCurrencyNames(db.get());
    ASSERT_TRUE(TfxNumToTextPr::GetCrcRec("ru", "BYN", crc, false));
    EXPECT_EQ(crc.FracUnit, "копе|йка|йки|ек:f");
    ASSERT_TRUE(TfxNumToTextPr::GetCrcRec("ru", "Q'X", crc, false));
    EXPECT_EQ(crc.MainUnit, "ед'иница:f");
    EXPECT_FALSE(TfxNumToTextPr::GetCrcRec("ru", "NON", crc, false));
    db->ExecSQL(QStringLiteral("delete from CURRENCYREFERENCE"), nullptr);

    FGetXLibIntf = saved;
    testXLib().reset();
    TfxNumToTextPr::InitDict();
}
