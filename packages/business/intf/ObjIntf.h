#pragma once
// Objects known by an object code: identity, document objects, document lists, and the registry of their
// creation procedures by code.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"
#include <QString>

struct IDataBase;

struct PKG_BUSINESS_EXPORT IObj_ID : IUnknown {
    FX_INTERFACE(IUnknown, "{3B02F74C-C42A-4C3F-8177-2066DFD02D5A}")
    virtual QString GetObjCode() = 0;
    virtual int GetObjKind() = 0;
    virtual int GetID() = 0;
    virtual void OpenByID(int id) = 0;
    virtual void NewOfKind(int kind_ID) = 0;
};

struct PKG_BUSINESS_EXPORT IDocObj : IObj_ID {
    FX_INTERFACE(IObj_ID, "{773F0437-8DA7-4D2A-953B-D8A3AF5AACAE}")
};

struct PKG_BUSINESS_EXPORT IDocObjList : IUnknown {
    FX_INTERFACE(IUnknown, "{786A28A2-719F-4D49-A897-F3F2130F9D38}")
    virtual IPtr<IDocObj> GetItem(int index) = 0;
    virtual void Add(IDocObj* doc) = 0;
    virtual void Delete(int index) = 0;
    virtual int GetCount() = 0;
};

// Makes the object of an object code for a database.
using TObj_IDCreateProc = void (*)(IDataBase* db, IPtr<IUnknown>& obj);

// Registers the procedure of an object code (kept upper-cased); a code already registered, in any case, keeps its
// first procedure.
PKG_BUSINESS_EXPORT void Register_Obj_ID_Code(const QString& code, TObj_IDCreateProc createProc);
// False when the code is unknown; otherwise the new object, which must answer IObj_ID ("IObj_ID is not supports").
PKG_BUSINESS_EXPORT bool Get_Obj_ID_ByCode(IDataBase* db, const QString& code, IPtr<IObj_ID>& obj);
// The document object of the code opened with the ID; "IDocObj is not supports" for an unknown code or an object
// that is no document object.
PKG_BUSINESS_EXPORT void GetDocObj(IDataBase* db, const QString& code, int id, IPtr<IDocObj>& doc);
// A new, empty list of document objects.
PKG_BUSINESS_EXPORT IPtr<IDocObjList> GetDocObjList(IDataBase* db);
