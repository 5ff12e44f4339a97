#include "RepData.h"

#include "AppIntf.h"
#include "DBClasses.h"
#include "RptPrintDlg.h"
#include "SQLParams.h"
#include "SysDump.h"
#include "SysEnv.h"
#include "SysNum.h"
#include "SysServ.h"
#include "XData.h"
#include "fxScripts.h"

#include <QApplication>

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The document fields of a printed document's file name.
const char* const kDocNameSQL =
    "select trim(case when :IsAF = 1 then a.NUMBER else d.NUMBER end) as NUMBER,"
    " case when :IsAF = 1 then a.DT else d.DT end as DT,"
    " f.NAME as FACE, d.SUM0_I + d.SUMNDS_I as SUMWNDS"
    " from DOCS d"
    " left join AFS a on a.DOCUMENT_ID = d.ID"
    " left join FACES f on f.ID = d.FACE_ID"
    " where (:IsAF = 1 and a.ID = :ID) or (:IsAF = 0 and d.ID = :ID)";

IPtr<IXItem> findChild(IXItem* item, const QString& name)
{
    IPtr<IXItem> child;
    if (item && item->FindItem(name, child))
        return child;
    return nullptr;
}

bool startsWithPrefix(const QString& name)
{
    return name.startsWith(QStringLiteral("#DS."), Qt::CaseInsensitive)
           || name.startsWith(QStringLiteral("#DB."), Qt::CaseInsensitive);
}

}  // namespace

// ---- events

TfxRepDataEvents::~TfxRepDataEvents() = default;

void TfxRepDataEvents::InitVars(IfxRepData* data, IfxRpt* rpt)
{
    rpt->set_Vars(QStringLiteral("%SYSNAME"), GetEnv(QStringLiteral("APP$DBN")));
    rpt->set_Vars(QStringLiteral("%USER"), GetEnv(QStringLiteral("APP$UID")));
}

TfxRepDataEvents* TfxRepDataEvents::Default()
{
    static TfxRepDataEvents events;
    return &events;
}

// ---- loading from a place

IPtr<IXItem> RepLoadXItem(const QString& place, const QString& keyAttr)
{
    if (place.contains(u';') && !keyAttr.isEmpty()) {
        QMap<QString, QString> pairs;
        for (const QString& part : place.split(u';', Qt::SkipEmptyParts)) {
            const int eq = int(part.indexOf(u'='));
            if (eq > 0)
                pairs.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
        }
        for (const QString& must : {QStringLiteral("file"), keyAttr})
            if (!pairs.contains(must.toLower()))
                DIE(QStringLiteral("URL info format error:\rparam \"%1\" not found").arg(must));
        return XLib_LoadXItem(pairs.value(QStringLiteral("file")), QStringList{QStringLiteral("datamodule"), QStringLiteral("rep")},
                              keyAttr, pairs.value(keyAttr.toLower()), true);
    }
    return XLib_LoadXItem(place, true);
}

// ---- TfxRepData

TfxRepData::TfxRepData(IfxRpt* rpt, IDataBase* db, IDump* params, TfxRepDataEvents* events)
    : rpt_(rpt), db_(db), events_(events ? events : TfxRepDataEvents::Default())
{
    if (!rpt_)
        BUG(QStringLiteral("TfxRepData: no template"));
    dm_ = db_->GetIntf<IXDataModule>(true);
    if (params) {
        IPtr<IDump> target = dm_->get_Params();
        for (int i = 0; i < params->get_Count(); ++i)
            target->set_ByName(params->get_Name(i), params->get_Value(i));
    }
}

TfxRepData::~TfxRepData()
{
    try {
        Close();
    } catch (...) {
    }
}

IPtr<IXItem> TfxRepData::get_DataInfo()
{
    loadDataInfo();
    return info_;
}

void TfxRepData::set_DataInfo(IXItem* info)
{
    Close();
    info_ = nullptr;
    if (info) {
        GetXItemIntf(info_);
        info_->set_XML(info->get_XML());
    }
}

void TfxRepData::SetVars(IDump* vars)
{
    if (!vars)
        return;
    for (int i = 0; i < vars->get_Count(); ++i)
        rpt_->set_Vars(vars->get_Name(i), vars->get_Value(i));
}

