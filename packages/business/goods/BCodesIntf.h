#pragma once
// Barcode types and the barcode service of a database. The client programs implement both (the goods object layer)
// and register them with the database session by GUID; this package only declares them and asks the database.
#include "DBIntf.h"
#include "pkg_business_global.h"

// The barcode types of the catalogue "bcodes.dm.xml" (data "bc_types", one "tr" row per type, key "id"); a type's
// record carries at least its "LENGTH".
struct PKG_BUSINESS_EXPORT IfxBCTypes : IUnknown {
    FX_INTERFACE(IUnknown, "{9BBC2679-27C5-4FE0-BA60-AAFBBE4DBF27}")
    // The record of the type with that ID; false when there is none.
    virtual bool GetRec(int id, IPtr<IDump>& rec) = 0;
    // The record of the type at the index (0-based).
    virtual void GetRecByIndex(int index, IPtr<IDump>& rec) = 0;
    virtual int get_Count() = 0;
};

// Codes of objects (table CODES) and the barcode prefixes (client reference "barcodeprefixs", counters in CODE_PREFS).
struct PKG_BUSINESS_EXPORT IfxBCServ : IUnknown {
    FX_INTERFACE(IUnknown, "{81FCB9D3-3AEE-440A-B926-E2E2F29A0574}")
    // Finds the prefix whose digits begin the code, collects the code's digits at the mask's "X" positions into digits
    // and marks those positions in the code; true when digits were found.
    virtual bool ExtractQuantityDigits(QString& code, QString& digits) = 0;
    // The digits as a number times the prefix's "qntmult" (unreadable digits give 1); with useMulKf also times the
    // MUL_KF of the matching code.
    virtual bool GetQuantity(QString& code, double& quantity, bool useMulKf) = 0;
    // MUL_KF of the first code like the pattern, rounded to 8 decimals, 0 taken as 1.
    virtual bool GetMulKf(const QString& codePattern, double& mulKf) = 0;
    // The next code of the prefix from its counter, with its check digit; an unknown prefix is an internal error.
    virtual void IssueCode(int prefixID, QString& code) = 0;
    // The prefix record whose "autogen_obj_type_id" is the object type.
    virtual bool GetAutoGenPrefix(int objTypeID, IPtr<IDump>& rec) = 0;
    // Registers a code through CODES$ADDEX and returns its ID; listID Null: no goods list.
    virtual int AddCode(int typeID, int objID, const QString& code, const QString& name, int tag, bool isMain,
                        double mulKf, const Variant& listID) = 0;
    // Deletes a code through CODES$DEL_EX: newMain is the object's main code afterwards (Null when none), wasMain
    // whether the deleted code was the main one.
    virtual void DeleteCode(int typeID, int objID, const QString& code, bool verifyMain, Variant& newMain,
                            bool& wasMain) = 0;
    virtual void DeleteCodeQuiet(int typeID, int objID, const QString& code, bool verifyMain) = 0;
    // Reloads the client reference "barcodeprefixs".
    virtual void RefreshPrefixes() = 0;
};

// The registered objects of the database; nil when none is registered.
PKG_BUSINESS_EXPORT IPtr<IfxBCTypes> fxBCTypes(IDataBase* db);
PKG_BUSINESS_EXPORT IPtr<IfxBCServ> fxBCServ(IDataBase* db);
