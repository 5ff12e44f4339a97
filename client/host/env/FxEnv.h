#pragma once
// The application's environment (named settings from the command line, env.ini, the product settings file and
// env.xml, the command line always winning) and the host's script engine.
#include "AppIntf.h"
#include "client_host_global.h"

#include <optional>

class TfxDump;
class TfxFastScript;

class CLIENT_HOST_EXPORT TfxEnv : public Implements<TInterfacedObject, IfxEnv, IDump> {
public:
    // The command line is the program's own unless arguments are given (arguments[0] is the program).
    explicit TfxEnv(std::optional<QStringList> arguments = std::nullopt);
    ~TfxEnv() override;

    void LoadIni(const QString& fileName, const QString& section) override;
    void LoadXML() override;
    IPtr<IDump> GetVars() override;
    QString GetStr(const QString& name, const QString& defaultValue) override;
    bool GetBool(const QString& name, bool defaultValue) override;
    int GetInt(const QString& name, int defaultValue) override;
    QString GetStrDef(const QString& name, const QString& defaultValue) override;

    QString get_Name(int index) override;
    int get_Count() override;
    TArrayOfVariant get_Values() override;
    Variant get_Value(int index) override;
    void set_Value(int index, const Variant& value) override;
    Variant get_ByName(const QString& name) override;
    void set_ByName(const QString& name, const Variant& value) override;
    int IndexOf(const QString& name) override;
    bool IsEmpty() override;
    void Delete(int index) override;

    // Empty names are ignored; %NAME% references in a text are expanded.
    void SetVar(const QString& name, const Variant& value);

private:
    void applyCommandLine();

    IPtr<IDump> vars_;
    std::optional<QStringList> arguments_;
};

class CLIENT_HOST_EXPORT TfxScriptIntf : public Implements<TInterfacedObject, IfxScript> {
public:
    TfxScriptIntf();
    ~TfxScriptIntf() override;
    void GetText(QString& text) override;
    void SetText(const QString& text) override;
    bool Compile(bool raiseErrors) override;
    void CallFunction(const QString& name, const Variant& args, Variant& result) override;

private:
    std::unique_ptr<TfxFastScript> script_;
};

// The host's getters: one environment and one catalogue set per run (until EnvUnit_Shutdown), a new script engine
// on every call.
CLIENT_HOST_EXPORT void GetEnvIntfProc(IPtr<IfxEnv>& env);
CLIENT_HOST_EXPORT void GetAppDataIntfProc(IPtr<IfxAppData>& data);
CLIENT_HOST_EXPORT void GetScriptIntfProc(IPtr<IfxScript>& script);

// Fills the core hooks of this unit (files, libraries, patches, transformation, environment, catalogues, scripts)
// and, at the end, releases what they made and empties them again (the patch hook reports any further call).
CLIENT_HOST_EXPORT void EnvUnit_Startup();
CLIENT_HOST_EXPORT void EnvUnit_Shutdown();
