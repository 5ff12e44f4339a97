// Every declared business interface: its parent as listed, a GUID no other interface of the system shares, and
// stand-ins that answer the parents of the interface they implement and nothing beside.
#include "AccountIntf.h"
#include "AcntsIntf.h"
#include "BankIntf.h"
#include "BanksIntf.h"
#include "BudgetIntf.h"
#include "BudgetsIntf.h"
#include "BuildingsIntf.h"
#include "BxRecIntf.h"
#include "BxRepsIntf.h"
#include "CardsIntf.h"
#include "CBRIntf.h"
#include "CellsIntf.h"
#include "ChainsIntf.h"
#include "ChequeIntf.h"
#include "CodesIntf.h"
#include "ContrsIntf.h"
#include "CorpIntf.h"
#include "CrcIntf.h"
#include "CRMIntf.h"
#include "DataToolsIntf.h"
#include "DepartmentsIntf.h"
#include "DiscountIntf.h"
#include "DocIntf.h"
#include "DocProcsIntf.h"
#include "DocRelsIntf.h"
#include "DomainPrstIntf.h"
#include "EntAttrsIntf.h"
#include "ERPDocsIntf.h"
#include "FacesIntf.h"
#include "GdsIntf.h"
#include "IShopIntf.h"
#include "MagentoIntf.h"
#include "MessagesIntf.h"
#include "ObjIntf.h"
#include "OverheadIntf.h"
#include "PacksIntf.h"
#include "PayIntf.h"
#include "PersonsIntf.h"
#include "PlanningIntf.h"
#include "PrcIntf.h"
#include "PrjIntf.h"
#include "Prod_Intf.h"
#include "ProdIntf.h"
#include "PropIntf.h"
#include "RetIntf.h"
#include "StocksIntf.h"
#include "SysJobsIntf.h"
#include "TaxSystemIntf.h"
#include "TOperIntf.h"
#include "TransIntf.h"
#include "UnitsIntf.h"
#include "WaresIntf.h"
#include "WMSDocIntf.h"
#include "EntIntfObject.h"
#include "GdsConst.h"
#include "DocConst.h"
#include "GostIntf.h"
#include "MailConst.h"
#include "PrcConst.h"
#include "RetConst.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

