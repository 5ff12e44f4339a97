#pragma once
// Business operations and the documents they stand for.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "TransIntf.h"
#include "pkg_business_global.h"
#include "DateTime.h"

struct IDataBase;
struct IDocObj;
struct IDocObjList;
struct IBpYearPlan;

struct PKG_BUSINESS_EXPORT IBxObj : IUnknown {
    FX_INTERFACE(IUnknown, "{3EE12728-3330-4727-98B9-767C119BFC9D}")
    virtual void SetDocObjList(IDocObjList* docs) = 0;
};

struct PKG_BUSINESS_EXPORT IBxRecItems : IBxTransactions {
    FX_INTERFACE(IBxTransactions, "{17DE49A0-8726-415F-8C35-40C85061EEB8}")
};

struct PKG_BUSINESS_EXPORT IBxRec : IUnknown {
    FX_INTERFACE(IUnknown, "{9523B9D1-643D-446F-AFB0-BC24AA31F4A6}")
    virtual void Open(int id, bool readOnly, bool copy) = 0;
    virtual bool OpenByDocObjList(IDocObjList* docs, bool readOnly, bool must) = 0;
    virtual bool OpenByDocObj(IDocObj* doc, bool readOnly, bool must) = 0;
    virtual void OpenByYearPlan(IBpYearPlan* plan, int model_ID) = 0;
};

// The default date of business operations: the current date when the package is loaded.
PKG_BUSINESS_EXPORT extern TDateTime BxRecDefaultDT;

// Business operations opened by ID, or for the documents they stand for, or for a yearly plan.
PKG_BUSINESS_EXPORT IPtr<IBxRec> GetBxRecIntf(IDataBase* db, int id, bool readOnly, bool copy);
PKG_BUSINESS_EXPORT bool GetBxRecIntfByDocObjList(IDataBase* db, IDocObjList* docs, bool readOnly, bool must,
                                                  IPtr<IBxRec>& rec);
// The document of the object code and ID (GetDocObj), then its operation.
PKG_BUSINESS_EXPORT bool GetBxRecIntfByDocObj(IDataBase* db, const QString& objCode, int id, bool readOnly, bool must,
                                              IPtr<IBxRec>& rec);
PKG_BUSINESS_EXPORT void GetBxRecIntfByYearPlan(IDataBase* db, IBpYearPlan* plan, int model_ID, IPtr<IBxRec>& rec);

// The documents of a business operation: over a document list, or over a new list of the one document of the object
// code and ID (GetDocObj).
PKG_BUSINESS_EXPORT IPtr<IBxObj> GetBxObjIntf(IDataBase* db, IDocObjList* docs);
PKG_BUSINESS_EXPORT IPtr<IBxObj> GetBxObjIntf(IDataBase* db, const QString& objCode, int id);