void TfxRepData::loadDataInfo()
{
    if (info_)
        return;
    IPtr<IXItem> own;
    if (rpt_->GetDataInfo(own) && own) {
        info_ = own;
        return;
    }
    const Variant dm = rpt_->get_Vars(QStringLiteral("#DM"));
    if (!dm.IsEmptyOrNull() && !VarToStr(dm).trimmed().isEmpty()) {
        GetXItemIntf(info_);
        info_->set_XML(VarToStr(dm));
        return;
    }
    const Variant url = rpt_->get_Vars(QStringLiteral("#DM.URL"));
    if (!url.IsEmptyOrNull() && !VarToStr(url).trimmed().isEmpty()) {
        info_ = RepLoadXItem(VarToStr(url), QStringLiteral("id"));
        return;
    }
    IPtr<IXItem> root;
    GetXItemIntf(root);
    root->set_Name(QStringLiteral("datamodule"));
    IPtr<IDump> vars = rpt_->GetVars();
    for (int i = 0; vars && i < vars->get_Count(); ++i) {
        const QString name = vars->get_Name(i);
        if (!startsWithPrefix(name))
            continue;
        QStringList parts = name.split(u'.');
        parts.removeFirst();
        bool isUrl = false;
        if (!parts.isEmpty() && parts.last().compare(QStringLiteral("URL"), Qt::CaseInsensitive) == 0) {
            isUrl = true;
            parts.removeLast();
        }
        const QString dsName = parts.value(0).trimmed();
        const QString dsType = parts.value(1).trimmed();
        if (dsName.isEmpty())
            DIE(QStringLiteral("Имя источника данных не определено - %1").arg(name));
        const QString value = VarToStr(vars->get_Value(i));
        IPtr<IXItem> source = root->Add(QStringLiteral("datasource"));
        source->set_Attr(QStringLiteral("name"), dsName);
        if (!isUrl) {
            if (dsType.isEmpty())
                DIE(QStringLiteral("Тип источника данных (sql, fs) не определен - %1").arg(name));
            source->Add(dsType)->set_Value(value);
        } else if (!dsType.isEmpty()) {
            IPtr<IXItem> loaded = RepLoadXItem(value, QString());
            source->Add(dsType)->set_Value(loaded->get_Value());
        } else {
            IPtr<IXItem> loaded = RepLoadXItem(value, QStringLiteral("name"));
            for (int j = 0; j < loaded->get_Count(); ++j)
                source->Add(loaded->get_Items(j)->get_Name())->set_XML(loaded->get_Items(j)->get_XML());
        }
    }
    info_ = root;
}

void TfxRepData::Init()
{
    loadDataInfo();
    if (dm_->get_DataSourceCount() == 0) {
        for (int i = 0; i < info_->get_Count(); ++i) {
            IPtr<IXItem> element = info_->get_Items(i);
            if (element->get_Name().compare(QStringLiteral("datasource"), Qt::CaseInsensitive) != 0)
                continue;
            const QString name = VarToStr(element->get_Attr(QStringLiteral("name")));
            IPtr<IDataSource> existing;
            if (dm_->FindDataSource(name, existing))
                continue;
            IPtr<IDataSource> source;
            GetXDataSourceIntf(dm_->get_DataBase().get(), element.get(), source);
            if (!source)
                continue;
            dm_->AddDataSource(source.get());
            IPtr<IDataSet> ds;
            if (Supports(source, ds) && ds->get_DataSet()) {
                IDataSource* raw = source.get();
                ds->get_DataSet()->OnCalcFields = [this, raw](TDataSet* dataSet) { events_->OnCalcFields(this, raw, dataSet); };
            }
        }
    }
    LoadXDataLinks(dm_.get());
}

void TfxRepData::runScript(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    IPtr<IDump> params = dm_->get_Params();
    IPtr<IDump> copy = Dump_Clone(params.get());
    TfxFastScript script;
    script.SetText(text);
    script.AddIntf(QStringLiteral("Params"), copy.get());
    if (!script.Compile(true))
        DIE(script.ErrorMsg);
    script.Execute(true);
    while (params->get_Count() > 0)
        params->Delete(params->get_Count() - 1);
    for (int i = 0; i < copy->get_Count(); ++i)
        params->set_ByName(copy->get_Name(i), copy->get_Value(i));
}

bool TfxRepData::LoadParams()
{
    loadDataInfo();
    IPtr<IfxVarList> vars = dm_->get_Params().query<IfxVarList>();
    if (vars)
        LoadXParams(vars.get(), info_.get());
    IPtr<IXItem> getParams = findChild(info_.get(), QStringLiteral("getparams"));
    if (!getParams)
        return true;
    runScript(VarToStr(findChild(findChild(getParams.get(), QStringLiteral("before")).get(), QStringLiteral("fs"))
                           ? findChild(findChild(getParams.get(), QStringLiteral("before")).get(), QStringLiteral("fs"))->get_Value()
                           : Variant()));
    IPtr<IXItem> page = findChild(getParams.get(), QStringLiteral("pager"));
    if (!page)
        page = findChild(getParams.get(), QStringLiteral("view"));
    bool result = true;
    if (page) {
        IPtr<IfxPagerDump> pager;
        GetPagerDumpIntf(page.get(), dm_->get_Params().get(), pager);
        result = pager->Execute(true, dm_->get_Params().get());
    }
    if (result) {
        IPtr<IXItem> after = findChild(findChild(getParams.get(), QStringLiteral("after")).get(), QStringLiteral("fs"));
        if (after)
            runScript(VarToStr(after->get_Value()));
    }
    return result;
}