namespace {

struct TIntfRow {
    const char* Name;
    GUID IID;
    GUID DeclaredParent;
    GUID ListedParent;
};

#define ROW(I, P) TIntfRow{#I, I::IID, I::InheritedIntf::IID, P::IID}

const TIntfRow Declared[] = {
    ROW(IfxTaxSystem, IfxEntityObject),
    ROW(IfxCommunicationLink, IfxEntityObject),
    ROW(IfxCommunicationLinks, IfxEntityItems),
    ROW(IfxAddressLink, IfxEntityObject),
    ROW(IEntAttributes, IUnknown),
    ROW(IEntAddresses, IEntAttributes),
    ROW(IEntComLinks, IEntAttributes),
    ROW(IfxPerson, IfxEntityObject),
    ROW(IfxEmployee, IfxEntityObject),
    ROW(IfxPersonList, IfxEntityList),
    ROW(IfxBank, IfxEntityObject),
    ROW(IfxBankAccount, IfxEntityObject),
    ROW(IProps, IUnknown),
    ROW(IProp, IUnknown),
    ROW(IPropValueList, IUnknown),
    ROW(IPropValueListItem, IUnknown),
    ROW(IObjProps, IUnknown),
    ROW(IObjPropItem, IUnknown),
    ROW(IObjPropValue, IUnknown),
    ROW(IfxFaceShape, IfxEntityObject),
    ROW(IfxFaceGroup, IfxEntityObject),
    ROW(IfxFaceGroupAttachItem, IfxEntityObject),
    ROW(IfxFaceBankAccountLink, IfxEntityObject),
    ROW(IfxFaceBankAccounts, IfxEntityItems),
    ROW(IfxFaceLink, IfxEntityObject),
    ROW(IfxFaceLinks, IfxEntityItems),
    ROW(IfxFacePersonLink, IfxEntityObject),
    ROW(IfxFacePersonLinks, IfxEntityItems),
    ROW(IfxDocAgentRuleItemType, IfxEntityObject),
    ROW(IfxDocAgentRuleItem, IfxEntityObject),
    ROW(IfxDocAgentRuleItems, IfxEntityItems),
    ROW(IfxDocAgentRule, IfxEntityObject),
    ROW(IfxDocAgentsRules, IfxEntityItems),
    ROW(IfxFaceTaxSystemLink, IfxEntityObject),
    ROW(IfxFace, IfxEntityObject),
    ROW(IfxFaceList, IfxEntityList),
    ROW(IfxBusinessDirection, IfxEntityObject),
    ROW(IfxDeliveryType, IfxEntityObject),
    ROW(IfxERPDocPayRule, IfxEntityObject),
    ROW(IfxERPDocSuppRule, IfxEntityObject),
    ROW(IfxAfNdsOper, IfxEntityObject),
    ROW(IOverheadType, IUnknown),
    ROW(IOverheadTypes, IUnknown),
    ROW(IOverhead, IUnknown),
    ROW(IDocOverhead, IOverhead),
    ROW(IDocOverheadList, IUnknown),
    ROW(IfxStock, IfxEntityObject),
    ROW(IfxUnitCaps, IfxEntityObject),
    ROW(IfxUnit, IfxEntityObject),
    ROW(IfxPack, IfxEntityObject),
    ROW(IfxPackItem, IfxEntityObject),
    ROW(IfxTare, IfxEntityObject),
    ROW(IfxCode, IfxEntityObject),
    ROW(IfxCodeItems, IfxEntityItems),
    ROW(IDSAdapter, IUnknown),
    ROW(IDomainPersistObj, IDSAdapter),
    ROW(IDomainPersistListItem, IDomainPersistObj),
    ROW(IDomainPersistTreeItem, IDomainPersistListItem),
    ROW(IItemsCursor, IUnknown),
    ROW(IDomainPersistItemsAbstract, IItemsCursor),
    ROW(IDomainPersistListItems, IDomainPersistItemsAbstract),
    ROW(IDomainPersistTreeItems, IDomainPersistItemsAbstract),
    ROW(IGOODKitItems, IUnknown),
    ROW(IGOOD, IUnknown),
    ROW(IGoodListItem, IUnknown),
    ROW(IGoodListItems, IItemsCursor),
    ROW(IGoodList, IUnknown),
    ROW(IGoodLists, IItemsCursor),
    ROW(IfxCustomGdGroup, IfxEntityObject),
    ROW(IfxGdGroup, IfxCustomGdGroup),
    ROW(IfxGdShortcutAttach, IfxEntityObject),
    ROW(IfxGdProp, IfxCustomGdGroup),
    ROW(IfxGdPropValue, IfxCustomGdGroup),
    ROW(IfxGdPropAttach, IfxEntityObject),
    ROW(IfxGdFacesAttach, IfxEntityObject),
    ROW(IfxGOOD, IfxEntityObject),
    ROW(IfxGdSeries, IfxEntityObject),
    ROW(IfxGDList, IfxEntityObject),
    ROW(IfxGDListItem, IfxEntityObject),
    ROW(IfxGDPropFilter, IfxEntityObject),
    ROW(IfxGDPropFilterItem, IfxEntityObject),
    ROW(IfxGDKitKindType, IfxEntityObject),
    ROW(IfxGDKitKind, IfxEntityObject),
    ROW(IfxGDKitItem, IfxEntityObject),
    ROW(IfxGDAltName, IfxEntityObject),
    ROW(IfxGdAnalogue, IfxEntityObject),
    ROW(IfxGDCertificate, IfxEntityObject),
    ROW(IfxGdCertificateItem, IfxEntityObject),
    ROW(IGDSearch, IUnknown),
    ROW(IfxBuildingEquip, IfxEntity),
    ROW(IfxBuildingEquipList, IfxEntityList),
    ROW(IfxBuildingsGroup, IfxEntity),
    ROW(IfxBuilding, IfxEntity),
    ROW(IfxBuildingsList, IfxEntityList),
    ROW(IfxDepartment, IfxEntityObject),
    ROW(IfxDepartmentPerson, IfxEntityObject),
    ROW(IfxCurrency, IUnknown),
    ROW(IfxCrcFormula, IUnknown),
    ROW(IfxPriceFormula, IUnknown),
    ROW(IPriceList, IUnknown),
    ROW(IfxPriceList, IfxEntityObject),
    ROW(IfxPriceServer, IUnknown),
    ROW(IfxDocState, IUnknown),
    ROW(IfxDocClass_Rel, IUnknown),
    ROW(IfxDocPay_Rules, IUnknown),
    ROW(IfxDocClassAttr, IUnknown),
    ROW(IfxDocClassAttrList, IUnknown),
    ROW(IfxDocClass, IUnknown),
    ROW(IDocItemsOvers, IUnknown),
    ROW(IDocExLinks, IUnknown),
    ROW(IfxDocument, IUnknown),
    ROW(IEditDocument, IfxDocument),
    ROW(IEditDocSetup, IUnknown),
    ROW(IEditDocItems, IUnknown),
    ROW(IDocForm, IUnknown),
    ROW(IDocForm_Items, IDocForm),
    ROW(IDocItemsProps, IUnknown),
    ROW(IDocGdPick, IUnknown),
    ROW(IDocItemsAutoLoader, IUnknown),
    ROW(IWithParentedItems, IUnknown),
    ROW(IGoodsGTDsEdit, IUnknown),
    ROW(IfxDocInputActions, IUnknown),
    ROW(IDocInput, IfxDocument),
    ROW(IDocOverheads, IUnknown),
    ROW(IDocItem, IUnknown),
    ROW(IDocVItem, IUnknown),
    ROW(IDocItems, IDocItem),
    ROW(IDocExChanges, IUnknown),
    ROW(IDocExItems, IUnknown),
    ROW(IDocExUtils, IUnknown),
    ROW(IDocFaceBalance, IUnknown),
    ROW(IfxErpDoc, IfxEntityObject),
    ROW(IfxERPDocEx_PayData, IfxEntityObject),
    ROW(IfxERPDocEx_Waylist, IfxEntityObject),
    ROW(IfxERPDocEx_Building, IfxEntityObject),
    ROW(IfxERPDocState, IfxEntityObject),
    ROW(IfxERPDocState_Rel, IfxEntityObject),
    ROW(IfxERPDocStateLogItem, IfxEntityObject),
    ROW(IfxERPDocStateLogItems, IfxEntityItems),
    ROW(IfxERPDocItems, IfxEntityItems),
    ROW(IfxERPDocItem, IfxEntityObject),
    ROW(IfxERPDocInvItems, IfxEntityItems),
    ROW(IfxERPDocInvItem, IfxEntityObject),
    ROW(IfxERPDocRssItems, IfxEntityItems),
    ROW(IfxERPDocRssItem, IfxEntityObject),
    ROW(IfxERPDocItem_ECode, IfxEntityObject),
    ROW(IfxERPDocKitItem, IfxEntityObject),
    ROW(IfxERPDocPayReqItems_Rel, IfxEntityObject),
    ROW(IfxERPDocPayReqItems_Rels, IfxEntityItems),
    ROW(IfxERPDocPayReqItem, IfxEntityObject),
    ROW(IfxERPDocPayReqItems, IfxEntityItems),
    ROW(IfxERPDoc_Link, IfxEntityObject),
    ROW(IfxERPDoc_Link_Items, IfxEntityItems),
    ROW(IfxERPDoc_Rel, IfxEntityObject),
    ROW(IfxERPDoc_Rel_Items, IfxEntityItems),
    ROW(IfxERPDocItem_Rel, IfxEntityObject),
    ROW(IfxERPDocItem_Rel_Items, IfxEntityItems),
    ROW(IfxERPDoc_ResItem, IfxEntityObject),
    ROW(IfxERPDoc_ResItems, IfxEntityItems),
    ROW(IWMSDocItem, IUnknown),
    ROW(IWMSDocument, IUnknown),
    ROW(IfxDataUpdates, IUnknown),
    ROW(IfxProdTOper, IUnknown),
    ROW(IfxProdTOperItems, IUnknown),
    ROW(IfxProdTOperGoodsItems, IfxProdTOperItems),
    ROW(IfxProdTOperResrcsItems, IfxProdTOperItems),
    ROW(IfxProdTOperItem, IUnknown),
    ROW(IfxProdTOperGoodsItem, IfxProdTOperItem),
    ROW(IfxProdTOperResrcsItem, IfxProdTOperItem),
    ROW(IfxProdRoute, IUnknown),
    ROW(IfxProdTOperLinks, IUnknown),
    ROW(IfxProdTOperLinksEdit, IfxProdTOperLinks),
    ROW(IfxProdOperProgress, IUnknown),
    ROW(IfxProdOperProgressList, IUnknown),
    ROW(IfxProdPlanMove, IUnknown),
    ROW(IfxProdOperUpdateItem, IUnknown),
    ROW(IfxProdOperUpdateItemAccess, IUnknown),
    ROW(IfxProdOpersUpdateLog, IUnknown),
    ROW(IfxProdResourcePlanOper, IUnknown),
    ROW(IfxProdResourcePlanOperAccess, IUnknown),
    ROW(IfxProdResourcePlanOpers, IUnknown),
    ROW(IfxProdResourcePlanItem, IUnknown),
    ROW(IfxProdResourcePlanAxis, IUnknown),
    ROW(IfxProdResourcePlan, IUnknown),
    ROW(IfxProd_Route, IfxEntityObject),
    ROW(IfxProd_TOper, IfxEntityObject),
    ROW(IfxProd_TOperGoodItem, IfxEntityObject),
    ROW(IfxProd_Oper, IfxEntityObject),
    ROW(IfxProd_Oper_Doc_Rel, IfxEntityObject),
    ROW(IfxProd_Oper_DocItem_Rel, IfxEntityObject),
    ROW(IExpDataModule, IUnknown),
    ROW(IExpDataSource, IUnknown),
    ROW(IfxWare, IfxEntityObject),
    ROW(IfxWareItem, IfxEntityObject),
    ROW(IfxWOper, IfxEntityObject),
    ROW(IfxWOperItem, IfxEntityObject),
    ROW(IfxDocWOperRel, IfxEntityObject),
    ROW(IBankInfo, IUnknown),
    ROW(IBankInfoList, IUnknown),
    ROW(IBank, IUnknown),
    ROW(IBankAccount, IUnknown),
    ROW(IBankAccounts, IUnknown),
    ROW(IAccountUnit, IUnknown),
    ROW(IBaseAccountUnitList, IUnknown),
    ROW(IAccountUnitList, IBaseAccountUnitList),
    ROW(IAccount, IUnknown),
    ROW(IAccountRegistry, IUnknown),
    ROW(IAcntRegistrySF, IUnknown),
    ROW(ICard, IfxEntityObject),
    ROW(IfxCardOpers, IfxEntityItems),
    ROW(IfxCardOper, IfxEntityObject),
    ROW(IfxCardOperType, IfxEntityObject),
    ROW(IChequeItem, IUnknown),
    ROW(IdbChequePays, IUnknown),
    ROW(IdbCheque, IUnknown),
    ROW(IboCheque, IdbCheque),
    ROW(IGoods, IUnknown),
    ROW(IDiscountObject, IUnknown),
    ROW(IDiscountObjectItem, IUnknown),
    ROW(IDiscountResultList, IUnknown),
    ROW(IDiscountResult, IUnknown),
    ROW(IDiscountResultItem, IUnknown),
    ROW(IDiscountCalc, IUnknown),
    ROW(IDiscountCustomRule, IUnknown),
    ROW(IDiscountRulesGroup, IDiscountCustomRule),
    ROW(IDiscountRule, IDiscountCustomRule),
    ROW(IDiscountConditions, IUnknown),
    ROW(IDiscountCondition, IUnknown),
    ROW(ICashLaysCache, IUnknown),
    ROW(IECRSection, IUnknown),
    ROW(IECRSections, IUnknown),
    ROW(IECRSetup, IUnknown),
    ROW(IdbECR, IUnknown),
    ROW(IboECR, IdbECR),
    ROW(IPayLink, IUnknown),
    ROW(IPayLinks, IUnknown),
    ROW(IPayDoc, IPayLinks),
    ROW(IPayItem, IPayLinks),
    ROW(IPay, IUnknown),
    ROW(IPaidLink, IUnknown),
    ROW(IPaidLinks, IUnknown),
    ROW(IPaidDoc, IPaidLinks),
    ROW(IPaidItem, IPaidLinks),
    ROW(IAcntValues, IUnknown),
    ROW(IBaseAcnt, IUnknown),
    ROW(IAcnt, IBaseAcnt),
    ROW(IPlan, IBaseAcnt),
    ROW(IBaseAcntList, IUnknown),
    ROW(IAcntList, IBaseAcntList),
    ROW(IPlanList, IBaseAcntList),
    ROW(IBxUnit, IUnknown),
    ROW(IBxUnitList, IUnknown),
    ROW(IBxEditUnitList, IBxUnitList),
    ROW(IBxEditFaceList, IUnknown),
    ROW(IBxTransactions, IUnknown),
    ROW(ITransactionsForm, IUnknown),
    ROW(IBxTItems, IBxTransactions),
    ROW(ITOperParamsDlg, IUnknown),
    ROW(IBxTHead, IUnknown),
    ROW(IBxTTransaction, IBxTHead),
    ROW(IBxEditObjList, IUnknown),
    ROW(IBxTOperRegs, IUnknown),
    ROW(IBxRegModel, IUnknown),
    ROW(ITOper, IBxTHead),
    ROW(IBxTParams, IUnknown),
    ROW(IBxTProcTOpers, IUnknown),
    ROW(IBxTProc, IUnknown),
    ROW(IfxBkTOper, IUnknown),
    ROW(IBpLimit, IUnknown),
    ROW(IBpPeriodConst, IUnknown),
    ROW(IBpWeekPlans, IUnknown),
    ROW(IBpYearPlan, IUnknown),
    ROW(IBpAnalisisTypeItems, IUnknown),
    ROW(IBpAnalisisType, IUnknown),
    ROW(IObj_ID, IUnknown),
    ROW(IDocObj, IObj_ID),
    ROW(IDocObjList, IUnknown),
    ROW(IBxObj, IUnknown),
    ROW(IBxRecItems, IBxTransactions),
    ROW(IBxRec, IUnknown),
    ROW(IBxRep, IfxEntityObject),
    ROW(ISysTaskParams, IUnknown),
    ROW(ISysTasks, IUnknown),
    ROW(ISysJobSchedules, IUnknown),
    ROW(ISysJob, IUnknown),
    ROW(IfxDocRLogicItem, IUnknown),
    ROW(IfxDocRLogic, IUnknown),
    ROW(IfxDocRel_Type, IUnknown),
    ROW(IfxDocRel_Types, IUnknown),
    ROW(IDBObjItems, IUnknown),
    ROW(IDBObjItem, IUnknown),
    ROW(IBudgetItem, IDBObjItem),
    ROW(IBudget, IUnknown),
    ROW(IBudgetClause, IDBObjItem),
    ROW(IBudgetClauses, IUnknown),
    ROW(BudgetIntf::IfxCFR, IfxEntity),
    ROW(BudgetsIntf::IfxCFR, IfxEntityObject),
    ROW(IfxBudgetClause, IfxEntityObject),
    ROW(IfxPayClause, IfxEntityObject),
    ROW(IfxProjectMessageSetting, IfxEntityObject),
    ROW(IfxProjectMessageSettingCondition, IfxEntityObject),
    ROW(IfxProjectMessageSettingRecipient, IfxEntityObject),
    ROW(IfxMessageTemplate, IfxEntityObject),
    ROW(IfxMessage, IfxEntityObject),
    ROW(IfxMessageRecipient, IfxEntityObject),
    ROW(IfxDocMessageSetup, IfxEntityObject),
    ROW(IfxDocMessageSetupRecipient, IfxEntityObject),
    ROW(IfxDocsShed, IfxEntityObject),
    ROW(IfxDocsShedRule, IfxEntityObject),
    ROW(IfxDocsShedRuleDocClassItems, IfxEntityItems),
    ROW(IfxDocsShedRuleDocClass, IfxEntityObject),
    ROW(IfxDocsShedDocTemplate, IfxEntityObject),
    ROW(IfxDocsShedFaceItems, IfxEntityItems),
    ROW(IfxDocsShedFace, IfxEntityObject),
    ROW(IfxDocsShedItems, IfxEntityItems),
    ROW(IfxDocsShedItem, IfxEntityObject),
    ROW(IfxDocsShedDocTemplateItems, IfxEntityItems),
    ROW(IfxDocsShedDocTemplateItem, IfxEntityObject),
    ROW(IfxDocsShedDocumentItems, IfxEntityItems),
    ROW(IfxDocsShedDocument, IfxEntityObject),
    ROW(IfxBuildingContrType, IfxEntityObject),
    ROW(IfxDocContrSegment, IfxEntityObject),
    ROW(IfxERPDocEx_Contr, IfxEntityObject),
    ROW(IfxDocStateChainItemCondition, IfxEntity),
    ROW(IfxDocStateChainItemConditionList, IfxEntityList),
    ROW(IfxDocStateChainItems, IfxEntityList),
    ROW(IfxDocStateChain, IfxEntity),
    ROW(IfxDocStateChainList, IfxEntityList),
    ROW(IfxIShopRootGroups, IfxEntityList),
    ROW(IfxIShopStocks, IfxEntityList),
    ROW(IfxIShopDeliveryTypes, IfxEntityList),
    ROW(IfxIShopPriceLists, IfxEntityList),
    ROW(IfxIShopsGoodsPropsValues, IfxEntityList),
    ROW(IfxIShopGoodsProps, IfxEntityList),
    ROW(IfxIShopProductAttrsSetList, IfxEntityList),
    ROW(IfxIShopProductAttrsSetGoodsPropsFilter, IfxEntityList),
    ROW(IfxIShopFaceList, IfxEntityList),
    ROW(IfxIShopPropDataList, IfxEntityList),
    ROW(IfxIShopDocStateList, IfxEntityList),
    ROW(IfxIShopPaysDocidens, IfxEntityList),
    ROW(IfxIshopAcntSumsRulesLinks, IfxEntityList),
    ROW(IfxIShopSyncTask, IfxEntity),
    ROW(IfxIShopSyncTaskGroups, IfxEntityList),
    ROW(IfxIShopSyncParams, IfxEntity),
    ROW(IfxIShop, IfxEntity),
    ROW(IfxIShopObj, IfxEntity),
    ROW(IfxContact, IfxEntityObject),
    ROW(IfxProjectLevel, IfxEntityObject),
    ROW(IfxProjectState, IfxEntityObject),
    ROW(IfxProject, IfxEntityObject),
    ROW(IfxProjectPersons, IfxEntityItems),
    ROW(IfxProjectPerson, IfxEntityObject),
    ROW(IfxProjectDoc, IfxEntityObject),
    ROW(IfxProjectDocs, IfxEntityItems),
    ROW(IfxProjectContact, IfxEntityObject),
    ROW(IfxProjectContacts, IfxEntityItems),
    ROW(IfxProjectNote, IfxEntityObject),
    ROW(IfxProjectStateLog, IfxEntityObject),
    ROW(IfxCBRRatios, IUnknown),
    ROW(IfxCBR, IUnknown),
    ROW(IfxMagentoCategory, IUnknown),
    ROW(IfxMagentoCategoryTree, IUnknown),
    ROW(IfxMagentoProduct, IUnknown),
    ROW(IfxMagentoProductList, IUnknown),
    ROW(IfxMagentoCustomer, IUnknown),
    ROW(IfxMagentoCustomerList, IUnknown),
    ROW(IfxMagentoCustomerAddress, IUnknown),
    ROW(IfxMagentoCustomerAddressList, IUnknown),
    ROW(IfxMagentoOrderItem, IUnknown),
    ROW(IfxMagentoOrder, IUnknown),
    ROW(IfxMagentoOrderList, IUnknown),
    ROW(IfxMagento, IUnknown),
    ROW(IfxCellType, IfxEntityObject),
    ROW(IfxCell, IfxEntityObject),
};

#undef ROW

const GUID NullGUID = GUID::fromLiteral("{00000000-0000-0000-0000-000000000000}");

}  // namespace

