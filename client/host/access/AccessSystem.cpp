#include "AccessSystem.h"

#include "DBClasses.h"
#include "SQLParams.h"
#include "SQLParser.h"
#include "SysServ.h"
#include "XData.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

const QString SObjNotReg =
    QStringLiteral("Объект с кодом \"%1\" не зарегистрирован в системе доступа.\r\rПожалуйста, обратитесь к разработчикам.");
const QString SActNotReg = QStringLiteral(
    "Операция \"%1(%2).%3\" не зарегистрирована в системе доступа.\r\rПожайлуста, обратитесь к разработчикам.");
const QString SDeniedOwner = QStringLiteral("%1\r\rОперация: %2.\r\rНет доступа к данным пользователя \"%3\".");
const QString SDenied = QStringLiteral("%1\r\rОперация: %2.\r\rНет доступа.");
constexpr quint32 RefreshMs = 300000;

quint32 systemTicks()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return quint32(timer.elapsed() + 1);
}

std::unique_ptr<IPtr<IfxAccessLib>>& libInstance()
{
    static std::unique_ptr<IPtr<IfxAccessLib>> lib;
    return lib;
}

IPtr<IfxAccessLib> getAccessLib()
{
    auto& lib = libInstance();
    if (!lib)
        lib = std::make_unique<IPtr<IfxAccessLib>>(make_intf<TfxAccessLib, IfxAccessLib>());
    return *lib;
}

// Action codes become column names: only plain identifiers are taken.
void checkIdentifier(const QString& code, const QString& objCode, int id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!plain.match(code).hasMatch())
        DIE(SActNotReg.arg(objCode).arg(id).arg(code));
}

}  // namespace

TAccessTickProc FAccessTickCount = systemTicks;

// ---- TfxAccessLib

TfxAccessLib::TfxAccessLib()
{
    GetXLibIntf(QStringLiteral("*.acc.xml"), true, lib_);
    lib_->GetIndex(QStringLiteral("object"), QStringLiteral("code"), index_);
}

bool TfxAccessLib::FindObject(const QString& objCode, IPtr<IXItem>& item, bool must)
{
    item = nullptr;
    if (index_ && !index_->Find(objCode, item)) {
        IPtr<IXItemList> list = index_->get_List();
        for (int i = 0; list && i < list->get_Count() && !item; ++i) {
            IPtr<IXItem> candidate = list->get_Items(i);
            if (XAttr(candidate.get(), QStringLiteral("code")).ToString().compare(objCode, Qt::CaseInsensitive) == 0)
                item = candidate;
        }
    }
    if (!item && must)
        DIE(SObjNotReg.arg(objCode));
    return bool(item);
}

namespace {
// The "action" child of the object's "actions" with that code, without regard to case.
bool findAction(IXItem* object, const QString& actCode, IPtr<IXItem>& action)
{
    action = nullptr;
    IPtr<IXItem> actions;
    if (!object || !object->FindItem(QStringLiteral("actions"), actions))
        return false;
    for (int i = 0; i < actions->get_Count(); ++i) {
        IPtr<IXItem> a = actions->get_Items(i);
        if (a->get_Name() == QLatin1String("action") &&
            XAttr(a.get(), QStringLiteral("code")).ToString().compare(actCode, Qt::CaseInsensitive) == 0) {
            action = a;
            return true;
        }
    }
    return false;
}
}  // namespace

bool TfxAccessLib::HasAction(const QString& objCode, const QString& actCode)
{
    IPtr<IXItem> object, action;
    return FindObject(objCode, object, false) && findAction(object.get(), actCode, action);
}

// ---- access objects

struct TAccessCheck {
    int ID;
    QString Action;  // upper case
    bool Allowed = false;
    quint32 Checked = 0;  // tick of the last check; 0 never
    bool OthersLoaded = false;
    QList<int> OtherBits;
};

