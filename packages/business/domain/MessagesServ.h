#pragma once
// System messages: made from a document message setup or a project message setting, and sent when due.
#include "DBIntf.h"
#include "pkg_business_global.h"

struct IfxIDList;

class PKG_BUSINESS_EXPORT TfxMessagesServ {
public:
    TfxMessagesServ() = delete;
    // A new "MESSAGE" about the object from the setup (IfxDocMessageSetup or IfxProjectMessageSetting): its template
    // and delivery flags, and one recipient per person of personIDs, or of the setup's recipients without a list.
    // Nothing happens without a setup.
    static void AddMessage(IDataBase* db, const QString& objCode, int obj_ID, IUnknown* setup, IfxIDList* personIDs);
    // Sends every active message that is due (Process_Time passed or Null) through its message object; an error
    // stops the run.
    static bool SendAll(IDataBase* db);
};
