#pragma once
// The process environment and command line, the machine and user names, and what the framework knows of the running
// program: its product key and version, its per-user data folder, its private temporary folder and its registry key.
//
// Version information: a program or module declares it in a section of its own file, so that it is read from the
// file without loading it:
//   FX_VERSION_INFO("ProductKey=erp\nProductName=Складской учёт\nFileVersion=4.12.0.7\n")
// Lines are name=value (UTF-8); "FileVersion" and "ProductVersion" ("a.b.c.d") also give the fixed part.
#include "SysIntf.h"

#include <QString>
#include <cstdint>

#define FX_VERSION_INFO(text)                                                                                          \
    extern "C" __attribute__((section(".fx_version"), used)) const char fx_version_info[] = text;

PKG_CORE_EXPORT QString GetEnv(const QString& name, const QString& defaultValue = QString());
// Programs started afterwards inherit it.
PKG_CORE_EXPORT void SetEnv(const QString& name, const QString& value);
// "APP$UID" and "APP$PWD": the programs started by a logged-on program log on as the same user.
PKG_CORE_EXPORT void SetEnvLoginInfo(const QString& userName, const QString& password);
// USER_NAME, PROFILE_NAME, DATABASE_NAME, COMPUTER_NAME and their short forms UID, PID, DBN.
PKG_CORE_EXPORT void LoadAppVars(IDump* params);
// -name=value, -name value-forms and /name:value-forms of the program's arguments into the bag (see the .cpp).
PKG_CORE_EXPORT void GetCmdParams(IDump* params, bool stripPrefix);
// The same over given arguments; arguments[0] is the program.
PKG_CORE_EXPORT void GetCmdParams(IDump* params, bool stripPrefix, const QStringList& arguments);

// The operating system's name and release ("Linux 6.1"); version: "major.minor(2).patch(3) build text".
PKG_CORE_EXPORT QString GetWindowsInfoStr(QString& version);
PKG_CORE_EXPORT QString GetComputerNameStr();
PKG_CORE_EXPORT QString GetUserNameStr();

// The fixed part of the version information.
struct TFixedFileInfo {
    uint32_t FileVersionMS = 0;
    uint32_t FileVersionLS = 0;
    uint32_t ProductVersionMS = 0;
    uint32_t ProductVersionLS = 0;
};

struct IfxFileVersionInfo : IUnknown {
    FX_INTERFACE(IUnknown, "{382F14A7-075F-40A4-BAA1-E4187C187466}")
    virtual QString GetValue(const QString& name) = 0;  // "" when absent
    virtual bool IsEmpty() = 0;
    virtual bool GetFixedInfo(TFixedFileInfo& info) = 0;
    // "a.b", with full ".c.d" too.
    virtual QString GetFileVerStr(bool full) = 0;
};

class PKG_CORE_EXPORT TFileVersionInfoIntf : public Implements<TInterfacedObject, IfxFileVersionInfo> {
public:
    // Reads the file's version section; an unreadable one counts as empty.
    explicit TFileVersionInfoIntf(const QString& fileName);
    QString GetValue(const QString& name) override;
    bool IsEmpty() override;
    bool GetFixedInfo(TFixedFileInfo& info) override;
    QString GetFileVerStr(bool full) override;

private:
    QByteArray data_;
    bool empty_ = true;
};

class PKG_CORE_EXPORT TfxFileInfoPr {
public:
    static bool GetVerInfo(const QString& fileName, IPtr<IfxFileVersionInfo>& info);
    static bool GetFixedInfo(const QString& fileName, TFixedFileInfo& info);
    static QString GetFileVerStr(const QString& fileName, bool full);
    // Empty with must raises "VerInfo.ProductName missing.".
    static QString GetProductName(const QString& fileName, bool must);
    // SRegistryRoot, a backslash and the product name (the file name without extension when it has none).
    static QString GetRegistryPath(const QString& fileName);
};

class PKG_CORE_EXPORT TfxAppInfoPr {
public:
    static QString Key;      // ProductKey, else the program's file name without extension
    static QString FileVer;  // "a.b.c.d", "0.0.0.0" without version information
    static QString FAppDataDir;
    static QString FAppTempDir;

    static void DoInitialize();
    // Deletes the run's temporary folder when one was chosen.
    static void DoFinalize();

    static QString ExeName();
    static QString ExePath();  // with a trailing delimiter
    static bool GetVerInfo(IPtr<IfxFileVersionInfo>& info);
    static bool GetFixedInfo(TFixedFileInfo& info);
    static QString GetFileVerStr(bool full);
    static QString GetProductName(bool must);
    static QString GetRegistryPath();
    // <program folder>/<Key>[.ext]
    static QString GetProductFileName(const QString& ext);
    // $APPDATA (else $XDG_DATA_HOME, else ~/.local/share)/Q-Line/<Key>/<user>/[<FileVer>/], with a trailing delimiter.
    static QString GetAppDataDir(bool withVersion, bool forceCreate);
    // The run's private temporary folder, without a trailing delimiter.
    static QString GetAppTempDir();
};
