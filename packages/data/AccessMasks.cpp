#include "AccessMasks.h"

#include "SQLParams.h"
#include "SysServ.h"

TGetAccessLibProc FGetAccessLibIntf;

namespace {

// Process-wide: set at logon, read afterwards.
bool maskInitialized = false;
QString currentMask;

const QString SAdminMask = QString(QChar(0x81));

IPtr<IfxAccessSystem> accessSystem(IDataBase* db)
{
    if (!db)
        BUG(QStringLiteral("IfxAccessSystem: no database"));
    IPtr<IfxAccessSystem> system = db->GetIntf<IfxAccessSystem>(true);
    if (!system)  // a registered factory that made nothing
        BUG(QStringLiteral("IfxAccessSystem: no access system"));
    return system;
}

// A host whose refusal did not raise must not let the caller go on as if the right were held.
[[noreturn]] void denyAnyway(const QString& objCode, int id, const QString& action)
{
    DIE(QStringLiteral("%s(%d).%s\r\rНет доступа."), {objCode, id, action});
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TfxAccessMaskPr

void TfxAccessMaskPr::Init(const QString& mask)
{
    currentMask = mask;
    maskInitialized = true;
    SetEnv(QStringLiteral("APP$ACC"), mask);
}

QString TfxAccessMaskPr::GetAdminMask()
{
    return SAdminMask;
}

QString TfxAccessMaskPr::GetEmptyMask()
{
    return QString();
}

QString TfxAccessMaskPr::GetUserMask()
{
    return maskInitialized ? currentMask : SAdminMask;
}

bool TfxAccessMaskPr::IsUserAdminRights()
{
    return GetAccBitOk(GetUserMask(), 1, false);
}

bool TfxAccessMaskPr::IsEmptyMask(const QString& mask)
{
    return mask.isEmpty();
}

bool TfxAccessMaskPr::GetAccBitOk(const QString& mask, int n, bool defaultValue)
{
    if (n < 1)  // rights are numbered from 1
        return defaultValue;
    const int i = n - 1;
    if (i / 8 >= mask.size())
        return defaultValue;
    return (mask[i / 8].unicode() >> (i % 8)) & 1;
}

void TfxAccessMaskPr::SetAccBitOk(const QString& mask, int n, QString& result, bool fill, bool value)
{
    if (n < 1)
        BUG(QStringLiteral("SetAccBitOk: invalid right number %d"), {n});
    const QChar fillByte(fill ? 0xFF : 0x80);
    QString out = mask;
    const int byteIndex = (n - 1) / 8;
    if (byteIndex >= out.size())
        out.append(QString(byteIndex + 1 - out.size(), fillByte));
    ushort byte = out[byteIndex].unicode() & 0xFF;
    const ushort bit = ushort(1u << ((n - 1) % 8));
    byte = value ? (byte | bit) : (byte & ~bit);
    out[byteIndex] = QChar(byte);
    while (!out.isEmpty() && out.back() == fillByte)
        out.chop(1);
    result = out;
}

QString TfxAccessMaskPr::FromVar(const Variant& value)
{
    return value.IsEmptyOrNull() ? QString() : value.ToString();
}

QString TfxAccessMaskPr::AsHex(const QString& mask, const QString& separator)
{
    QStringList bytes;
    bytes.reserve(mask.size());
    for (QChar c : mask)
        bytes << QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(separator);
}

QString TfxAccessMaskPr::GetMacroStr()
{
    QString mask = GetUserMask();
    mask.replace(u'\'', QStringLiteral("''"));
    return u'\'' + mask + u'\'';
}

void TfxAccessMaskPr::PutMacro(TParams* macros)
{
    if (!macros)
        return;
    if (TParam* macro = macros->FindParam(QStringLiteral("acc$mask")))
        macro->SetAsString(GetMacroStr());
}

QString TfxAccessMaskPr::PutMacro(const QString& sql)
{
    return ReplaceSQLMacros(sql, PutParam(QStringLiteral("ACC$MASK"), GetMacroStr()));
}

QString TfxAccessMaskPr::AccOkCond(const QString& field)
{
    return PutMacro(QStringLiteral("acc_ok(acc$") + field + QStringLiteral(", %ACC$MASK)"));
}

// ---------------------------------------------------------------------------------------------------------------
// Access checks

void AccessInit(IDataBase* db)
{
    accessSystem(db)->Init();
}

void AccessReset(IDataBase* db)
{
    accessSystem(db)->Reset();
}

void AccessSystem(IDataBase* db, IPtr<IfxAccessSystem>& system)
{
    system = accessSystem(db);
}

bool AccessOk(IDataBase* db, const QString& objCode, int id, const QString& action)
{
    return accessSystem(db)->Check(objCode, id, action, QString(), false) > 0;
}

bool AccessOk(IDataBase* db, const QString& objCode, int id, const QString& action, const QString& mask)
{
    IPtr<IfxAccessSystem> system = accessSystem(db);
    system->Reset();
    // Reset installs the user's own mask again only when the system has been initialised; the state before the
    // check is put back in any case, so the given mask never stays the current one.
    const bool savedInitialized = maskInitialized;
    const QString savedMask = currentMask;
    auto restore = [&] {
        maskInitialized = savedInitialized;
        currentMask = savedMask;
        if (savedInitialized)
            SetEnv(QStringLiteral("APP$ACC"), savedMask);
        system->Reset();
    };
    int result = 0;
    try {
        TfxAccessMaskPr::Init(mask);
        result = system->Check(objCode, id, action, QString(), false);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result > 0;
}

void AccessTest(IDataBase* db, const QString& objCode, int id, const QString& action, const QString& userName)
{
    IPtr<IfxAccessSystem> system = accessSystem(db);
    if (system->Check(objCode, id, action, userName, true) > 0)
        return;
    system->Denied(objCode, id, action, userName);
    denyAnyway(objCode, id, action);
}

void AccessTest(IDataBase* db, const QString& objCode, int id, TUpdateKind kind, const QString& userName)
{
    static const QString actions[] = {QStringLiteral("MODIFY"), QStringLiteral("INSERT"), QStringLiteral("DELETE")};
    if (kind < ukModify || kind > ukDelete)
        BUG(QStringLiteral("AccessTest: invalid update kind %d"), {int(kind)});
    AccessTest(db, objCode, id, actions[kind], userName);
}

void AccessDenied(IDataBase* db, const QString& objCode, int id, const QString& action, const QString& userName)
{
    accessSystem(db)->Denied(objCode, id, action, userName);
    denyAnyway(objCode, id, action);
}

void AccessLib(IPtr<IfxAccessLib>& lib)
{
    lib = FGetAccessLibIntf ? FGetAccessLibIntf() : IPtr<IfxAccessLib>();
    if (!lib)
        DIE(QStringLiteral("IfxAccessLib: not implemented"));
}
