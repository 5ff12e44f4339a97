#include "DataObjs.h"

#include "AccessMasks.h"
#include "AppIntf.h"
#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "FxClientQuery.h"
#include "Format.h"
#include "ModuleIntf.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysServ.h"
#include "XData.h"

#include <QFileInfo>
#include <QMap>

#include <vector>

namespace {

const QString SHandlerCode = QStringLiteral("_handler.code_");
const QString SObjCode = QStringLiteral("_obj_code_");
const QString SActCode = QStringLiteral("_act_code_");
const QString SUK = QStringLiteral("_uk_");
const QString SBreak = QStringLiteral("_handler.break_");
const QString SKindWords[] = {QStringLiteral("MODIFY"), QStringLiteral("INSERT"), QStringLiteral("DELETE")};

// Nested handler executions of the process; handlers run on the main thread.
int execLevel = 0;
QMap<QString, TfxDataHandlerProc>& handlerProcs()
{
    static QMap<QString, TfxDataHandlerProc> procs;  // upper-cased code -> procedure
    return procs;
}
std::vector<IfxDataNotify*>& listeners()
{
    static std::vector<IfxDataNotify*> list;  // not counted, in registration order
    return list;
}

void notifyAll(IfxDataParams* params, const QString& actCode, int phase)
{
    // a copy, so that a listener may unregister itself while being told
    const std::vector<IfxDataNotify*> list = listeners();
    for (IfxDataNotify* listener : list)
        listener->Notify(params, actCode, phase);
}

QString objCodeOf(const QString& code)
{
    const qsizetype dot = code.indexOf(u'.');
    return dot < 0 ? code : code.left(dot);
}

QString actCodeOf(const QString& code)
{
    const qsizetype dot = code.indexOf(u'.');
    return dot < 0 ? QString() : code.mid(dot + 1);
}

class TfxDataParams : public Implements<TInterfacedObject, IfxDataParams> {
public:
    TfxDataParams(IDataBase* db, const QString& objCode, IDump* values)
        : db_(db), objCode_(objCode), values_(values ? IPtr<IDump>(values) : GetDumpIntf())
    {
    }

    QString get_Name(int index) override { return values_->get_Name(index); }
    int get_Count() override { return values_->get_Count(); }
    TArrayOfVariant get_Values() override { return values_->get_Values(); }
    Variant get_Value(int index) override { return values_->get_Value(index); }
    void set_Value(int index, const Variant& value) override { values_->set_Value(index, value); }
    Variant get_ByName(const QString& name) override { return values_->get_ByName(name); }
    void set_ByName(const QString& name, const Variant& value) override { values_->set_ByName(name, value); }
    int IndexOf(const QString& name) override { return values_->IndexOf(name); }
    bool IsEmpty() override { return values_->IsEmpty(); }
    void Delete(int index) override { values_->Delete(index); }

    void get_DB(IPtr<IDataBase>& db) override { db = db_; }
    void get_Obj_Code(QString& code) override { code = objCode_; }
    void get_Act_Code(QString& code) override { code = VarToStr(Dump_DefValue(values_.get(), SActCode, Variant(QString()))); }
    TUpdateKind get_UK() override { return GetHandlerUK(values_.get()); }
    bool get_Break() override
    {
        bool value = false;
        return Dump_GetValue(values_.get(), SBreak, value) && value;
    }
    void set_Break(bool value) override
    {
        if (value)
            values_->set_ByName(SBreak, Variant(true));
        else
            Dump_Remove(values_.get(), SBreak);
    }
    int get_ExecLevel() override { return execLevel; }
    bool Exec(const QString& actCode) override
    {
        IPtr<IfxDataHandler> handler;
        GetDataHandlerIntf(nullptr, objCode_ + u'.' + actCode, true, handler);
        return handler->Exec(this);
    }
    bool Exec(TUpdateKind kind) override { return Exec(SKindWords[kind]); }
    bool GetIntf(const QString& name, const GUID& iid, void** obj) override
    {
        return Dump_GetIntf(values_.get(), name, iid, obj, false);
    }
    void Define(const QString& name) override { Dump_Define(values_.get(), name); }
    bool IfDef(const QString& name) override { return Dump_IfDef(values_.get(), name); }
    bool Undef(const QString& name) override { return Dump_Undef(values_.get(), name); }

private:
    IPtr<IDataBase> db_;
    QString objCode_;
    IPtr<IDump> values_;
};

// A parameter set over a dump whose values it shares with whoever else holds it.
IPtr<IfxDataParams> paramsOver(IDataBase* db, const QString& objCode, IDump* values)
{
    return make_intf<TfxDataParams, IfxDataParams>(db, objCode, values);
}

class TfxDataHandler : public Implements<TInterfacedObject, IfxDataHandler> {
public:
    TfxDataHandler(IfxDataHandler* parent, const QString& code, IXItem* item) : parent_(parent), code_(code), item_(item)
    {
    }

