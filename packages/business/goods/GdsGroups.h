#pragma once
// Goods groups, lists and suppliers: the goods catalogue tree (GOODSGROUPS, root 1), the goods of a group, group names
// and paths, counts and stock totals, tree checks, moving goods between groups, countries of origin (values of
// property 71), goods lists (GOOD$LISTS) and suppliers (GOODSFACESATTACH). None of these starts a transaction; errors
// of the database pass to the caller.
#include "DBIntf.h"
#include "GdsIntf.h"
#include "pkg_business_global.h"

class TDBListCombo;

// The group property whose values are the countries of origin.
constexpr int GdCountriesPropID = 71;
// The counterparty group of producers.
constexpr int FaceProducersGroupID = 1;

// Entity "GDGROUP" / "GOOD" opened in a new work set.
PKG_BUSINESS_EXPORT void GetGdGroupIntf(IDataBase* db, int groupID, IPtr<IfxGdGroup>& group);
PKG_BUSINESS_EXPORT IPtr<IfxGdGroup> GdGroupIntf(IDataBase* db, int groupID);
PKG_BUSINESS_EXPORT void GetGoodIntf(IDataBase* db, int goodID, IPtr<IfxGOOD>& good);
// The goods object the database makes for IGOOD, bound to the goods item; an error when none is registered.
PKG_BUSINESS_EXPORT void GetGoodIntf(IDataBase* db, int goodID, IPtr<IGOOD>& good);
PKG_BUSINESS_EXPORT IPtr<IGOOD> GoodIntf(IDataBase* db, int goodID);

// "SELECT ID FROM GOOD_GroupsIDs(group, withSelf, subGroups, 0)".
PKG_BUSINESS_EXPORT IPtr<IQuery> CreateGroupsQuery(IDataBase* db, int groupID, bool subGroups, bool withSelf);
// The goods of a group (and with subGroups of its sub-groups); columns: names split at blanks and ";" ("ID" when none).
PKG_BUSINESS_EXPORT IPtr<IQuery> CreateGroupGoodsQuery(IDataBase* db, int groupID, bool subGroups,
                                                      const QString& columns);
// The path of a group (unpackLevel -1: the whole path). The database form answers "Все группы" for group 1 itself.
PKG_BUSINESS_EXPORT QString GoodsGroupName(const QString& dbName, int groupID, int unpackLevel,
                                           const QString& separator, bool captions);
PKG_BUSINESS_EXPORT QString GoodsGroupName(IDataBase* db, int groupID, int unpackLevel, const QString& separator,
                                           bool captions);
PKG_BUSINESS_EXPORT int GoodsGroupType(IDataBase* db, int groupID);
PKG_BUSINESS_EXPORT QString GoodName(IDataBase* db, int goodID);
PKG_BUSINESS_EXPORT QString CountryName(IDataBase* db, int countryID);
// NAME of the list; "<Весь ассортимент>" for 0, empty for a negative ID.
PKG_BUSINESS_EXPORT QString GoodsListName(IDataBase* db, int listID);

PKG_BUSINESS_EXPORT int GroupGoodsCount(IDataBase* db, int groupID, bool subGroups);
PKG_BUSINESS_EXPORT double GroupGoodsRmns(IDataBase* db, int groupID, bool subGroups);
// True when the kit holds no cycle; otherwise the kind and kit that close it.
PKG_BUSINESS_EXPORT bool Kit_CheckCycling(IDataBase* db, int goodID, int& errKindID, int& errGoodID);
// True when the group may be moved under the parent without a cycle.
PKG_BUSINESS_EXPORT bool CheckGroupsCirc(IDataBase* db, int groupID, int parentID);
PKG_BUSINESS_EXPORT void GroupDelete(IDataBase* db, int groupID);
PKG_BUSINESS_EXPORT void UpdateGoodsCap(IDataBase* db, int groupID, bool subGroups);
// Moves a goods item to another group; with setCaption CAPTION becomes the caption given, or, when it is empty, the
// group's whole path, cut to 50 characters.
PKG_BUSINESS_EXPORT void Good_ChangeGroup(IDataBase* db, int goodID, int groupID, bool setCaption,
                                          const QString& caption = QString());
// The country of the name (found ignoring case, else made); Null for a blank name.
PKG_BUSINESS_EXPORT void DefineCountry(IDataBase* db, const QString& name, Variant& countryID);

// Adds, edits or deletes a producer of the combo box through the data object "FACE" (producers' group forced), then
// refreshes the box: after an insert the new producer is selected, after a delete the first item. done: the data
// object's answer.
PKG_BUSINESS_EXPORT void cmbProducerUpdateRecord(IDataBase* db, TDBListCombo* combo, TUpdateKind kind, bool& done);

PKG_BUSINESS_EXPORT void Good_AddToList(IDataBase* db, int goodID, int listID);
PKG_BUSINESS_EXPORT void Good_DeleteFromList(IDataBase* db, int goodID, int listID);
// Links a supplier to a goods item (once); the first supplier, or any with makeMain, becomes GOODS.FACE_ID.
PKG_BUSINESS_EXPORT void Good_AddSupp(IDataBase* db, int goodID, int faceID, bool makeMain);
