#include "FxIntf.h"

#include "SysServ.h"

TGetStatusIntfProc FGetStatusIntf = nullptr;

void GetStatusIntf(const QString& caption, const QString& animation, bool canCancel, IPtr<IStatus>& status)
{
    status = nullptr;
    if (!FGetStatusIntf)
        DIE(QStringLiteral("IStatus: not implemented"));
    FGetStatusIntf(caption, animation, canCancel, status);
}

void GetStatusIntf(const QString& caption, const QString& animation, IPtr<IStatus>& status)
{
    GetStatusIntf(caption, animation, false, status);
}

bool GetPersistIntf(int version, const QString& path, IPtr<IPersistStg>& stg)
{
    return GetPersistStgIntf(version, path, QString(), stg);
}

bool GetPersistIntf(int version, const QString& path, const QString& subName, IPtr<IPersistStg>& stg)
{
    return GetPersistStgIntf(version, path, subName, stg);
}