class TfxAccessObj {
public:
    explicit TfxAccessObj(IPtr<IXItem> item) : Item(std::move(item))
    {
        Item->set_Attr(QStringLiteral("code"), Code().toUpper());
        Variant sql;
        HasSQL = GetXValue(Item.get(), QStringLiteral("sql"), sql) && !sql.ToString().trimmed().isEmpty();
        SQL = HasSQL ? sql.ToString() : QString();
    }
    QString Code() const { return XAttr(Item.get(), QStringLiteral("code")).ToString(); }
    QString Table() const
    {
        TSQLTableInfo info;
        if (!TfxSQLPr::GetTableInfoFromSQL(SQL, QString(), false, info) || info.Name.isEmpty())
            DIE(SObjNotReg.arg(Code()));
        return info.Name;
    }
    TAccessCheck* Find(int id, const QString& action)
    {
        for (auto& c : Checks)
            if (c->ID == id && c->Action.compare(action, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    }

    IPtr<IXItem> Item;
    bool HasSQL = false;
    QString SQL;
    std::vector<std::unique_ptr<TAccessCheck>> Checks;  // newest first
};

// ---- TfxAccessSystem

TfxAccessSystem::TfxAccessSystem(IDataBase* db) : db_(db) {}

TfxAccessSystem::~TfxAccessSystem() = default;

void TfxAccessSystem::Init()
{
    AccessLib(lib_);
    masks_.clear();
    objs_.clear();
    TfxAccessMaskPr::Init(userMask(db_->get_UserName()));
    initialized_ = true;
}

void TfxAccessSystem::Reset()
{
    if (initialized_)
        Init();
}

QString TfxAccessSystem::userMask(const QString& userName)
{
    if (IsDBA(db_, userName))
        return TfxAccessMaskPr::GetAdminMask();
    const QString key = userName.toUpper();
    if (const auto it = masks_.find(key); it != masks_.end())
        return it->second;
    const Variant stored = RunSelectSQL(db_, QStringLiteral("SYS$USERS"), QStringLiteral("ACC$MASK"),
                                        PutAsKey(QStringLiteral("NAME"), key));
    const QString mask = stored.IsEmpty() ? TfxAccessMaskPr::GetEmptyMask() : TfxAccessMaskPr::FromVar(stored);
    masks_[key] = mask;
    return mask;
}

TfxAccessObj& TfxAccessSystem::accessObj(const QString& objCode)
{
    const QString key = objCode.toUpper();
    auto it = objs_.find(key);
    if (it == objs_.end()) {
        IPtr<IXItem> item;
        lib_->FindObject(objCode, item, true);
        it = objs_.emplace(key, std::make_unique<TfxAccessObj>(item)).first;
    }
    return *it->second;
}

int TfxAccessSystem::Check(const QString& objCode, int id, const QString& action, const QString& userName,
                           bool raiseError)
{
    if (!initialized_)
        Init();
    if (IsDBA(db_, db_->get_UserName()))
        return 1;
    const QString mask = TfxAccessMaskPr::GetUserMask();
    int result = -1;
    if (!TfxAccessMaskPr::IsEmptyMask(mask)) {
        TfxAccessObj& obj = accessObj(objCode);
        if (!obj.HasSQL)
            id = 0;
        TAccessCheck* check = obj.Find(id, action);
        if (!check) {
            if (!lib_->HasAction(obj.Code(), action))
                DIE(SActNotReg.arg(obj.Code()).arg(id).arg(action));
            checkIdentifier(action, obj.Code(), id);
            auto added = std::make_unique<TAccessCheck>();
            added->ID = id;
            added->Action = action.toUpper();
            check = added.get();
            obj.Checks.insert(obj.Checks.begin(), std::move(added));
        }
        const quint32 now = FAccessTickCount();
        const bool fresh = check->Checked != 0 && now >= check->Checked && now - check->Checked < RefreshMs;
        if (!fresh) {
            if (id <= 0) {
                const Variant v = RunSQL(db_,
                                         QStringLiteral("select ") + TfxAccessMaskPr::AccOkCond(QStringLiteral("MASK")) +
                                             QStringLiteral(" from ACCESSDATA where OBJ_CODE = :OBJ_CODE and ACT_CODE = :ACT_CODE"),
                                         PutParam(QStringLiteral("OBJ_CODE"), obj.Code(),
                                                  PutParam(QStringLiteral("ACT_CODE"), check->Action)));
                check->Allowed = v.IsEmpty() || v.ToInt() > 0;
            } else {
                const Variant v = RunSQL(db_,
                                         QStringLiteral("select ") + TfxAccessMaskPr::AccOkCond(check->Action) +
                                             QStringLiteral(" from ") + obj.Table() + QStringLiteral(" where ID = :ID"),
                                         PutParam(QStringLiteral("ID"), id));
                CheckRecNotEmpty(v);
                check->Allowed = v.ToInt() > 0;
            }
            check->Checked = now == 0 ? 1 : now;
        }
        if (check->Allowed) {
            result = 1;
            if (!userName.isEmpty() && userName.compare(db_->get_UserName(), Qt::CaseInsensitive) != 0) {
                const QString ownerMask = userMask(userName);
                if (!TfxAccessMaskPr::IsEmptyMask(ownerMask)) {
                    if (!check->OthersLoaded) {
                        IPtr<IQuery> q = db_->OpenQueryParams(
                            TfxAccessMaskPr::PutMacro(QStringLiteral(
                                "select acc$bit from accessothers where obj_code = :OBJ_CODE and obj_id = :OBJ_ID "
                                "and act_code = :ACT_CODE and acc_ok(acc$mask, %ACC$MASK) = 0")),
                            TfxSQLParamPr::GetDump(PutParam(QStringLiteral("OBJ_CODE"), obj.Code(),
                                                          PutParam(QStringLiteral("OBJ_ID"), id,
                                                                   PutParam(QStringLiteral("ACT_CODE"), check->Action))))
                                .get());
                        for (; !q->Eof(); q->Next())
                            check->OtherBits << q->get_FieldValue(0).ToInt();
                        check->OthersLoaded = true;
                    }
                    if (!check->OtherBits.isEmpty()) {
                        bool all = true;
                        for (int bit : std::as_const(check->OtherBits))
                            all = all && TfxAccessMaskPr::GetAccBitOk(ownerMask, bit, true);
                        result = all ? 0 : 1;
                    }
                }
            }
        }
    }
    if (raiseError && result < 1)
        Denied(objCode, id, action, result == 0 ? userName : QString());
    return result;
}

void TfxAccessSystem::Denied(const QString& objCode, int id, const QString& action, const QString& userName)
{
    if (!initialized_)
        Init();
    TfxAccessObj& obj = accessObj(objCode);
    QString subject = XAttr(obj.Item.get(), QStringLiteral("caption")).ToString();
    IPtr<IXItem> actionItem;
    findAction(obj.Item.get(), action, actionItem);
    if (!actionItem)
        DIE(SActNotReg.arg(obj.Code()).arg(id).arg(action));
    if (id > 0 && obj.HasSQL) {
        bool found = false;
        IPtr<IQuery> q = db_->OpenQuery(obj.SQL, true);
        for (; !q->Eof() && !found; q->Next())
            if (q->GetValues(QStringLiteral("ID")).ToInt() == id) {
                subject = q->GetValues(QStringLiteral("NAME")).ToString();
                found = true;
            }
        if (!found)
            DIE(SActNotReg.arg(obj.Code()).arg(id).arg(action));
    }
    const QString caption = XAttr(actionItem.get(), QStringLiteral("caption")).ToString();
    if (!userName.isEmpty())
        DIE(SDeniedOwner.arg(subject, caption, userName));
    DIE(SDenied.arg(subject, caption));
}

void AccessSystem_Startup()
{
    FGetAccessLibIntf = getAccessLib;
    DBSession()->RegisterIntf(IfxAccessSystem::IID, [](IDataBase* db) -> IPtr<IUnknown> {
        return IPtr<IUnknown>(make_intf<TfxAccessSystem, IfxAccessSystem>(db));
    }, 0, 1);
}

void AccessSystem_Shutdown()
{
    libInstance().reset();
}
