#include "AppData.h"

#include "XData.h"

namespace {
bool named(IXItem* item, const char* name)
{
    return item->get_Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

IPtr<IXItemIndex> plainIndex(const QString& mask, const QString& pattern, const QString& keyName)
{
    IPtr<IXLib> lib;
    GetXLibIntf(mask, lib);
    IPtr<IXItemList> list;
    lib->Select(pattern, list);
    IPtr<IXItemIndex> index;
    GetXItemIndexIntf(list.get(), keyName, index);
    return index;
}

void lowerNames(IXItem* item)
{
    item->set_Name(item->get_Name().toLower());
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i)
        lowerNames(item->get_Items(i).get());
}

// The handler made from one action of an object: its code qualified by the object's id, the access tests coded by
// their object and action.
void addHandler(IXItem* lib, const QString& objectID, IXItem* action)
{
    IPtr<IXItem> handler = lib->Add(QStringLiteral("handler"));
    XAssign(handler.get(), action);
    handler->set_Name(QStringLiteral("handler"));
    handler->set_Attr(QStringLiteral("code"),
                      Variant((objectID + u'.' + VarToStr(action->get_Attr(QStringLiteral("code")))).toLower()));
    for (int a = 0; a < handler->get_Count(); ++a) {
        IPtr<IXItem> access = handler->get_Items(a);
        if (!named(access.get(), "access"))
            continue;
        for (int t = 0; t < access->get_Count(); ++t) {
            IPtr<IXItem> test = access->get_Items(t);
            if (!named(test.get(), "test"))
                continue;
            const QString code =
                VarToStr(test->get_Attr(QStringLiteral("obj_code"))).toUpper() + u'.' + VarToStr(test->get_Value());
            test->set_Attr(QStringLiteral("code"), Variant(code));
            test->set_Attr(QStringLiteral("obj_code"), Variant(Null));
            test->set_Value(Variant(Null));
        }
    }
    lowerNames(handler.get());
}
}  // namespace

void TfxAppData::GetAttributes(IPtr<IXItemIndex>& index)
{
    if (!attributes_) {
        IPtr<IXItemIndex> built = plainIndex(QStringLiteral("*.att.xml"), QStringLiteral("attribute"),
                                             QStringLiteral("id"));
        XInheritIndex(built.get(), nullptr);
        attributes_ = built;
    }
    index = attributes_;
}

void TfxAppData::GetViews(IPtr<IXItemIndex>& index)
{
    if (!views_)
        views_ = plainIndex(QStringLiteral("*.views.xml"), QStringLiteral("view"), QStringLiteral("id"));
    index = views_;
}

void TfxAppData::GetCommands(IPtr<IXItemIndex>& index)
{
    if (!commands_)
        commands_ = plainIndex(QStringLiteral("*.cmd.xml"), QStringLiteral("cmds/cmd"), QStringLiteral("code"));
    index = commands_;
}

void TfxAppData::GetProviders(IPtr<IXItemIndex>& index)
{
    if (!providers_)
        providers_ = plainIndex(QStringLiteral("*.dm.xml"), QStringLiteral("provider"), QStringLiteral("id"));
    index = providers_;
}

void TfxAppData::GetActions(IPtr<IXItemIndex>& index)
{
    if (!objects_)
        buildObjects();
    index = handlers_;
}

void TfxAppData::GetObjects(IPtr<IXItemIndex>& index)
{
    if (!objects_)
        buildObjects();
    index = objects_;
}

void TfxAppData::buildObjects()
{
    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("*.cfg.xml"), lib);
    IPtr<IXItemList> objects;
    lib->Select(QStringLiteral("objects/object"), objects);
    if (!handlers_) {
        IPtr<IXItem> handlers;
        GetXItemIntf(handlers);
        handlers->set_Name(QStringLiteral("lib"));
        for (int i = objects->get_Count() - 1; i >= 0; --i) {
            IPtr<IXItem> object = objects->get_Items(i);
            const QString objectID = VarToStr(object->get_Attr(QStringLiteral("id")));
            for (int k = 0; k < object->get_Count();) {
                IPtr<IXItem> actions = object->get_Items(k);
                if (!named(actions.get(), "actions")) {
                    ++k;
                    continue;
                }
                for (int j = 0; j < actions->get_Count(); ++j) {
                    IPtr<IXItem> action = actions->get_Items(j);
                    if (named(action.get(), "action"))
                        addHandler(handlers.get(), objectID, action.get());
                }
                for (int j = actions->get_Count() - 1; j >= 0; --j)
                    if (named(actions->get_Items(j).get(), "action"))
                        actions->Delete(j);
                if (actions->get_Count() == 0)
                    object->Delete(k);
                else
                    ++k;
            }
            if (object->get_Count() == 0)
                objects->Delete(i);
        }
        IPtr<IXItemList> list;
        GetXItemListIntf(list);
        list->AddItems(handlers.get());
        GetXItemIndexIntf(list.get(), QStringLiteral("code"), handlers_);
    }
    GetXItemIndexIntf(objects.get(), QStringLiteral("id"), objects_);
}

void TfxAppData::Reset()
{
    views_ = nullptr;
    commands_ = nullptr;
    handlers_ = nullptr;
    objects_ = nullptr;
}
