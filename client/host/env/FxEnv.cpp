#include "FxEnv.h"

#include "AppData.h"
#include "CabIntf.h"
#include "SysClasses.h"
#include "SysEnv.h"
#include "SysFiles.h"
#include "SysServ.h"
#include "XData.h"
#include "XFiles.h"
#include "XFixData.h"
#include "fxScripts.h"

#include <QFile>
#include <QStringDecoder>

namespace {
IPtr<IfxEnv> theEnv;
IPtr<IfxAppData> theAppData;

// The lines of one section of an ini text (any case in the section's name), without blank and comment lines.
QStringList iniSection(const QString& fileName, const QString& section)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QStringDecoder("windows-1251").decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    bool inside = false;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inside = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inside && !line.isEmpty() && !line.startsWith(u';'))
            lines.append(line);
    }
    return lines;
}
}  // namespace

TfxEnv::TfxEnv(std::optional<QStringList> arguments) : vars_(GetDumpIntf()), arguments_(std::move(arguments))
{
    applyCommandLine();
    LoadIni(XFiles_ProgramDir() + QStringLiteral("env.ini"), QStringLiteral("vars"));
}

TfxEnv::~TfxEnv() = default;

void TfxEnv::applyCommandLine()
{
    IPtr<IDump> params = GetDumpIntf();
    if (arguments_)
        GetCmdParams(params.get(), true, *arguments_);
    else
        GetCmdParams(params.get(), true);
    const int n = params->get_Count();
    for (int i = 0; i < n; ++i)
        SetVar(params->get_Name(i), params->get_Value(i));
}

void TfxEnv::SetVar(const QString& name, const Variant& value)
{
    if (name.isEmpty())
        return;
    if (value.IsStr())
        vars_->set_ByName(name, Variant(ExpandEnvStr(value.ToString())));
    else
        vars_->set_ByName(name, value);
}

void TfxEnv::LoadIni(const QString& fileName, const QString& section)
{
    if (!QFile::exists(fileName))
        return;
    for (const QString& line : iniSection(fileName, section)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            SetVar(line, Variant(QString()));
        else
            SetVar(line.left(eq).trimmed(), Variant(line.mid(eq + 1).trimmed()));
    }
    applyCommandLine();
}

void TfxEnv::LoadXML()
{
    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("env.xml"), true, lib);
    bool any = false;
    const int n = lib->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> root = lib->get_Items(i);
        if (root->get_Name().compare(QLatin1String("env"), Qt::CaseInsensitive) != 0)
            continue;
        any = true;
        const int count = root->get_Count();
        for (int k = 0; k < count; ++k) {
            IPtr<IXItem> var = root->get_Items(k);
            if (var->get_Name().compare(QLatin1String("var"), Qt::CaseInsensitive) != 0)
                continue;
            const Variant value = var->get_Value();
            if (value.IsNull())
                continue;
            SetVar(VarToStr(var->get_Attr(QStringLiteral("name"))), value);
        }
    }
    if (any)
        applyCommandLine();
}

IPtr<IDump> TfxEnv::GetVars()
{
    return IPtr<IDump>(static_cast<IDump*>(this));
}

QString TfxEnv::GetStr(const QString& name, const QString& defaultValue)
{
    const int i = vars_->IndexOf(name);
    return i < 0 ? defaultValue : VarToStr(vars_->get_Value(i));
}

bool TfxEnv::GetBool(const QString& name, bool defaultValue)
{
    const QString text = GetStr(name, QString());
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    // a value that says no is false whatever the default
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return false;
    return GetInt(name, defaultValue ? 1 : 0) > 0;
}

int TfxEnv::GetInt(const QString& name, int defaultValue)
{
    const int i = vars_->IndexOf(name);
    if (i < 0)
        return defaultValue;
    try {
        return vars_->get_Value(i).ToInt();
    } catch (const Exception&) {
        return defaultValue;
    }
}

QString TfxEnv::GetStrDef(const QString& name, const QString& defaultValue)
{
    const QString text = GetStr(name, QString()).trimmed();
    return text.isEmpty() ? defaultValue : text;
}

QString TfxEnv::get_Name(int index) { return vars_->get_Name(index); }
int TfxEnv::get_Count() { return vars_->get_Count(); }
TArrayOfVariant TfxEnv::get_Values() { return vars_->get_Values(); }
Variant TfxEnv::get_Value(int index) { return vars_->get_Value(index); }
void TfxEnv::set_Value(int index, const Variant& value) { vars_->set_Value(index, value); }
Variant TfxEnv::get_ByName(const QString& name) { return vars_->get_ByName(name); }
void TfxEnv::set_ByName(const QString& name, const Variant& value) { vars_->set_ByName(name, value); }
int TfxEnv::IndexOf(const QString& name) { return vars_->IndexOf(name); }
bool TfxEnv::IsEmpty() { return vars_->IsEmpty(); }
void TfxEnv::Delete(int index) { vars_->Delete(index); }

// ---------------------------------------------------------------------------------------------------------------

TfxScriptIntf::TfxScriptIntf() : script_(std::make_unique<TfxFastScript>()) {}

TfxScriptIntf::~TfxScriptIntf() = default;

void TfxScriptIntf::GetText(QString& text)
{
    text = script_->Text();
}

void TfxScriptIntf::SetText(const QString& text)
{
    script_->SetText(text);
}

bool TfxScriptIntf::Compile(bool raiseErrors)
{
    const bool ok = script_->Compile(true);
    if (!ok && raiseErrors)
        DIE(script_->ErrorMsg);
    return ok;
}

void TfxScriptIntf::CallFunction(const QString& name, const Variant& args, Variant& result)
{
    result = script_->CallFunction(name, args);
}

// ---------------------------------------------------------------------------------------------------------------

void GetEnvIntfProc(IPtr<IfxEnv>& env)
{
    env = nullptr;
    if (!theEnv)
        theEnv = make_intf<TfxEnv, IfxEnv>();
    env = theEnv;
}

void GetAppDataIntfProc(IPtr<IfxAppData>& data)
{
    data = nullptr;
    if (!theAppData)
        theAppData = make_intf<TfxAppData, IfxAppData>();
    data = theAppData;
}

void GetScriptIntfProc(IPtr<IfxScript>& script)
{
    script = nullptr;
    script = make_intf<TfxScriptIntf, IfxScript>();
}

void EnvUnit_Startup()
{
    FGetXFilesIntf = GetXFilesIntfProc;
    FGetXLibIntf = GetXLibIntfProc;
    FXTransformProc = XslTransformProc;
    XFixProc = XFixData_ApplyProc;
    FGetEnvIntf = GetEnvIntfProc;
    FGetAppDataIntf = GetAppDataIntfProc;
    FGetScriptIntf = GetScriptIntfProc;
}

void EnvUnit_Shutdown()
{
    theAppData = nullptr;
    theEnv = nullptr;
    FGlobalXLib = nullptr;
    XFixData_Free();
    XFixProc = XFixData_DeadProc;
    FGetScriptIntf = nullptr;
    FGetAppDataIntf = nullptr;
    FGetEnvIntf = nullptr;
    FXTransformProc = nullptr;
    FGetXLibIntf = nullptr;
    FGetXFilesIntf = nullptr;
}
