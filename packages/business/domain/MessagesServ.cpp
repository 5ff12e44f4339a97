#include "MessagesServ.h"

#include "EntIntf.h"
#include "FxClientQuery.h"
#include "MessagesIntf.h"
#include "SQLParams.h"
#include "SysIntf.h"
#include "SysServ.h"

#include <memory>

namespace {

// The setup as an entity object of one of the two setup kinds; nil for anything else.
IPtr<IfxEntityObject> SetupObject(IUnknown* setup)
{
    if (!setup)
        return nullptr;
    IPtr<IUnknown> unknown(setup);
    if (IPtr<IfxDocMessageSetup> doc = unknown.query<IfxDocMessageSetup>())
        return IPtr<IfxEntityObject>(doc.get());
    if (IPtr<IfxProjectMessageSetting> project = unknown.query<IfxProjectMessageSetting>())
        return IPtr<IfxEntityObject>(project.get());
    return nullptr;
}

void AddRecipient(IfxEntityItems* recipients, const Variant& personID)
{
    IPtr<IfxEntityObject> recipient;
    recipients->Add(recipient);
    recipient->set_FieldValue(QStringLiteral("PERSON_ID"), personID);
}

}  // namespace

void TfxMessagesServ::AddMessage(IDataBase* db, const QString& objCode, int obj_ID, IUnknown* setup,
                                 IfxIDList* personIDs)
{
    IPtr<IfxEntityObject> source = SetupObject(setup);
    if (!source)
        return;
    IPtr<IfxEntityWorkSet> ws;
    EntityLib()->GetWorkSet(db, ws);
    IPtr<IfxEntityObject> message;
    ws->New(QStringLiteral("MESSAGE"), message);
    message->set_FieldValue(QStringLiteral("Template_ID"), source->get_FieldValue(QStringLiteral("Template_ID")));
    message->set_FieldValue(QStringLiteral("OBJ_CODE"), Variant(objCode));
    message->set_FieldValue(QStringLiteral("OBJ_ID"), Variant(obj_ID));
    message->set_FieldValue(QStringLiteral("FLAGS"), source->get_FieldValue(QStringLiteral("DLV_Flags")));
    IPtr<IfxEntityItems> recipients = message->GetObjItems(QStringLiteral("recipients"), true);
    if (personIDs) {
        for (int i = 0; i < personIDs->get_Count(); ++i)
            AddRecipient(recipients.get(), Variant(personIDs->get_ID(i)));
    } else {
        IPtr<IfxEntityItems> setupRecipients = source->GetObjItems(QStringLiteral("recipients"), true);
        TDataSet* ds = setupRecipients->get_DS();
        for (setupRecipients->First(); !setupRecipients->Eof(); setupRecipients->Next())
            AddRecipient(recipients.get(), ds->FieldByName(QStringLiteral("PERSON_ID"))->Value());
    }
    message->Save();
}

bool TfxMessagesServ::SendAll(IDataBase* db)
{
    std::unique_ptr<TfxClientQuery> query(fxCreateClientQuery(
        nullptr, db,
        QStringLiteral("select m.ID from MESSAGES m where m.ACTIVED = 1"
                       " and (m.PROCESS_TIME < current_timestamp or m.PROCESS_TIME is null) order by m.ID"),
        {}, true));
    std::vector<int> ids;
    for (query->First(); !query->Eof(); query->Next())
        ids.push_back(query->FieldByName(QStringLiteral("ID"))->AsInteger());
    query.reset();
    for (int id : ids) {
        IPtr<IfxEntityWorkSet> ws;
        EntityLib()->GetWorkSet(db, ws);
        IPtr<IfxEntityObject> obj;
        ws->Open(QStringLiteral("MESSAGE"), id, obj);
        IPtr<IfxMessage> message = obj.query<IfxMessage>();
        if (!message)
            DIE(QStringLiteral("IfxMessage: not implemented"));
        message->Send();
    }
    return true;
}
