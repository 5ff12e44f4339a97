#include "DMData.h"

#include "AppServ.h"
#include "AppTimers.h"
#include "DBClasses.h"
#include "DataObjs.h"
#include "Forms.h"
#include "LcLib.h"
#include "LogonProc.h"
#include "SQLParams.h"
#include "SysEnv.h"
#include "SysNum.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringDecoder>

TSelectCurrencyProc FSelectCurrencyProc;
std::function<void()> FFreeScriptCacheProc;
QString TdmData::ResLibraryName = QStringLiteral("res_images");
const QString SFirstRunAlias = QStringLiteral("Основная");

namespace {

const QString SCommon = QStringLiteral("SYS_COMMON");
const QString SCurrencyID = QStringLiteral("CURRENCY_ID");
constexpr int CommonStgKind = 6904;

THandleExceptionProc& savedHandler()
{
    static THandleExceptionProc handler;
    return handler;
}

void showError(const std::exception& e)
{
    HandleException(e);
}

}  // namespace

TdmData::TdmData(QObject* AOwner) : TDataModule(AOwner)
{
    setObjectName(QStringLiteral("dmData"));
    // Pictures come from the library when it is there; without it the program's own stay in use, silently.
    InitResLibrary(ResLibraryName);
    PrepareFirstRun();
    savedHandler() = FHandleExceptionProc;
    FHandleExceptionProc = [](const std::exception& e) { LogonProc::HandleAppException(e); };
    ownsHandler_ = true;
    try {
        if (!LogonProc::Logon(LogonProc::lcAll, db_, true))
            throw EAbort();
        LogonProc::InitSession(db_.get());
    } catch (...) {
        db_ = nullptr;
        FHandleExceptionProc = savedHandler();
        ownsHandler_ = false;
        throw;
    }
    restoreCurrency();
    runAutoExec();
}

TdmData::~TdmData()
{
    AppTimers().StopTimers();
    if (db_) {
        try {
            IPtr<IPersistStg> stg;
            GetPersistStgIntf(CommonStgKind, SCommon, stg);
            if (stg)
                stg->WriteValue(SCurrencyID, Variant(Currency_ID));
        } catch (const std::exception& e) {
            showError(e);
        }
    }
    if (FFreeScriptCacheProc)
        FFreeScriptCacheProc();
    db_ = nullptr;
    if (ownsHandler_)
        FHandleExceptionProc = savedHandler();
}

void TdmData::restoreCurrency()
{
    try {
        IPtr<IPersistStg> stg;
        GetPersistStgIntf(CommonStgKind, SCommon, stg);
        Variant value;
        if (stg && stg->ReadValue(SCurrencyID, value) && !value.IsEmptyOrNull() && FSelectCurrencyProc)
            FSelectCurrencyProc(value.ToInt());
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TdmData::runAutoExec()
{
    try {
        RunSQLProc(db_.get(), QStringLiteral("Faces_AutoExecProc"),
                   PutParam(QStringLiteral("name"), Variant(_("Моя организация"))));
    } catch (const std::exception& e) {
        showError(e);
    }
    try {
        IPtr<IDump> params = GetDumpIntf();
        ExecDataHandler(db_.get(), QStringLiteral("stock.autoexec"), params.get());
    } catch (const std::exception& e) {
        showError(e);
    }
}

bool AskRunSecondCopy(const std::function<bool()>& otherCopyRunning)
{
    const bool running = otherCopyRunning ? otherCopyRunning() : AppLoaded();
    if (!running)
        return true;
    const QString text = Format(_("Программа %s уже запущена.\r\rЗапустить еще одну копию?"),
                                {QGuiApplication::applicationDisplayName()});
    return ApplicationMessageBox(text, _("Внимание"), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CheckSettingsFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return;
    auto broken = [&](int line, const QString& reason) {
        throw Exception(Format(_("Файл настроек \"%s\" повреждён (строка %d: %s).\r\r"
                                 "Исправьте или удалите его и запустите программу снова."),
                               {fileName, line, reason}));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Format(_("Файл настроек \"%s\" не читается: %s"), {fileName, file.errorString()}));
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        broken(1, _("это не текст"));
    bool inSection = false;
    int lineNo = 0;
    for (QString line : text.split(u'\n')) {
        ++lineNo;
        line = line.trimmed();
        if (lineNo == 1 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 3)
                broken(lineNo, _("незакрытое имя раздела"));
            inSection = true;
            continue;
        }
        if (!inSection)
            broken(lineNo, _("строка вне раздела"));
    }
}

QString FirstRunDatabasePath()
{
    // The program's folder of the user's data, not the per-user-of-the-database folder under it: no one is logged
    // on yet (and asking for that folder now would fix it to "no user" for the whole run).
    QString base = GetEnv(QStringLiteral("APPDATA"));
    if (base.isEmpty())
        base = GetEnv(QStringLiteral("XDG_DATA_HOME"), QDir::homePath() + QStringLiteral("/.local/share"));
    return QDir(base).filePath(QStringLiteral("Q-Line/") + TfxAppInfoPr::Key + u'/' + TfxAppInfoPr::Key +
                               QStringLiteral(".fdb"));
}

bool PrepareFirstRun(const QString& templateFile)
{
    IPtr<IDBConfig> config = DBSession()->GetConfig();
    if (!config)
        return false;
    for (const QString& name : config->GetAliases().split(QRegularExpression(QStringLiteral("[\r\n]")),
                                                         Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            return false;
    CheckSettingsFile(config->get_FileName());
    const QString source =
        templateFile.isEmpty() ? TfxAppInfoPr::ExePath() + QStringLiteral("db/new.fdb") : templateFile;
    const QString target = FirstRunDatabasePath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFileInfo::exists(target)) {
        if (!QFileInfo::exists(source))
            throw Exception(Format(_("Не найдена новая база данных \"%s\", поставляемая с программой."), {source}));
        const QString part = target + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(source, part))
            throw Exception(Format(_("Не удалось создать базу данных \"%s\"."), {target}));
        // The database file is the user's own: nobody else reads it.
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!QFile::rename(part, target)) {
            QFile::remove(part);
            throw Exception(Format(_("Не удалось создать базу данных \"%s\"."), {target}));
        }
    }
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("HOST"), Variant(QString()));
    params->set_ByName(QStringLiteral("DATABASE"), Variant(target));
    params->set_ByName(QStringLiteral("PROTOCOL"), Variant(QString()));
    config->SetAlias(SFirstRunAlias, params.get());
    return true;
}
