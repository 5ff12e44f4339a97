#include "ObjClassesCore.h"

bool TfxObjClassHandlerProcList::RegisterProc(const TObjClass& cls, TObjClassHandlerProc proc)
{
    for (auto& [registered, existing] : items_)
        if (registered.Type == cls.Type) {
            existing = std::move(proc);
            return true;
        }
    items_.emplace_back(cls, std::move(proc));
    return false;
}

bool TfxObjClassHandlerProcList::GetProc(const TObject* obj, TObjClassHandlerProc& proc) const
{
    if (obj)
        for (const auto& [cls, p] : items_)
            if (cls.IsInstance(obj)) {
                proc = p;
                return true;
            }
    return false;
}

void TfxObjClassHandlersLib::RegisterHandlerProc(const QString& name, const TObjClass& cls, TObjClassHandlerProc proc)
{
    lists_[name.toUpper()].RegisterProc(cls, std::move(proc));
}

bool TfxObjClassHandlersLib::FindProcList(const QString& name, TfxObjClassHandlerProcList*& list)
{
    auto it = lists_.find(name.toUpper());
    list = it == lists_.end() ? nullptr : &it.value();
    return list != nullptr;
}

bool TfxObjClassHandlersLib::GetHandlerProc(const QString& name, const TObject* obj, TObjClassHandlerProc& proc) const
{
    auto it = lists_.constFind(name.toUpper());
    return it != lists_.constEnd() && it->GetProc(obj, proc);
}

bool TfxObjClassHandlersLib::ExistsHandlerProc(const QString& name, const TObject* obj) const
{
    TObjClassHandlerProc proc;
    return GetHandlerProc(name, obj, proc);
}

bool TfxObjClassHandlersLib::ExecHandlerProc(const QString& name, TObject* obj, void* data) const
{
    TObjClassHandlerProc proc;
    if (!GetHandlerProc(name, obj, proc))
        return false;
    proc(obj, data);
    return true;
}

TfxObjClassHandlersLib& ObjClassHandlersLib()
{
    static TfxObjClassHandlersLib lib;
    return lib;
}
