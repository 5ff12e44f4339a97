#include "ClientStartup.h"

#include "AccessSystem.h"
#include "DBConfig.h"
#include "DBLocks.h"
#include "DeskForm.h"
#include "FxClientQuery.h"
#include "ErrListFm.h"
#include "FxEnv.h"
#include "IBClient.h"
#include "LcInit.h"
#include "PagerDlg.h"
#include "RWObjs.h"
#include "SessionDlgs.h"
#include "StgFile.h"
#include "SysServ.h"
#include "ViewInst.h"
#include "XUTech.h"
#include "XchgInit.h"

namespace {

void dbInitStartup()
{
    DBConfig_Startup();
    DBLocks_Startup();
}

// Instance items with "form" children are applied by the XML forms package.
void xuTechStartup()
{
    FLoadInstProc = [](QWidget* control, IXItem* instance, IDump* params) {
        RCDATA::LoadInst(control, instance, params, true);
    };
}

void xuTechShutdown()
{
    FLoadInstProc = nullptr;
}

QStringList& ran()
{
    static QStringList list;
    return list;
}

}  // namespace

const QList<TClientStartupStep>& ClientStartupSteps()
{
    // A unit after the units it uses; the session's services before the factories that need them.
    static const QList<TClientStartupStep> steps = {
        {"RWObjs", false, RWObjs_Startup, RWObjs_Shutdown},
        {"FxEnv", false, EnvUnit_Startup, EnvUnit_Shutdown},
        // The settings file is written at its clean-up, which still asks the environment where it goes.
        {"StgFile", false, StgFile_Startup, StgFile_Shutdown},
        {"LcInit", false, LcInit_Startup, LcInit_Shutdown},
        {"AccessSystem", false, AccessSystem_Startup, AccessSystem_Shutdown},
        {"IBClient", false, RegisterClientDriver, nullptr},
        {"DBInit", true, dbInitStartup, nullptr},
        {"ErrList", true, ErrListUnit_Startup, ErrListUnit_Shutdown},
        {"LogoutDlg", false, LogoutUnit_Startup, LogoutUnit_Shutdown},
        // The event host, view instances and sites with their "class" and "dll" procedures, the jump frame's class.
        {"viewinst", true, Desk_Startup, Desk_Shutdown},
        {"XUTech", false, xuTechStartup, xuTechShutdown},
        {"PagerDlg", true, PagerUnit_Startup, PagerUnit_Shutdown},
        {"XchgInit", true, XchgInit_Startup, nullptr},
    };
    return steps;
}

void ClientStartup_Run(const void* program)
{
    for (const TClientStartupStep& step : ClientStartupSteps()) {
        const QString unit = QString::fromLatin1(step.Unit);
        if (ran().contains(unit))
            continue;
        if (step.Guarded)
            DENY_MODULE_UNIT(program, unit);
        step.Startup();
        ran().append(unit);
    }
}

void ClientStartup_Done()
{
    const QList<TClientStartupStep>& steps = ClientStartupSteps();
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        const QString unit = QString::fromLatin1(it->Unit);
        if (!ran().contains(unit))
            continue;
        if (it->Shutdown)
            it->Shutdown();
        ran().removeOne(unit);
    }
}

QStringList ClientStartup_Ran()
{
    return ran();
}