    void get_Parent(IPtr<IfxDataHandler>& handler) override { handler = parent_; }
    void get_Code(QString& code) override { code = code_; }
    void get_Item(IPtr<IXItem>& item) override { item = item_; }
    bool Exec(IDump* params) override;

private:
    void testAccess(IfxDataParams* params);
    bool run(IfxDataParams* params);
    bool runStep(IXItem* step, IfxDataParams* params);
    bool execModuleProc(IXItem* step, const QString& moduleAttr, IfxDataParams* params);
    bool execScript(IXItem* step, IfxDataParams* params);
    bool execQuery(IXItem* step, IfxDataParams* params);

    IPtr<IfxDataHandler> parent_;
    QString code_;
    IPtr<IXItem> item_;
};

bool TfxDataHandler::Exec(IDump* params)
{
    IPtr<IfxDataParams> set = IPtr<IUnknown>(params).query<IfxDataParams>();
    if (!set)
        set = paramsOver(nullptr, QString(), params);
    testAccess(set.get());
    IPtr<IXItem> declared;
    if (item_ && item_->FindItem(QStringLiteral("params"), declared))
        XParamsPr::AssignParamValues(declared.get(), set.get());

    // The reserved entries of a caller are put back afterwards, so that a nested handler leaves no trace in them.
    struct Saved { QString name; Variant value; };
    std::vector<Saved> saved;
    for (const QString& name : {SHandlerCode, SObjCode, SActCode, SUK})
        if (set->IndexOf(name) >= 0)
            saved.push_back({name, set->get_ByName(name)});
    ++execLevel;
    struct Restore {
        IfxDataParams* set;
        std::vector<Saved>& saved;
        ~Restore()
        {
            --execLevel;
            for (const Saved& s : saved)
                set->set_ByName(s.name, s.value);
        }
    } restore{set.get(), saved};

    set->set_ByName(SHandlerCode, Variant(code_));
    set->set_ByName(SObjCode, Variant(objCodeOf(code_)));
    set->set_ByName(SActCode, Variant(actCodeOf(code_)));
    TUpdateKind kind;
    if (GetHandlerUK(code_, kind))
        set->set_ByName(SUK, Variant(int(kind)));
    if (TfxSysMonitor::Active()) {
        int traceID = 0;
        TfxSysMonitor::TraceStart(QStringLiteral("handler"), QStringLiteral("exec"), Dump_AsString(set.get(), u"\n"_qs),
                                  code_, traceID);
    }
    const QString actCode = actCodeOf(code_);
    notifyAll(set.get(), actCode, 1);
    const bool result = run(set.get());
    if (result)
        notifyAll(set.get(), actCode, 2);
    return result;
}

void TfxDataHandler::testAccess(IfxDataParams* params)
{
    IPtr<IXItem> access;
    if (!item_ || !item_->FindItem(QStringLiteral("access"), access))
        return;
    int id = 0;
    Dump_GetValue(params, QStringLiteral("ID"), id);
    IPtr<IDataBase> db;
    params->get_DB(db);
    const int n = access->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> test = access->get_Items(i);
        const QString code = VarToStr(test->get_Attr(QStringLiteral("code")));
        if (test->get_Name() != u"test" || code.isEmpty())
            continue;
        AccessTest(db.get(), objCodeOf(code), id, actCodeOf(code), QString());
    }
}

bool TfxDataHandler::run(IfxDataParams* params)
{
    bool result = true;
    const int n = item_ ? item_->get_Count() : 0;
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> step = item_->get_Items(i);
        if (!step->get_Name().startsWith(u"exec", Qt::CaseInsensitive))
            continue;
        result = runStep(step.get(), params);
        if (!result || params->get_Break())
            break;
    }
    return result;
}

bool TfxDataHandler::runStep(IXItem* step, IfxDataParams* params)
{
    const QString type = VarToStr(step->get_Attr(QStringLiteral("type")));
    if (type.isEmpty())
        return execModuleProc(step, QStringLiteral("dll"), params);
    if (type == u"dll")
        return execModuleProc(step, QStringLiteral("module"), params);
    if (type == u"handler") {
        IPtr<IDataBase> db;
        params->get_DB(db);
        return ExecDataHandler(db.get(), VarToStr(step->get_Attr(QStringLiteral("code"))), params);
    }
    if (type == u"query")
        return execQuery(step, params);
    if (type == u"script")
        return execScript(step, params);
    if (type == u"default") {
        const auto it = handlerProcs().constFind(code_.toUpper());
        return it == handlerProcs().constEnd() || (*it)(nullptr, params);
    }
    DIE(QStringLiteral("Неизвестрый тип \"%s\" процедуры обработчика"), {type});
}

