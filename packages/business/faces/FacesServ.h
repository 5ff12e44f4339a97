#pragma once
// Counterparty services: finding a counterparty by name and its name by ID, group membership, the balance and sales
// volume of the counterparty card, table discounts, goods on a counterparty's (external) warehouse, opening the
// counterparty view and its contact history. Errors of the database pass to the caller; nothing here starts a
// transaction.
#include "DBIntf.h"
#include "SysIntf.h"
#include "pkg_business_global.h"

struct IfxViewHost;

// The window message a contact-history form gets with the counterparty ID as its second parameter.
constexpr int WM_FACE_CONTACTHIST = 3129;

// The counterparty of the name (ignoring case; a row with exactly that name wins, else the last one read); 0: none.
PKG_BUSINESS_EXPORT int FaceIden(IDataBase* db, const QString& name);
PKG_BUSINESS_EXPORT int FaceIden(const QString& dbName, const QString& name);
// NAME of FACES; empty for an ID of 0 or less.
PKG_BUSINESS_EXPORT QString FaceName(IDataBase* db, int faceID);
PKG_BUSINESS_EXPORT QString FaceName(const QString& dbName, int faceID);
// True for a group below 0, else when the counterparty is in the group.
PKG_BUSINESS_EXPORT bool FaceIsGroupAttach(IDataBase* db, int faceID, int groupID);
// Opens the view "faceview" with a bag of "verb" = "faceview" and "params" = a bag holding "ID".
PKG_BUSINESS_EXPORT void Faces_Navigate(IfxViewHost* host, IDataBase* db, int faceID);
// SUM_PLUS - SUM_MINUS of the counterparty's documents; debt gets SUM_PAY_DEBT. 0 (debt untouched) for an ID <= 0.
// A rounding currency of 15 means none.
PKG_BUSINESS_EXPORT double Face_DocBalance(IDataBase* db, int faceID, int currencyID, int roundCurrency, double& debt,
                                           int balFlags, const Variant& contractID);
// The value of a warehouse's stock (SUMM of SRV_STOCK_RMN_SUMS); 0 for an ID <= 0.
PKG_BUSINESS_EXPORT double Face_StockStore(IDataBase* db, int stockID, int currencyID);
// The counterparty's volume of the kind over the last months (months <= 0: all time).
PKG_BUSINESS_EXPORT double Face_PeriodVolume(IDataBase* db, int faceID, int currencyID, int kind, int months);
// The discount or price list that a sum reaches in a discount table; false when neither was found.
PKG_BUSINESS_EXPORT bool Find_TableDiscount(IDataBase* db, int typeID, int currencyID, double sum, Variant& discount,
                                            Variant& priceListID);
// Shows the open contact-history form of the counterparty, else runs "FACE"'s action "CONTACTHIST".
PKG_BUSINESS_EXPORT void Face_ShowContactHistory(IDataBase* db, int faceID);
// The balance flag mask of the five options.
PKG_BUSINESS_EXPORT int Face_GetBalFlagsByCheck(bool byDocs, bool second, bool third, bool fourth, bool fifth);

PKG_BUSINESS_EXPORT void Face_DeleteExtStockQnt(IDataBase* db, int stockID);
PKG_BUSINESS_EXPORT void Face_UpdateExtStockQnt(IDataBase* db, int stockID, int goodID, int seriesID, double quantity,
                                                const Variant& currencyID, const Variant& price, bool withPrice);
// QNT, CURRENCY_ID, PRICE_I of the row as a bag; false when there is none.
PKG_BUSINESS_EXPORT bool Face_SelectExtStockQnt(IDataBase* db, int stockID, int goodID, int seriesID,
                                                IPtr<IDump>& values);
