#pragma once
// Documents of both document models: classes, states, documents, lines, input forms and the entity classes of
// the newer document model.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"
#include "UiTypes.h"
#include <QObject>
#include <functional>

struct PKG_BUSINESS_EXPORT IfxDocState : IUnknown {
    FX_INTERFACE(IUnknown, "{1C79AEAD-B92D-4D4F-AA68-6D39320D8D23}")
    // The state within a state process; an ID that is not there raises "IfxDocState: invalid ID %d".
    virtual void Init(int proc_ID, int state_ID) = 0;
};

struct PKG_BUSINESS_EXPORT IfxDocClass_Rel : IUnknown {
    FX_INTERFACE(IUnknown, "{CA20324C-C3D4-4CC7-9487-26B36EE258AF}")
    // Whether documents of the first class give rise to documents of the second; with must a missing
    // relation is an error.
    virtual bool Load(int docIden, int rel_ID, bool must) = 0;
};

struct PKG_BUSINESS_EXPORT IfxDocPay_Rules : IUnknown {
    FX_INTERFACE(IUnknown, "{D1DB5BD0-AB44-4421-B9B2-E09F145AB0D4}")
    virtual void Load(int id) = 0;
};

struct PKG_BUSINESS_EXPORT IfxDocClassAttr : IUnknown {
    FX_INTERFACE(IUnknown, "{5011FBA2-9035-41AB-8EE9-C81769CF9C78}")
};

struct PKG_BUSINESS_EXPORT IfxDocClassAttrList : IUnknown {
    FX_INTERFACE(IUnknown, "{29C23393-7D62-44DA-9C74-8CD121774492}")
};

struct PKG_BUSINESS_EXPORT IfxDocClass : IUnknown {
    FX_INTERFACE(IUnknown, "{B022865E-AA1E-49FE-AC6F-573E99EFE231}")
    // An ID that is not there raises "IfxDocClass: invalid ID %d".
    virtual void Load(int id) = 0;
};

struct PKG_BUSINESS_EXPORT IDocItemsOvers : IUnknown {
    FX_INTERFACE(IUnknown, "{BC25E2F2-EE55-4FB3-8FB1-7F1761A37B37}")
};

struct PKG_BUSINESS_EXPORT IDocExLinks : IUnknown {
    FX_INTERFACE(IUnknown, "{F065F0A6-D07C-4178-846A-91C44396F985}")
};

struct PKG_BUSINESS_EXPORT IfxDocument : IUnknown {
    FX_INTERFACE(IUnknown, "{B02454F7-9173-4F62-A8CA-1E96D66CE6A0}")
};

struct PKG_BUSINESS_EXPORT IEditDocument : IfxDocument {
    FX_INTERFACE(IfxDocument, "{FBE8F9E0-589D-4970-9EA2-87F564D0A938}")
    // A positive ID opens the document (locked unless noLock), another one starts a new document.
    virtual void OpenDocument(int id, bool noLock, int headerKind) = 0;
    // The document of the current row of a header data set that stays the caller's.
    virtual void OpenFromData(TDataSet* header) = 0;
};

struct PKG_BUSINESS_EXPORT IEditDocSetup : IUnknown {
    FX_INTERFACE(IUnknown, "{E2F6954A-022B-4567-8E84-5C93519A8976}")
};

struct PKG_BUSINESS_EXPORT IEditDocItems : IUnknown {
    FX_INTERFACE(IUnknown, "{B266B535-A2AF-4E66-80A8-46846A6AE5A0}")
};

struct PKG_BUSINESS_EXPORT IDocForm : IUnknown {
    FX_INTERFACE(IUnknown, "{6987587F-24EE-4C60-831B-F68EAACDAAF8}")
};

struct PKG_BUSINESS_EXPORT IDocForm_Items : IDocForm {
    FX_INTERFACE(IDocForm, "{C9D7C1D5-4B13-446F-A317-87D7B5B3D67A}")
};

struct PKG_BUSINESS_EXPORT IDocItemsProps : IUnknown {
    FX_INTERFACE(IUnknown, "{6E136DA0-6698-4CA5-A17B-9E916ADFD129}")
};