bool TfxDataHandler::execModuleProc(IXItem* step, const QString& moduleAttr, IfxDataParams* params)
{
    // Catalogues name modules by their original file names; the module list maps "x.dll" to the shared object.
    const QString module = VarToStr(step->get_Attr(moduleAttr));
    const QFileInfo info(module);
    const QString path = info.path() == u"." && !module.startsWith(u"./") ? QString() : info.path() + u'/';
    IPtr<IfxModuleLink> link;
    GetModuleLink(path + info.completeBaseName() + u".dll"_qs, link);
    auto proc = reinterpret_cast<TfxDataModuleProc>(link->GetProc(VarToStr(step->get_Attr(QStringLiteral("proc")))));
    return proc(link.get(), params);
}

bool TfxDataHandler::execScript(IXItem* step, IfxDataParams* params)
{
    IPtr<IfxScript> script;
    GetScriptIntf(script);
    script->SetText(XFilesPr::LoadFileText(VarToStr(step->get_Attr(QStringLiteral("url")))));
    script->Compile(true);
    IPtr<IDump> copy = Dump_Clone(params);
    Variant result;
    script->CallFunction(VarToStr(step->get_Attr(QStringLiteral("proc"))), VarArrayOf({Variant(copy)}), result);
    const int n = copy->get_Count();
    for (int i = 0; i < n; ++i)
        params->set_ByName(copy->get_Name(i), copy->get_Value(i));
    return true;
}

bool TfxDataHandler::execQuery(IXItem* step, IfxDataParams* params)
{
    IPtr<IDataBase> db;
    params->get_DB(db);
    const QString sql = TfxProviderPr::GetSQL(VarToStr(step->get_Attr(QStringLiteral("provider"))));
    std::unique_ptr<TfxClientQuery> query(fxCreateClientQuery(nullptr, db.get(), sql, {}, false));
    // Provider statements take the parameters as macros: each becomes the SQL literal of its value.
    TParams& macros = query->Macros();
    for (int i = 0; i < macros.Count(); ++i)
        macros[i].SetAsString(VarToSQLValue(params->get_ByName(macros[i].Name)));
    query->Open();
    Data_CheckEmpty(query.get());
    for (TField* field : query->Fields())
        params->set_ByName(field->FieldName, field->Value());
    return true;
}

}  // namespace

void GetDataObjIntf(IDataBase* db, const QString& objCode, IPtr<IfxDataParams>& params, TSQLParamList list)
{
    params = paramsOver(db, objCode, nullptr);
    for (const TSQLParam* node = list.get(); node; node = node->Next.get())
        params->set_ByName(node->Name, node->Value);
}

void GetDataObjIntf(IDataBase* db, const QString& objCode, const QStringList& flags, IPtr<IfxDataParams>& params,
                    TSQLParamList list)
{
    GetDataObjIntf(db, objCode, params, std::move(list));
    for (const QString& flag : flags)
        params->Define(flag);
}

void GetDataObjIntf(IDataBase* db, const QString& objCode, const QStringList& names, const QList<Variant>& values,
                    IPtr<IfxDataParams>& params)
{
    if (values.size() < names.size())
        throw EListError(Format(QStringLiteral("GetDataObjIntf: %d names, %d values"), {names.size(), values.size()}));
    GetDataObjIntf(db, objCode, params);
    for (qsizetype i = 0; i < names.size(); ++i)
        params->set_ByName(names[i], values[i]);
}

IPtr<IfxDataParams> GetDataObjIntf(IDataBase* db, const QString& objCode, const QStringList& names,
                                   const QList<Variant>& values)
{
    IPtr<IfxDataParams> params;
    GetDataObjIntf(db, objCode, names, values, params);
    return params;
}

bool GetDataHandlerIntf(IfxDataHandler* parent, const QString& code, bool mustExist, IPtr<IfxDataHandler>& handler)
{
    IPtr<IXItemIndex> actions;
    AppData()->GetActions(actions);
    IPtr<IXItem> item;
    const bool found = actions && actions->Find(Variant(code), item);
    if (!found && mustExist)
        DIE(QStringLiteral("Обработчик \"%s\" не зарегистрирован"), {code.toLower()});
    handler = make_intf<TfxDataHandler, IfxDataHandler>(parent, code, item.get());
    return found;
}