void TfxRepData::Open()
{
    if (active_)
        return;
    Init();
    WaitCursor wait;
    DM_SetParams(dm_.get());
    rpt_->Open(dm_.get());
    active_ = true;
}

void TfxRepData::Close()
{
    if (!active_)
        return;
    dm_->CloseDataSources();
    info_ = nullptr;
    active_ = false;
}

void TfxRepData::makeFileName()
{
    IPtr<IDump> params = dm_->get_Params();
    QString code;
    Dump_GetValue(params.get(), QStringLiteral("_handler.code_"), code);
    Variant id;
    const bool hasID = Dump_GetValue(params.get(), QStringLiteral("ID"), id) && !id.IsEmptyOrNull();
    if (code != QStringLiteral("DOC.PRINT") || !hasID) {
        params->set_ByName(QStringLiteral("rpt.change_file_name"), false);
        return;
    }
    const Variant isAF = Dump_DefValue(params.get(), QStringLiteral("def$af"), 0, true);
    IPtr<IDump> args = GetDumpIntf();
    args->set_ByName(QStringLiteral("ID"), id);
    args->set_ByName(QStringLiteral("IsAF"), isAF.ToInt() == 1 ? 1 : 0);
    IPtr<IDump> row;
    if (!RunSelectSQL(db_.get(), QString::fromUtf8(kDocNameSQL), args.get(), row, false))
        DIE(QStringLiteral("Информация в базе данных была изменена другим пользователем.\r\rОбновите данные и повторите операцию."));
    QString name;
    for (const char* field : {"NUMBER", "DT", "FACE", "SUMWNDS"})
        name += u'_' + VarToStr(row->get_ByName(QString::fromLatin1(field)));
    for (QChar c : QStringLiteral("><|?*/\\:\""))
        name.remove(c);
    if (name.startsWith(u'_'))
        name.remove(0, 1);
    params->set_ByName(QStringLiteral("rpt.new_file_name"), name);
    params->set_ByName(QStringLiteral("rpt.change_file_name"), true);
}

void TfxRepData::Execute()
{
    WaitCursor wait;
    Init();
    if (!LoadParams())
        throw EAbort();
    Open();
    events_->InitVars(this, rpt_.get());
    IPtr<IDump> params = dm_->get_Params();
    if (params->IndexOf(QStringLiteral("rpt.bat_pint")) < 0) {
        Variant change;
        if (Dump_GetValue(params.get(), QStringLiteral("rpt.change_file_name"), change) && !change.IsEmptyOrNull()
            && change.ToBool())
            makeFileName();
    }
    rpt_->Execute(params.get());
}

// ---- entry points

void GetRepDataIntf(IfxRpt* rpt, IDataBase* db, IDump* params, TfxRepDataEvents* events, IPtr<IfxRepData>& data)
{
    data = make_intf<TfxRepData, IfxRepData>(rpt, db, params, events);
}

bool GetRepDataIntf(IDataBase* db, IDump* params, TfxRepDataEvents* events, IPtr<IfxRepData>& data)
{
    data = nullptr;
    if (!CheckRptPrintFile(params))
        return false;
    IPtr<IfxRpt> rpt;
    GetRptIntf(VarToStr(params->get_ByName(QStringLiteral("rpt.filename"))), rpt);
    GetRepDataIntf(rpt.get(), db, params, events, data);
    return true;
}

bool RepPrint(IDataBase* db, IDump* params, IDump* vars, TfxRepDataEvents* events)
{
    if (FVerifyCrcSystemParams)
        FVerifyCrcSystemParams();
    IPtr<IfxRepData> data;
    if (!GetRepDataIntf(db, params, events, data))
        return false;
    data->SetVars(vars);
    data->Execute();
    return true;
}

bool RepPrintDS(IDataBase* db, TDataSet* dataSet, IDump* params, IDump* vars, TfxRepDataEvents* events)
{
    if (FVerifyCrcSystemParams)
        FVerifyCrcSystemParams();
    IPtr<IfxRepData> data;
    if (!GetRepDataIntf(db, params, events, data))
        return false;
    data->SetVars(vars);
    IPtr<IDataSet> wrapped = GetDataSetIntf(db, dataSet);
    // The module names its sources by the data set's name while the report runs; the grid keeps its row.
    const QString ownName = dataSet->objectName();
    const TBookmark place = dataSet->Active() ? dataSet->Bookmark() : TBookmark();
    auto restore = [&] {
        if (dataSet->Active() && !place.isEmpty())
            dataSet->GotoBookmark(place);
        dataSet->setObjectName(ownName);
        dataSet->EnableControls();
    };
    dataSet->setObjectName(QStringLiteral("data"));
    dataSet->DisableControls();
    try {
        data->get_DM()->AddDataSource(wrapped.get());
        data->Execute();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return true;
}

void GetRepTaskIntf(IXItem* item, IPtr<IfxRepTask>& task)
{
    IPtr<IfxRepManager> manager = DBSession()->GetDefaultDataBase()->GetIntf<IfxRepManager>(true);
    manager->CreateTask(item, task);
}