TEST(BizIntfDecl, EveryInterfaceHasItsListedParent)
{
    for (const TIntfRow& row : Declared)
        EXPECT_EQ(row.DeclaredParent, row.ListedParent) << row.Name;
}

// No two interfaces share a GUID, nor does one take the GUID of an interface of the entity model or the data layer.
TEST(BizIntfDecl, NoTwoInterfacesShareAGUID)
{
    std::map<QString, QString> owners;
    for (const auto& [iid, name] : std::initializer_list<std::pair<GUID, QString>>{
        {IUnknown::IID, u"IUnknown"_qs},          {IfxEntityObject::IID, u"IfxEntityObject"_qs},
        {IfxEntityItems::IID, u"IfxEntityItems"_qs}, {IfxEntity::IID, u"IfxEntity"_qs},
        {IfxEntityList::IID, u"IfxEntityList"_qs},  {IfxEntityBase::IID, u"IfxEntityBase"_qs},
        {IfxEntityCursor::IID, u"IfxEntityCursor"_qs}, {IfxEntityWorkSet::IID, u"IfxEntityWorkSet"_qs},
        {IfxEntityInfo::IID, u"IfxEntityInfo"_qs},  {IfxEntityLib::IID, u"IfxEntityLib"_qs},
        {IDataBase::IID, u"IDataBase"_qs}})
        owners.emplace(iid.toString(), name);
    int withoutGUID = 0;
    for (const TIntfRow& row : Declared) {
        if (row.IID == NullGUID) {
            ++withoutGUID;
            continue;
        }
        const auto [at, added] = owners.emplace(row.IID.toString(), QString::fromUtf8(row.Name));
        EXPECT_TRUE(added) << row.Name << " shares its GUID with " << at->second.toStdString();
    }
    EXPECT_EQ(withoutGUID, 1);  // IBankInfoList is declared without one
    EXPECT_EQ(IBankInfoList::IID, NullGUID);
}