bool ExecDataHandler(IDataBase* db, const QString& code, IDump* params)
{
    IPtr<IfxDataParams> set = paramsOver(db, objCodeOf(code), params);
    IPtr<IfxDataHandler> handler;
    GetDataHandlerIntf(nullptr, code, true, handler);
    return handler->Exec(set.get());
}

bool ExecDataHandler(IDataBase* db, const QString& code, IDump* params, IPtr<IDump>& result)
{
    result = params ? Dump_Clone(params) : GetDumpIntf();
    return ExecDataHandler(db, code, result.get());
}

bool ExecDataHandler(IDataBase* db, const QString& objCode, const QString& actCode, IDump* params)
{
    return ExecDataHandler(db, objCode + u'.' + actCode, params);
}

bool ExecDataHandler(IDataBase* db, const QString& objCode, TUpdateKind kind, IDump* params)
{
    return ExecDataHandler(db, objCode, SKindWords[kind], params);
}

bool GetHandlerUK(const QString& code, TUpdateKind& kind)
{
    for (int k = ukModify; k <= ukDelete; ++k)
        if (code.endsWith(SKindWords[k], Qt::CaseInsensitive)) {
            kind = TUpdateKind(k);
            return true;
        }
    return false;
}

TUpdateKind GetHandlerUK(const QString& code)
{
    TUpdateKind kind;
    if (!GetHandlerUK(code, kind))
        DIE(QStringLiteral("Обработчик \"%s\" не содержит код на модификацию данных"), {code.toLower()});
    return kind;
}

bool GetHandlerUK(IDump* params, TUpdateKind& kind)
{
    int uk = 0;
    if (Dump_GetValue(params, SUK, uk)) {
        if (uk < ukModify || uk > ukDelete)
            return false;
        kind = TUpdateKind(uk);
        return true;
    }
    QString code;
    return Dump_GetValue(params, SHandlerCode, code) && GetHandlerUK(code, kind);
}

TUpdateKind GetHandlerUK(IDump* params)
{
    TUpdateKind kind;
    if (!GetHandlerUK(params, kind)) {
        QString code;
        if (!Dump_GetValue(params, SHandlerCode, code))
            code = QStringLiteral("???");
        DIE(QStringLiteral("Обработчик \"%s\" не содержит код на модификацию данных"), {code.toLower()});
    }
    return kind;
}

QString UKEventName(TUpdateKind kind, bool after)
{
    return (after ? u"AFTER_"_qs : u"BEFORE_"_qs) + SKindWords[kind];
}

void RegisterDataHandlerProc(const QString& code, TfxDataHandlerProc proc)
{
    handlerProcs().insert(code.toUpper(), proc);
}

void RegisterDataNotification(IfxDataNotify* listener)
{
    listeners().push_back(listener);
}

void UnregisterDataNotification(IfxDataNotify* listener)
{
    auto& list = listeners();
    const auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end())
        list.erase(it);
}

void RunDocDataNotification(const Variant& id, TUpdateKind kind, int phase)
{
    IPtr<IfxDataParams> params;
    GetDataObjIntf(nullptr, QStringLiteral("DOC"), params);
    const QString word = SKindWords[kind];
    params->set_ByName(QStringLiteral("ignore_pid_view"), Variant(1));
    params->set_ByName(QStringLiteral("id"), id);
    params->set_ByName(SHandlerCode, Variant(u"DOC."_qs + word));
    params->set_ByName(SObjCode, Variant(QStringLiteral("DOC")));
    params->set_ByName(SActCode, Variant(word));
    params->set_ByName(SUK, Variant(int(kind)));
    notifyAll(params.get(), word, phase);
}

QString TfxProviderPr::GetSQL(const QString& providerID)
{
    IPtr<IXItemIndex> providers;
    AppData()->GetProviders(providers);
    IPtr<IXItem> provider = providers->GetItem(Variant(providerID));
    return VarToStr(XValue(provider.get(), QStringLiteral("sql"), Variant(QString())));
}

namespace {
// Desk and menu actions that name a handler reach it here, on the session's default connection.
void runDataAction(const QString& action, IXItem* item)
{
    IPtr<IDump> values, result;
    XParamsPr::GetParamValues(item, values);
    ExecDataHandler(DBSession()->GetDefaultDataBase().get(), action, values.get(), result);
}

struct Init {
    Init() { FDataActionProc = runDataAction; }
} init;
}  // namespace
