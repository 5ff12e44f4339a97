#pragma once
// Standard commands on data sets and grids: data-set actions enabled while their data set is open (and, when asked,
// not empty), and grid actions on the grid that has the focus of the active form: the column, sort and export
// dialogs of the common dialogs library and the data analysis of the grid's rows.
#include "ActnList.h"
#include "DB.h"
#include "DBIntf.h"
#include "DBGrids.h"
#include "SortSQL.h"
#include "pkg_data_global.h"

#include <QFont>
#include <QPointer>

// What the export wizard hands to the HTML generator.
struct TExportParams {
    bool WriteTitles = true;
    bool FormatNumbers = true;
    bool TextToNumbers = false;
    QFont Font;
};

// (const ExportParams, out HtmlText)
FX_EVENT(TOnGenerateHtmlEvent, const TExportParams&, QString&)
// (var SettingsPrefix)
FX_EVENT(TOnGetSettingsPrefixEvent, QString&)

// The entries of the common dialogs library (its file name is CommonDialogsLibName of AppActns.h; the library is
// loaded afresh for every dialog).
extern "C" {
using TShowColumnsDlgEntry = bool (*)(TCustomDBGrid* grid);
using TShowSortDlgEntry = bool (*)(TSortSQL* sort);
using TShowExportWizardEntry = bool (*)(TCustomDBGrid* grid, const QString& fileName,
                                        const TOnGenerateHtmlEvent& onGenerateHtml);
}

PKG_DATA_EXPORT bool ShowColumnsDlg(TCustomDBGrid* grid);
PKG_DATA_EXPORT bool ShowSortDlg(TSortSQL* sort);
PKG_DATA_EXPORT bool ShowExportWizard(TCustomDBGrid* grid, const QString& fileName,
                                      const TOnGenerateHtmlEvent& onGenerateHtml);

class PKG_DATA_EXPORT TfxCustomDSAction : public TAction {
    Q_OBJECT
public:
    explicit TfxCustomDSAction(QObject* AOwner = nullptr);
    // The data set the action works on for the target; none when the target is not one of its.
    virtual TDataSet* GetDataSet(QObject* target);
    bool CustomEnabled = true;
    bool CheckEmpty = false;

    bool HandlesTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
    // Besides the focused control and its parents, every visible control of the window is offered as a target.
    bool Execute() override;
    bool Update() override;

protected:
    QObject* FindAnyTarget();
};

class PKG_DATA_EXPORT TfxDSAction : public TfxCustomDSAction {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool CheckEmpty MEMBER CheckEmpty)
    Q_PROPERTY(bool CustomEnabled MEMBER CustomEnabled)
public:
    explicit TfxDSAction(QObject* AOwner = nullptr);
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* value) { dataSet_ = value; }
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* value) { dataSource_ = value; }
    // Only a data source is a target: the one showing DataSet, or DataSource itself. A control's data source
    // stands for the control.
    TDataSet* GetDataSet(QObject* target) override;

private:
    QPointer<TDataSet> dataSet_;
    QPointer<TDataSource> dataSource_;
};

class PKG_DATA_EXPORT TDSAction : public TfxDSAction {
    Q_OBJECT
public:
    explicit TDSAction(QObject* AOwner = nullptr);
};

class PKG_DATA_EXPORT TDBGridAction : public TfxCustomDSAction {
    Q_OBJECT
public:
    explicit TDBGridAction(QObject* AOwner = nullptr);
    // The grid that is the active control of the target, a window without a parent.
    virtual TCustomDBGrid* GetDBGrid(QObject* target);
    TDataSet* GetDataSet(QObject* target) override;
};

class PKG_DATA_EXPORT TColumnsAction : public TDBGridAction {
    Q_OBJECT
public:
    explicit TColumnsAction(QObject* AOwner = nullptr);
    void ExecuteTarget(QObject* target) override;
};

class PKG_DATA_EXPORT TSortSQLAction : public TDBGridAction {
    Q_OBJECT
    Q_PROPERTY(bool DoUpdateSQL MEMBER DoUpdateSQL)
    Q_PROPERTY(bool DoReopen MEMBER DoReopen)
    Q_PROPERTY(TOnGetDataOrderEvent OnGetDataOrder MEMBER OnGetDataOrder)
    Q_PROPERTY(TNotifyEvent OnReorder MEMBER OnReorder)
    Q_PROPERTY(TNotifyEvent OnAfterSort MEMBER OnAfterSort)
public:
    explicit TSortSQLAction(QObject* AOwner = nullptr);
    ~TSortSQLAction() override;
    bool DoUpdateSQL = true;
    bool DoReopen = true;
    TOnGetDataOrderEvent OnGetDataOrder;
    TNotifyEvent OnReorder;
    TNotifyEvent OnAfterSort;
    TSortSQL* SortSQL() const { return sort_; }
    void ExecuteTarget(QObject* target) override;

private:
    TSortSQL* sort_;
};

class PKG_DATA_EXPORT TExportAction : public TDBGridAction {
    Q_OBJECT
    Q_PROPERTY(TOnGenerateHtmlEvent OnGenerateHtml MEMBER OnGenerateHtml)
public:
    explicit TExportAction(QObject* AOwner = nullptr);
    TOnGenerateHtmlEvent OnGenerateHtml;
    void ExecuteTarget(QObject* target) override;
};

class PKG_DATA_EXPORT TDSAnalyzeAction : public TDBGridAction {
    Q_OBJECT
    Q_PROPERTY(TOnGetSettingsPrefixEvent OnGetSettingsPrefix MEMBER OnGetSettingsPrefix)
public:
    explicit TDSAnalyzeAction(QObject* AOwner = nullptr);
    TOnGetSettingsPrefixEvent OnGetSettingsPrefix;
    void ExecuteTarget(QObject* target) override;
    // "OLAP"."ANALYZE" with the data set as "DS" and the parameters copied in; the handler's answer.
    static bool Exec(IDataBase* db, TDataSet* dataSet, IDump* params);
    static bool Exec(IDataBase* db, IDataSet* dataSet, IDump* params);
};

class PKG_DATA_EXPORT TDSModifyAction : public TDSAnalyzeAction {
    Q_OBJECT
public:
    explicit TDSModifyAction(QObject* AOwner = nullptr);
};
