#include "AppConst.h"
#include "FxIntf.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "TestUtil.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Collects the message boxes the code under test shows.
struct BoxRecorder {
    QStringList texts;
    TMessageBoxProc saved = FMessageBoxProc;
    BoxRecorder()
    {
        FMessageBoxProc = [this](const QString&, const QString& text) { texts << text; };
    }
    ~BoxRecorder() { FMessageBoxProc = saved; }
};
}  // namespace

TEST(Errors, BugAppendsTheFixedSentence)
{
    EXPECT_EQ(messageOf([] { BUG(u"Сбой"_qs); }),
              u"Сбой\r\rНевозможная ошибка (BUG). Пожалуйста, обратитесь к разработчикам."_qs);
    EXPECT_EQ(messageOf([] { BUG(QString()); }), u"Невозможная ошибка (BUG). Пожалуйста, обратитесь к разработчикам."_qs);
    EXPECT_EQ(messageOf([] { DIE(u"Нет товара %s (%d)"_qs, {u"Хлеб"_qs, 3}); }), u"Нет товара Хлеб (3)"_qs);
    EXPECT_EQ(messageOf([] { BUG(u"ID=%d"_qs, {7}); }).left(5), u"ID=7\r"_qs);
}

TEST(Errors, ScriptBindingErrorsNameClassAndMember)
{
    IPtr<IDump> d = GetDumpIntf();
    TObject* obj = ObjRef(d.get(), true);
    EXPECT_EQ(messageOf([&] { RTTI_PropReadErr(obj, u"X"_qs); }),
              u"RTTI: свойство \"X\" не поддерживается на чтение для класса \"TfxDump\""_qs);
    EXPECT_EQ(messageOf([&] { RTTI_PropWriteErr(obj, u"X"_qs); }),
              u"RTTI: свойство \"X\" не поддерживается на запись для класса \"TfxDump\""_qs);
    EXPECT_EQ(messageOf([&] { RTTI_MethodErr(obj, u"M"_qs); }),
              u"RTTI: метод \"M\" не поддерживается для класса \"TfxDump\""_qs);
}

TEST(Errors, OperatingSystemErrors)
{
    errno = ENOENT;
    EXPECT_THROW(CheckOSError(false), EOSError);
    EXPECT_NO_THROW(CheckOSError(true));
    const QString text = SysErrorMessageFmt(ENOENT, {});
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.endsWith(u'.'));
}

TEST(Alert, ShowsOneBoxCaptionedWithTheProgram)
{
    QString caption, text;
    TMessageBoxProc saved = FMessageBoxProc;
    FMessageBoxProc = [&](const QString& c, const QString& t) { caption = c; text = t; };
    Alert(u"Внимание: %d"_qs, {5});
    FMessageBoxProc = saved;
    EXPECT_EQ(text, u"Внимание: 5"_qs);
    EXPECT_EQ(caption, u"pkg_core_tests"_qs);
}

TEST(UnitGuards, InsideTheMainProgram)
{
    BoxRecorder boxes;
    DENY_MODULE_UNIT(FX_HINSTANCE, u"MainUnit"_qs);
    EXPECT_TRUE(boxes.texts.isEmpty());
    DENY_EXE_UNIT(FX_HINSTANCE, u"CoreUnit"_qs);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], u"Unit \"CoreUnit\" linked in exe"_qs);
    EXPECT_EQ(boxes.texts[1], u"Unit \"CoreUnit\" linked in module \"pkg_core_tests\""_qs);
}

TEST(UnitGuards, InsidePkgCoreShowNothing)
{
    BoxRecorder boxes;
    DENY_EXE_UNIT(reinterpret_cast<const void*>(&GetDumpIntf), u"SysClasses"_qs);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(UnitGuards, InsideAPlugInModule)
{
    BoxRecorder boxes;
    const QString path = QStringLiteral(FX_TEST_FIXTURES_DIR "/guard_fixture.so");
    QLibrary lib(path);
    auto run = reinterpret_cast<void (*)()>(lib.resolve("run_guards"));
    ASSERT_TRUE(run) << qPrintable(lib.errorString());
    run();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], u"Unit \"GuardedUnit\" linked in module \"%1\""_qs.arg(QFileInfo(path).canonicalFilePath()));
    EXPECT_EQ(boxes.texts[1], u"Unit \"CoreOnlyUnit\" linked in module \"guard_fixture.so\""_qs);
}