struct PKG_BUSINESS_EXPORT IDocGdPick : IUnknown {
    FX_INTERFACE(IUnknown, "{CA04DD9F-09F8-4D8F-AEAF-EDA0F55F0A13}")
};

struct PKG_BUSINESS_EXPORT IDocItemsAutoLoader : IUnknown {
    FX_INTERFACE(IUnknown, "{743BD7CC-1612-4DF1-A3C3-2B6FAF89729E}")
};

struct PKG_BUSINESS_EXPORT IWithParentedItems : IUnknown {
    FX_INTERFACE(IUnknown, "{0725F250-29E2-4BD3-BDFC-FC58C9CE3158}")
};

struct PKG_BUSINESS_EXPORT IGoodsGTDsEdit : IUnknown {
    FX_INTERFACE(IUnknown, "{8456A1FA-4B19-477F-A5D2-FCA392B8763F}")
};

struct PKG_BUSINESS_EXPORT IfxDocInputActions : IUnknown {
    FX_INTERFACE(IUnknown, "{C373F914-2D27-4ECE-A4F3-7ABBFC62E621}")
};

struct PKG_BUSINESS_EXPORT IDocInput : IfxDocument {
    FX_INTERFACE(IfxDocument, "{2DD5BE50-FE3C-4EA6-8051-CBE670F42A35}")
};

struct PKG_BUSINESS_EXPORT IDocOverheads : IUnknown {
    FX_INTERFACE(IUnknown, "{554B75AF-CF47-444A-A26A-5B9CFE1F1893}")
};

struct PKG_BUSINESS_EXPORT IDocItem : IUnknown {
    FX_INTERFACE(IUnknown, "{A1F92D4D-1FDB-483A-9B62-E81D1037F75E}")
};

struct PKG_BUSINESS_EXPORT IDocVItem : IUnknown {
    FX_INTERFACE(IUnknown, "{87D5B43E-AD83-4423-9AB6-9FF7370010B6}")
};

struct PKG_BUSINESS_EXPORT IDocItems : IDocItem {
    FX_INTERFACE(IDocItem, "{D1D534B9-ECB5-4F5C-B5A4-E66BA16FBB5E}")
};

struct PKG_BUSINESS_EXPORT IDocExChanges : IUnknown {
    FX_INTERFACE(IUnknown, "{A865ABA8-1385-4326-AD19-2F04E995B1C9}")
};

struct PKG_BUSINESS_EXPORT IDocExItems : IUnknown {
    FX_INTERFACE(IUnknown, "{A36283BB-7F00-4592-95C7-4FFB36681D66}")
};

struct PKG_BUSINESS_EXPORT IDocExUtils : IUnknown {
    FX_INTERFACE(IUnknown, "{3B150C4D-3365-4AC0-BD8A-4FB4A85B9F2F}")
};

struct PKG_BUSINESS_EXPORT IDocFaceBalance : IUnknown {
    FX_INTERFACE(IUnknown, "{19726B7C-F94D-4B24-8584-7718DA887EFE}")
};

struct PKG_BUSINESS_EXPORT IfxErpDoc : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{15BF2BD4-582C-4CFC-BFE4-61BB04075C39}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocEx_PayData : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{BA5F90A1-9D13-4BD7-9DBD-2EC1C36CA526}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocEx_Waylist : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{6F8EF908-AA96-4C52-9AEE-F1E552C4F8A5}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocEx_Building : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{A4B6F01E-2B77-4FFC-A433-C93C37E2A462}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocState : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{E921A526-47D9-4FAF-9160-01E67446EB1B}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocState_Rel : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{740BBD9C-E47F-4BEA-AEAD-46657C17B89B}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocStateLogItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{A816117A-A373-4FB5-92D6-E5021AA4D182}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocStateLogItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{2DDE2AFC-CF8D-417F-8D86-731466BF34DE}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{9CB8F476-CDA3-430D-B2F0-487BBD7880AA}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{59DAF092-C58A-439A-A93B-88F1FA5D4F33}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocInvItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{1ABF3CCB-8110-4433-88A0-8FE0C817E8E6}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocInvItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{CA15A506-14D0-4221-989A-8E282BD04708}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocRssItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{AC88D641-286B-4C17-93FE-E54A5B75BA95}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocRssItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{58686691-41B4-4951-B1E4-F7B5A0D89F41}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocItem_ECode : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B33180D5-C217-4AD0-94EC-DF7D80345724}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocKitItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{957E5FBF-A4A9-4DF9-B85E-3298B2B54E8F}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocPayReqItems_Rel : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{5D34E4A5-45B6-45FF-B778-880DD66F0F6C}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocPayReqItems_Rels : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{1A74A35D-38DE-40F1-B528-AAC9A5F5BEA7}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocPayReqItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{2B2043A7-5259-4AC8-B17C-37AB09E6D8DB}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocPayReqItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{CB3BF1F6-3044-4CE1-BC2B-40E3F706844F}")
};