// Of each pair that was given one GUID the first keeps it; the second has its own.
TEST(BizIntfDecl, FirstOfASharedPairKeepsTheGUID)
{
    EXPECT_EQ(IfxMagentoCustomerList::IID, GUID::fromLiteral("{2B2C64ED-B85E-4BC5-A6CD-8C939C0F2808}"));
    EXPECT_EQ(IBudgetClause::IID, GUID::fromLiteral("{A0C9A981-3060-4E69-A6FD-835FA97EC060}"));
    EXPECT_EQ(BudgetIntf::IfxCFR::IID, GUID::fromLiteral("{5B4388D5-5180-4BF4-ADE5-D0C4E02B2100}"));
    static_assert(std::is_base_of_v<IfxEntity, BudgetIntf::IfxCFR>);
    static_assert(std::is_base_of_v<IfxEntityObject, BudgetsIntf::IfxCFR>);
}

namespace {

template <class I>
class TStandIn : public Implements<TInterfacedObject, I> {};

template <class I>
IPtr<IUnknown> MakeStandIn()
{
    return IPtr<IUnknown>(make_intf<TStandIn<I>, I>());
}

struct TAnswerCase {
    const char* Name;
    IPtr<IUnknown> (*Make)();
    std::vector<GUID> Answers;
    std::vector<GUID> Refuses;
};

}  // namespace

