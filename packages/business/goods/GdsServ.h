#pragma once
// Goods services: texts of series and packings, finding or making a goods item's series, packings, units and
// alternative names, the reserved unknown goods item, and the codes (barcodes) of goods items and goods lists.
// TfxGoodPr's routines work on an entity work set, the others on the database or on a data set.
#include "EntIntf.h"

struct IfxUnit;
struct IfxPack;
struct IfxGOOD;

// ---- texts

// "PACKNAME, PACKQUANT unit" of the current record, then the same of the "Sub" columns, joined with "; ".
PKG_BUSINESS_EXPORT QString GdPack_InfoStr(TDataSet* dataSet, const QString& unitName);
// "name [DT] PRODUCER" of the current record (name from the column nameColumn), then the packing description.
PKG_BUSINESS_EXPORT QString GoodSeriesUnpackDS(TDataSet* dataSet, const QString& unitName,
                                               const QString& nameColumn = QStringLiteral("NAME"));
// The same with the columns prefix + "NAME", prefix + "DT", prefix + "PRODUCER".
PKG_BUSINESS_EXPORT QString GoodSeriesUnpackDS_Pfx(TDataSet* dataSet, const QString& unitName, const QString& prefix);
// The description of a series row of GOODSSERIES; empty when there is no such series.
PKG_BUSINESS_EXPORT QString GoodSeriesUnpack(IDataBase* db, int seriesID, const QString& unitName,
                                             const QString& nameColumn = QStringLiteral("NAME"));
// PACKQUANT of a series; 1 when the series or its quantity is missing.
PKG_BUSINESS_EXPORT double GetPackQuant(IDataBase* db, int seriesID);
// "Артикул: code\rТовар: name\rСерия: series text" of a goods item.
PKG_BUSINESS_EXPORT QString GoodInfo(IDataBase* db, int goodID, int seriesID);
// The unit whose name equals the given one, ignoring case; unitID is -1 when there is none.
PKG_BUSINESS_EXPORT bool GetUnit_IDByName(IDataBase* db, const QString& name, int& unitID);

// ---- codes of goods items (kind 1 in CODES) through the database's barcode service

// Registers a barcode of a goods item (tag: the series); with makeMain it becomes GOODS.BARCODE. An empty name of a
// series' code takes the series description. Returns the code's ID.
PKG_BUSINESS_EXPORT int Good_NewBarCode(IDataBase* db, int goodID, int seriesID, const QString& barcode,
                                        const QString& name, bool makeMain, const Variant& listID = Variant());
// Deletes a barcode of a goods item; with updateMain GOODS.BARCODE becomes the main code that remains. Runs in a
// transaction of its own when none is active, rolled back on an error.
PKG_BUSINESS_EXPORT void Good_DelBarCode(IDataBase* db, int goodID, const QString& barcode, bool updateMain);
// The main barcode of a goods item or of its series (GOOD$BARCODE).
PKG_BUSINESS_EXPORT QString Good_BarCode(IDataBase* db, int goodID, int seriesID);
// Inserts, changes or deletes the code of a goods item in a goods list; an empty barcode deletes it.
PKG_BUSINESS_EXPORT void Good_ListUpdateBarcode(IDataBase* db, TUpdateKind kind, int goodID, int listID,
                                                const QString& barcode);

// ---- class-method services

class PKG_BUSINESS_EXPORT TfxGoodPr {
public:
    TfxGoodPr() = delete;
    // Finds the series of a goods item by its packing (name, and with quantity > 0 the unit part before the first
    // comma and the quantity) and its name; with create makes the missing packing and series. True when a series
    // was found or made.
    static bool ScanSeries_ID(IfxEntityWorkSet* workSet, int goodID, const QString& packName,
                              const QString& seriesName, double packQuant, bool create, int& seriesID);
    // Finds an alternative name of a goods item (name and, when given, code, both ignoring case); with create makes
    // it. False for an empty name.
    static bool ScanAltName(IfxEntityWorkSet* workSet, int goodID, const QString& name, const QString& code,
                            bool create, int& altNameID);
    // The unit of GOODS.UNIT_ID, opened in a new work set.
    static bool GetGdUnit(IDataBase* db, int goodID, IPtr<IfxUnit>& unit);
    // The goods unit's own packing (TYPE_ID = 1), opened in the work set.
    static bool GetGdUnitPack(IfxEntityWorkSet* workSet, int goodID, IPtr<IfxPack>& pack);
    // "GOOD.UNK_ID": the goods item unrecognised goods are booked to (0: none).
    static int GdUnk_ID(IDataBase* db);
    // Deletes a packing and an alternative name of the unknown goods item that no document line uses (a packing
    // with FLAGS bit 1 is kept).
    static void GdUnk_Defrag(IDataBase* db, int packID, int altNameID);
    // Registers the codes of a goods item from a ";"-separated list: barcodes, or with "def$use_barcode_name" names
    // of generated barcodes. The first becomes the main code when firstIsMain is set.
    static void RegBarCodes(IfxEntityWorkSet* workSet, int goodID, int seriesID, const Variant& listID,
                            const QString& barcodes, const QString& name, bool firstIsMain, IDump* params);

    // ---- property values (GdsProps.cpp)

    // The value of a property by name (ignoring case), made when missing; Null for an empty name. The second form's
    // tag is left unassigned.
    static void DefineGdPropValue(IfxEntityWorkSet* workSet, int propID, const QString& valueName, Variant& valueID);
    static void DefineGdPropValue(IfxEntityWorkSet* workSet, int propID, const QString& valueName, Variant& valueID,
                                  Variant& valueTag);
    // Sets a goods item's value of a property by name. Mode 0: adds a missing attachment, sets the value when forced or
    // when none is set; 1: changes only an existing attachment; 2: as 0, an empty name clearing the value.
    static void UpdateGdProp(IfxEntityWorkSet* workSet, int goodID, int propID, const QString& valueName, int mode,
                             bool force);
    static void UpdateGdProp(IfxEntityWorkSet* workSet, int goodID, int propID, const QString& valueName,
                             bool onlyExisting, bool force);
    // Sets an analytics property of the files kind ("P") of a goods item: a new list value holding the file names of
    // the text (its INFO the text itself) becomes the item's value of the property. Other kinds are an internal error.
    static void UpdateObjProp(IfxEntityWorkSet* workSet, int goodID, const QString& text, int propID);
    // ---- a new goods item from a bag (GdsAppend.cpp)

    // Creates the goods item described by the bag with its barcodes, alternative name, supplier and price, country
    // and property values in one transaction (rolled back on an error when it started it); writes "ID" and "AN_ID".
    static void AppendGood(IfxEntityWorkSet* workSet, IDump* params, IPtr<IfxGOOD>& good);

    // A column of GOOD_PROPVALUE(goods, property, 1); Null when there is no row.
    static Variant GetPropVal(IDataBase* db, int goodID, int propID, const QString& column);
};

class PKG_BUSINESS_EXPORT TfxGoodSerPr {
public:
    TfxGoodSerPr() = delete;
    // The first of the series modes 64, 4, 1 set in the flags; 0 when none.
    static int GetMode(int serFlags);
};
