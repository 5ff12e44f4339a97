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