TEST(BizIntfDecl, StandInAnswersItsParentsOnly)
{
    const TAnswerCase cases[] = {
        {"IDomainPersistTreeItem", &MakeStandIn<IDomainPersistTreeItem>,
         {IDomainPersistTreeItem::IID, IDomainPersistListItem::IID, IDomainPersistObj::IID, IDSAdapter::IID},
         {IDomainPersistTreeItems::IID, IItemsCursor::IID}},
        {"IGoodListItems", &MakeStandIn<IGoodListItems>, {IGoodListItems::IID, IItemsCursor::IID},
         {IDomainPersistItemsAbstract::IID, IGoodLists::IID}},
        {"IPayDoc", &MakeStandIn<IPayDoc>, {IPayDoc::IID, IPayLinks::IID}, {IPaidLinks::IID, IPayItem::IID}},
        {"IDocItems", &MakeStandIn<IDocItems>, {IDocItems::IID, IDocItem::IID}, {IDocVItem::IID, IDocForm_Items::IID}},
        {"IboCheque", &MakeStandIn<IboCheque>, {IboCheque::IID, IdbCheque::IID}, {IChequeItem::IID}},
        {"IfxProdTOperGoodsItems", &MakeStandIn<IfxProdTOperGoodsItems>,
         {IfxProdTOperGoodsItems::IID, IfxProdTOperItems::IID},
         {IfxProdTOperResrcsItems::IID, IfxProdTOperItem::IID}},
        {"IfxMagentoOrderList", &MakeStandIn<IfxMagentoOrderList>, {IfxMagentoOrderList::IID},
         {IfxMagentoCustomerList::IID}},
        {"IBudgetClause", &MakeStandIn<IBudgetClause>, {IBudgetClause::IID, IDBObjItem::IID},
         {IfxBudgetClause::IID}},
    };
    for (const TAnswerCase& c : cases) {
        IPtr<IUnknown> obj = c.Make();
        for (const GUID& iid : c.Answers)
            EXPECT_TRUE(Supports(obj, iid)) << c.Name << " " << iid.toString().toStdString();
        for (const GUID& iid : c.Refuses)
            EXPECT_FALSE(Supports(obj, iid)) << c.Name << " " << iid.toString().toStdString();
    }
}

// An entity class of one IfxCFR is no object of the other.
TEST(BizIntfDecl, EntityClassAnswersItsOwnInterfaceOfASharedName)
{
    IPtr<IUnknown> cfr(make_intf<TfxEntityObjectOf<BudgetsIntf::IfxCFR>, BudgetsIntf::IfxCFR>(nullptr));
    EXPECT_TRUE(Supports(cfr, BudgetsIntf::IfxCFR::IID));
    EXPECT_TRUE(Supports(cfr, IfxEntityObject::IID));
    EXPECT_TRUE(Supports(cfr, IfxEntityBase::IID));
    EXPECT_FALSE(Supports(cfr, BudgetIntf::IfxCFR::IID));
    EXPECT_FALSE(Supports(cfr, IfxEntity::IID));
    // Reached through its parent, the object is still the same entity object.
    IPtr<IfxEntityObject> asEntity = cfr.query<IfxEntityObject>();
    ASSERT_TRUE(asEntity);
    EXPECT_EQ(asEntity.query<BudgetsIntf::IfxCFR>().get(), cfr.query<BudgetsIntf::IfxCFR>().get());
}
