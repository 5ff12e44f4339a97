#include "XForms.h"

#include "FxLayouts.h"
#include "SysServ.h"
#include "XData.h"

#include <QPointer>
#include <vector>

namespace {
struct XTypeEntry {
    QString name;
    TXControlProc proc;
};

std::vector<XTypeEntry>& xtypes()
{
    static std::vector<XTypeEntry> list;
    return list;
}

TXControlProc findXType(const QString& name)
{
    for (const XTypeEntry& e : xtypes())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.proc;
    return nullptr;
}

QString attrText(IXItem* item, const QString& name)
{
    return VarToStr(item->get_Attr(name));
}

const QString kStyleFile = QStringLiteral("edt.styles.lib.xml");

// The first input element below item, depth first, whose style is name.
IPtr<IXItem> findStyle(IXItem* item, const QString& name)
{
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        if (c->get_Name() == QLatin1String("input") &&
            attrText(c.get(), QStringLiteral("style")).compare(name, Qt::CaseInsensitive) == 0)
            return c;
        if (IPtr<IXItem> deeper = findStyle(c.get(), name))
            return deeper;
    }
    return {};
}

class TXForm : public Implements<TInterfacedObject, IXForm> {
public:
    TXForm(QObject* owner, TfxLayoutPanel* panel) : owner_(owner), panel_(panel) {}

    QObject* GetOwner() override { return owner_; }

    void AddControl(TfxLayoutPanel* panel, const QString& typeName, IPtr<IXControl>& control, IXItem* item) override
    {
        QString name = typeName.isEmpty() ? attrText(item, QStringLiteral("type")) : typeName;
        const QString given = name;
        if (name.isEmpty())
            DIE(QStringLiteral("XForms: не задан атрибут \"type\""));
        IPtr<IXItem> description(item);
        if (!findXType(name)) {
            IPtr<IXLib> lib = GlobalXLib();
            lib->LoadMask(kStyleFile);
            IPtr<IXItemList> styles;
            if (lib->SelectByMask(kStyleFile, QStringLiteral("styles"), styles) && styles)
                for (int i = 0; i < styles->get_Count(); ++i) {
                    IPtr<IXItem> style = findStyle(styles->get_Items(i).get(), name);
                    if (!style)
                        continue;
                    // the style's type is the one it stands for; what the description says already (the item's
                    // own attributes, then those of the aliases it went through) wins over the style's defaults
                    const QString type = attrText(style.get(), QStringLiteral("type"));
                    IPtr<IXItem> copy;
                    GetXItemIntf(copy, style.get());
                    XAssign(copy.get(), description.get());
                    copy->set_Attr(QStringLiteral("type"), Variant(type));
                    description = copy;
                    name = type;
                }
        }
        TXControlProc proc = findXType(name);
        if (!proc)
            DIE(QStringLiteral("XForms: неизвестный тип \"%s\""), {given});
        proc(name, this, description.get(), control);
        if (!control)
            DIE(QStringLiteral("XForms: неизвестный тип \"%s\""), {given});
        panel->SetControl(control->GetControl());
        controls_.push_back(control);
    }

    void LoadLayout(TfxLayoutPanel* panel, IXItem* item) override
    {
        const int n = item->get_Count();
        for (int i = 0; i < n; ++i) {
            IPtr<IXItem> c = item->get_Items(i);
            TfxLayoutPanel* p = panel->Panels()->Add();
            p->SetName(attrText(c.get(), QStringLiteral("name")));
            const Variant indent = c->get_Attr(QStringLiteral("indent"));
            if (!indent.IsEmptyOrNull())
                p->Attributes()->SetIndent(VarToStr(indent).toInt());
            const QString tag = c->get_Name();
            const bool rows = tag.compare(QLatin1String("rows"), Qt::CaseInsensitive) == 0;
            if (rows || tag.compare(QLatin1String("cols"), Qt::CaseInsensitive) == 0) {
                p->SetBlockMode(rows ? xbmRows : xbmCols);
                LoadLayout(p, c.get());
                p->SetCaption(attrText(c.get(), QStringLiteral("caption")));
            } else if (tag == QLatin1String("input")) {
                IPtr<IXControl> control;
                AddControl(p, QString(), control, c.get());
            }
        }
    }

    int GetCharWidth() override { return grid() ? grid()->GetCW() : 0; }
    int GetCharHeight() override { return grid() ? grid()->GetCH() : 0; }

    void GetValues(IDump* values) override
    {
        for (const auto& c : controls_)
            values->set_ByName(c->GetName(), c->GetValue());
    }
    void SetValues(IDump* values) override
    {
        for (const auto& c : controls_) {
            const int i = values->IndexOf(c->GetName());
            if (i >= 0)
                c->SetValue(values->get_Value(i));
        }
    }
    void LoadValues(IPersistStg* store) override
    {
        for (const auto& c : controls_)
            c->LoadValue(store);
    }
    void SaveValues(IPersistStg* store) override
    {
        for (const auto& c : controls_)
            c->SaveValue(store);
    }

private:
    TfxLayoutGrid* grid() const { return panel_ ? panel_->GetGrid() : nullptr; }

    QPointer<QObject> owner_;
    TfxLayoutPanel* panel_;
    std::vector<IPtr<IXControl>> controls_;
};
}  // namespace

void RegisterXType(const QString& typeName, TXControlProc proc)
{
    xtypes().push_back({typeName, proc});
}

bool IsXTypeRegistered(const QString& typeName)
{
    return findXType(typeName) != nullptr;
}

void GetXFormIntf(QObject* owner, TfxLayoutPanel* panel, IXItem* item, IPtr<IXForm>& form)
{
    form = make_intf<TXForm, IXForm>(owner, panel);
    if (item)
        form->LoadLayout(panel, FindXItem(item, QStringLiteral("layout"), true).get());
}
