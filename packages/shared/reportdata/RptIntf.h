#pragma once
// Report templates: the registry of report engines by file extension, the template interface, the report folder,
// lists of template files and the catalogues of report and data-analysis templates (their scan is in RptScan).
#include "DBIntf.h"
#include "DateTime.h"
#include "SysIntf.h"
#include "XIntf.h"
#include "pkg_reportdata_global.h"

#include <QSet>
#include <QStringList>

#include <functional>

// One loaded template.
struct PKG_REPORTDATA_EXPORT IfxRpt : IUnknown {
    FX_INTERFACE(IUnknown, "{43474B0B-BBA8-4123-A032-A7A960A1652E}")
    virtual QString get_FileName() = 0;
    // Null when the template has no variable of that name.
    virtual Variant get_Vars(const QString& name) = 0;
    virtual void set_Vars(const QString& name, const Variant& value) = 0;
    // "rpt.info_title", "rpt.info_key" (";"-separated keys) and optionally "rpt.info_comments"; false: not usable.
    virtual bool Describe(IPtr<IDump>& info) = 0;
    // The template's own data description; false when it carries none.
    virtual bool GetDataInfo(IPtr<IXItem>& info) = 0;
    virtual IPtr<IDump> GetVars() = 0;
    virtual void Open(IDataModule* module) = 0;
    virtual void Execute(IDump* params) = 0;
};

struct PKG_REPORTDATA_EXPORT IfxRptDataAnalyzer : IUnknown {
    FX_INTERFACE(IUnknown, "{36B3F880-0449-467C-AAC1-DA62824DBC8A}")
    virtual void Analyze(IDataModule* module, IDump* params) = 0;
};

// Given a file name, the engine's template or nil.
using TfxRptCreateProc = std::function<IPtr<IfxRpt>(const QString& fileName)>;

struct TfxRptEngineInfo {
    QString Name;
    QString Extensions;  // ";"-separated, without points
    TfxRptCreateProc CreateProc;
};

struct PKG_REPORTDATA_EXPORT IfxRptEngines : IUnknown {
    FX_INTERFACE(IUnknown, "{3DC0DD63-B1B3-46BB-9D4A-5E82624BDE20}")
    virtual const TfxRptEngineInfo* get_Info(int index) = 0;
    virtual int get_Count() = 0;
    // Appended at the end: earlier engines are asked first.
    virtual void Register(const QString& name, const QString& extensions, TfxRptCreateProc createProc) = 0;
};

// The process-wide engine registry; the client programs register their engines at start-up.
PKG_REPORTDATA_EXPORT extern IPtr<IfxRptEngines> RptEngines;

struct TfxRptFileInfo {
    QString FileName;
    QString Title;
    QString Comments;
    QString Keys;
    TDateTime Age;
};

struct PKG_REPORTDATA_EXPORT IfxRptList : IUnknown {
    FX_INTERFACE(IUnknown, "{E1AE4D73-1D07-4567-8DD3-6BF83FC99AFC}")
    virtual QString get_FileName(int index) = 0;
    virtual int get_Count() = 0;
    virtual QString get_RptDir() = 0;
    virtual int IndexOf(const QString& fileName) = 0;
    // "%rptdir%" at the start (any case) stands for the report folder; an existing name gives its index.
    virtual int Add(const QString& fileName) = 0;
    virtual bool Remove(const QString& fileName) = 0;
    // Every child element of the given one contributes its "name" attribute.
    virtual void LoadFromXML(IXItem* element) = 0;
    // One "file" child per name, the report folder written as "%rptdir%".
    virtual void SaveToXML(IXItem* element) = 0;
    virtual void Clear() = 0;
};

struct PKG_REPORTDATA_EXPORT IfxRptFiles : IfxRptList {
    FX_INTERFACE(IfxRptList, "{532C9C3D-5003-415E-B214-3D1AAA102BC0}")
    // False when the file is missing or is no usable template.
    virtual bool GetFileInfo(const QString& fileName, TfxRptFileInfo& info) = 0;
    // The templates of the report folder and its sub-folders that serve the key; false when there is none.
    virtual bool ScanByKey(const QString& key, IPtr<IfxRptList>& list) = 0;
    // The user's saved list of the key; false when none was saved.
    virtual bool LoadByKey(const QString& key, IPtr<IfxRptList>& list) = 0;
    virtual void SaveByKey(const QString& key, IfxRptList* list) = 0;
};

// A list of file names; the hooks let descendants keep data per entry.
class PKG_REPORTDATA_EXPORT TfxRptList : public Implements<TInterfacedObject, IfxRptList> {
public:
    // The report folder with or without its trailing delimiter.
    explicit TfxRptList(const QString& rptDir, bool sorted = false);
    ~TfxRptList() override;

    QString get_FileName(int index) override;
    int get_Count() override { return int(names_.size()); }
    QString get_RptDir() override { return rptDir_; }
    int IndexOf(const QString& fileName) override;
    int Add(const QString& fileName) override;
    bool Remove(const QString& fileName) override;
    void LoadFromXML(IXItem* element) override;
    void SaveToXML(IXItem* element) override;
    void Clear() override;

protected:
    virtual void DoLoadItem(int index, const QString& fileName, IXItem* element) {}
    virtual void DoSaveItem(int index, const QString& fileName, IXItem* element) {}
    virtual void DoClearItem(int index, const QString& fileName) {}
    // Inserts at the place the order asks; the index.
    int InsertName(const QString& fileName);
    void DeleteAt(int index);

    QString rptDir_;  // without the trailing delimiter
    bool sorted_;
    QStringList names_;
    QSet<QString> members_;  // answers "not in the list" without a walk
};

// The report folder: the environment value "rpt_dir", else the program's folder followed by "RPT"; with a trailing
// delimiter, fixed at first use.
PKG_REPORTDATA_EXPORT QString GetRptDir();
PKG_REPORTDATA_EXPORT void GetRptEngines(QStringList& names, QList<const TfxRptEngineInfo*>& infos);
// The first engine for the extension whose template describes itself; false (or the unsupported-format error when
// mustExist) when none takes the file.
PKG_REPORTDATA_EXPORT bool GetRptIntf(const QString& fileName, bool mustExist, IPtr<IDump>& info, IPtr<IfxRpt>& rpt);
PKG_REPORTDATA_EXPORT void GetRptIntf(const QString& fileName, IPtr<IfxRpt>& rpt);
PKG_REPORTDATA_EXPORT IPtr<IfxRptList> GetRptListIntf();
// The process-wide catalogues of report templates and of data-analysis templates (*.mds).
PKG_REPORTDATA_EXPORT IPtr<IfxRptFiles> RptFiles();
PKG_REPORTDATA_EXPORT IPtr<IfxRptFiles> MdsFiles();
// Releases both catalogues, which write their description cache.
PKG_REPORTDATA_EXPORT void ReleaseRptCatalogues();
// True when one of the requested keys is among the template's keys (both ";"-separated).
PKG_REPORTDATA_EXPORT bool MatchKeys(const QString& keys, const QString& rptKeys);
PKG_REPORTDATA_EXPORT int GetRptImageIndex(const TfxRptFileInfo& info);