struct PKG_BUSINESS_EXPORT IfxERPDoc_Link : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{41069A22-52B7-4EAA-8F1A-20751B6B3205}")
};

struct PKG_BUSINESS_EXPORT IfxERPDoc_Link_Items : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{545E484F-8931-4CBD-B881-185754011EE0}")
};

struct PKG_BUSINESS_EXPORT IfxERPDoc_Rel : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{D3D7A4EA-644B-4DB5-8C2B-C6B1E45B9EFC}")
};

struct PKG_BUSINESS_EXPORT IfxERPDoc_Rel_Items : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{3CFDA3F0-3670-4E77-B46D-294A12459E69}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocItem_Rel : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{A68FA4A3-FCBD-49E9-A302-A42D134DC688}")
};

struct PKG_BUSINESS_EXPORT IfxERPDocItem_Rel_Items : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{61AC114A-3A8B-4650-98C9-B1279D1CA538}")
};

struct PKG_BUSINESS_EXPORT IfxERPDoc_ResItem : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{C19C4C92-7AF6-484F-939E-F454EC89D685}")
};

struct PKG_BUSINESS_EXPORT IfxERPDoc_ResItems : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{CB65A0B1-DDE0-4FDB-98EB-B12CAE89BA65}")
};

enum TDocSumFlags : int { DSI, DS0, DSWNDS, DSWNSP };
enum TDocItem_Type : int { idKIT, idITEM, idService };
using TDocItem_Types = TSet<TDocItem_Type>;
using TDocSelectItemEvent = std::function<void(IDump* params)>;

// The quantity last entered in a document line input form.
PKG_BUSINESS_EXPORT extern double LastInputQuant;

// Made by the document input unit: the script object over a document input.
using TGetDocInputScriptObjProc = void (*)(IUnknown* docInput, QObject*& obj);
PKG_BUSINESS_EXPORT extern TGetDocInputScriptObjProc FGetDocInputScriptObj;
// Raises "IfxERPDocInput: not implemented" while FGetDocInputScriptObj is unset.
PKG_BUSINESS_EXPORT void GetDocInputScriptObj(IUnknown* docInput, QObject*& obj);

// Document classes, states, class relations and payment rules, asked of the database and loaded.
PKG_BUSINESS_EXPORT IPtr<IfxDocClass> GetDocClass(IDataBase* db, int id);
// The same on the session's default database.
PKG_BUSINESS_EXPORT IPtr<IfxDocClass> GetDocClass(int id);
PKG_BUSINESS_EXPORT IPtr<IfxDocClass> DocClass(int id);
// The loader's result: false for a missing relation unless must.
PKG_BUSINESS_EXPORT bool GetDocClass_RelIntf(IDataBase* db, int docIden, int rel_ID, bool must,
                                             IPtr<IfxDocClass_Rel>& rel);
PKG_BUSINESS_EXPORT IPtr<IfxDocState> GetDocStateIntf(IDataBase* db, int proc_ID, int state_ID);
PKG_BUSINESS_EXPORT IPtr<IfxDocPay_Rules> GetDocPay_RulesIntf(IDataBase* db, int id);
// The document of the ID, opened without a lock; the document of a header data set's current row.
PKG_BUSINESS_EXPORT IPtr<IEditDocument> GetDocIntf(IDataBase* db, int id);
PKG_BUSINESS_EXPORT IPtr<IEditDocument> GetDocIntf(IDataBase* db, TDataSet* header);