TEST(SafeExec, ReportsMissingFilesAndMissingApplications)
{
    QTemporaryDir dir;
    EXPECT_EQ(messageOf([&] { SafeExec(dir.filePath(u"нет.pdf"_qs)); }), u"Не удалось открыть экспортированный файл."_qs);
    QFile unknown(dir.filePath(u"data.qqzzx"_qs));
    ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
    unknown.write("\x01\x02\x03", 3);
    unknown.close();
    EXPECT_EQ(messageOf([&] { SafeExec(unknown.fileName()); }), SafeExecErrorText(31));
    EXPECT_TRUE(SafeExecErrorText(31).contains(u"\n\r"_qs));
    EXPECT_TRUE(SafeExecErrorText(33).isEmpty());
}

namespace {
struct RecordingMonitor : Implements<TInterfacedObject, IfxSysMonitor> {
    QStringList calls;
    void TraceStart(const QString& category, const QString& operation, const QString& text, const QString&,
                    int& traceID) override
    {
        traceID = 77;
        calls << category + u'/' + operation + u'/' + text;
    }
    void TraceNext(int traceID, const QString& stage, const QString& text) override
    {
        calls << QString::number(traceID) + u'/' + stage + u'/' + text;
    }
};
}  // namespace

TEST(Hooks, SystemMonitorForwardsOnlyWhenRegistered)
{
    int id = -5;
    TfxSysMonitor::TraceStart(u"sql"_qs, u"exec"_qs, u"select 1"_qs, {}, id);
    TfxSysMonitor::TraceEnd(id, u"done"_qs);
    EXPECT_EQ(id, -5);
    EXPECT_FALSE(TfxSysMonitor::Active());

    auto* monitor = new RecordingMonitor;
    IPtr<IfxSysMonitor> sink(monitor);
    TfxSysMonitor::RegIntf(sink.get());
    TfxSysMonitor::TraceStart(u"sql"_qs, u"exec"_qs, u"select 1"_qs, {}, id);
    TfxSysMonitor::TraceEnd(id, u"done"_qs);
    TfxSysMonitor::RegIntf(nullptr);
    EXPECT_EQ(monitor->calls, QStringList({u"sql/exec/select 1"_qs, u"77//done"_qs}));
}

TEST(Hooks, EmptyHooks)
{
    IPtr<IStatus> status;
    // The status window unit installs its factory when the package loads; without one the accessor fails.
    ASSERT_TRUE(FGetStatusIntf);
    const TGetStatusIntfProc installed = FGetStatusIntf;
    FGetStatusIntf = nullptr;
    EXPECT_EQ(messageOf([&] { GetStatusIntf(u"x"_qs, {}, status); }), u"IStatus: not implemented"_qs);
    FGetStatusIntf = installed;
    EXPECT_NO_THROW(ApplicationProcessMessages());
    static int calls = 0;
    FApplicationProcessMessagesProc = [] { ++calls; };
    ApplicationProcessMessages();
    FApplicationProcessMessagesProc = nullptr;
    EXPECT_EQ(calls, 1);
}

TEST(Hooks, FormatSettingsAreSavedAndRestored)
{
    TFormatSettingsRec saved;
    SaveFormatSettings(saved);
    FormatSettings.DecimalSeparator = u'.';
    EXPECT_EQ(Format(u"%.1f"_qs, {1.5}), u"1.5"_qs);
    RestoreFormatSettings(saved);
    EXPECT_EQ(Format(u"%.1f"_qs, {1.5}), u"1,5"_qs);
}

TEST(AppConst, TextsPassThroughTheTranslator)
{
    EXPECT_EQ(SReqDeleteFmt(), u"%s\r\rУдалить?"_qs);
    const TResStringProc saved = FLoadResStringProc;
    FLoadResStringProc = [](const QString& t) { return t == u"Удалить?"_qs ? u"Delete?"_qs : t; };
    EXPECT_EQ(SReqDelete(), u"Delete?"_qs);
    FLoadResStringProc = nullptr;
    EXPECT_EQ(SReqDelete(), u"Удалить?"_qs);
    FLoadResStringProc = saved;
}
