#include "XULayout.h"

#include "FxLayouts.h"
#include "LcLib.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "XData.h"
#include "XMLUtils.h"

namespace {
const QString kStyles = QStringLiteral("styles");

QString attrText(IXItem* item, const QString& name)
{
    return VarToStr(item->get_Attr(name));
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The direct child of the schema with that tag whose attribute "name" equals name.
IPtr<IXItem> schemaChild(IXItem* schema, const QString& tag, const QString& name)
{
    const int n = schema->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = schema->get_Items(i);
        if (c->get_Name() == tag && sameText(attrText(c.get(), QStringLiteral("name")), name))
            return c;
    }
    return {};
}

IPtr<IDump> newDump()
{
    return GetDumpIntf();
}

bool dumpHas(IDump* dump, const QString& name)
{
    return dump->IndexOf(name) >= 0;
}

// param_bind: "Outer=Inner;Outer2='const'"; an empty inner part means the outer name.
struct Bind {
    QString outer, inner;
    bool constant = false;
};

QList<Bind> parseBind(const QString& text)
{
    QList<Bind> result;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        Bind b;
        const qsizetype eq = part.indexOf(u'=');
        b.outer = (eq < 0 ? part : part.left(eq)).trimmed();
        b.inner = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
        if (b.inner.isEmpty())
            b.inner = b.outer;
        b.constant = b.inner.size() >= 2 && ((b.inner.startsWith(u'\'') && b.inner.endsWith(u'\'')) ||
                                             (b.inner.startsWith(u'[') && b.inner.endsWith(u']')));
        result.append(b);
    }
    return result;
}
}  // namespace

// ---- widget -----------------------------------------------------------------------------------------------------

TXUWidget::TXUWidget(TXULayout* layout, IXItem* typeInfo, IXItem* typeData, bool load)
    : typeInfo_(typeInfo), typeData_(typeData)
{
    InitComponent(this, layout);
    XUTypeLib()->GetType(typeData->get_Name(), handler_);
    const QString name = get_Name();
    QObject* instance = name.isEmpty() ? nullptr : layout->GetInstance(name, false);
    if (!instance) {
        instance = handler_->CreateInstance(layout, typeInfo, typeData);
        if (instance && instance->objectName().isEmpty() && !name.isEmpty())
            SetComponentName(instance, name);
        created_ = instance != nullptr;
    }
    instance_ = instance;
    if (instance)
        layout->get_FreeHook()->Add(instance);
    if (load)
        Load();
}

TXULayout* TXUWidget::get_Layout() const
{
    return qobject_cast<TXULayout*>(Owner(this));
}

QString TXUWidget::get_Name() const
{
    return attrText(typeData_.get(), QStringLiteral("name"));
}

void TXUWidget::Load()
{
    if (loaded_)
        return;
    // a type that makes no component leaves nothing to initialise
    if (instance_)
        handler_->InitInstance(instance_, get_Layout(), this, typeInfo_.get(), typeData_.get());
    loaded_ = true;
}

void TXUFreeHook::Add(QObject* component)
{
    connect(component, &QObject::destroyed, this, [this](QObject* c) { layout_->OnRemoveInstance(c); });
}

// ---- layout -----------------------------------------------------------------------------------------------------

TXULayout::TXULayout(QObject* AOwner) : freeHook_(new TXUFreeHook(this))
{
    InitComponent(this, AOwner);
}

TXULayout::~TXULayout()
{
    Clear();
    delete freeHook_;
}

QList<TXUWidget*> TXULayout::widgets() const
{
    QList<TXUWidget*> result;
    for (QObject* c : Components(this))
        if (auto* w = qobject_cast<TXUWidget*>(c))
            result.append(w);
    return result;
}

int TXULayout::get_WidgetCount() const
{
    return int(widgets().size());
}

TXUWidget* TXULayout::get_Widgets(int index) const
{
    const QList<TXUWidget*> list = widgets();
    if (index < 0 || index >= list.size())
        ListIndexError(index);
    return list.at(index);
}

void TXULayout::Clear()
{
    QList<TXUWidget*> list = widgets();
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        FreeComponent(list[i]);
    loaded_ = false;
}

bool TXULayout::IsWidget(QObject* component, TXUWidget*& widget)
{
    widget = qobject_cast<TXUWidget*>(component);
    return widget != nullptr;
}

void TXULayout::OnRemoveInstance(QObject* component)
{
    for (TXUWidget* w : widgets())
        if (w->instance_.data() == component || (w->instance_.isNull() && component))
            w->instance_.clear();
}

bool TXULayout::FindWidget(const QString& type, const QString& name, TXUWidget*& widget) const
{
    for (TXUWidget* w : widgets())
        if (sameText(w->get_TypeData()->get_Name(), type) && sameText(w->get_Name(), name)) {
            widget = w;
            return true;
        }
    widget = nullptr;
    return false;
}

TXUWidget* TXULayout::FindWidget(const QString& type, const QString& name, bool must) const
{
    TXUWidget* w = nullptr;
    if (!FindWidget(type, name, w) && must)
        DIE(QStringLiteral("Элемент %s.%s не найден"), {type, name});
    return w;
}

QObject* TXULayout::GetInstance(const QString& name, bool must) const
{
    QObject* owner = get_Owner();
    QObject* found = owner && !name.isEmpty() ? FindComponentEx(owner, name) : nullptr;
    if (!found && must)
        DIE(QStringLiteral("Элемент с именем \"%s\" не найден"), {name});
    return found;
}

TXUWidget* TXULayout::GetWidget(IXItem* item)
{
    IPtr<IXItem> info, data;
    GetXUTypeData(item, info, data);
    const QString name = attrText(data.get(), QStringLiteral("name"));
    TXUWidget* w = nullptr;
    if (!name.isEmpty() && FindWidget(data->get_Name(), name, w))
        return w;
    return new TXUWidget(this, info.get(), data.get(), loaded_);
}

void TXULayout::Load(IXItem* item, bool scale)
{
    scale_ = scale;
    LoadRCStyles(item);
    loaded_ = false;
    {
        TXUReader reader(this);
        reader.ReadData(item);
    }
    loaded_ = true;
    for (TXUWidget* w : widgets())
        w->Load();
}

void TXULayout::LoadRCStyles(IXItem* item)
{
    IPtr<IXItem> templ = item ? item->get_Parent() : nullptr;
    if (!templ || templ->get_Name() != QLatin1String("template"))
        return;
    IPtr<IXItem> form = templ->get_Parent();
    IPtr<IXItem> styles;
    if (!form || !form->FindItem(kStyles, styles) || !styles)
        return;
    if (!rcStyles_) {
        GetXItemIntf(rcStyles_);
        rcStyles_->set_Name(kStyles);
    }
    const int n = styles->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> s = styles->get_Items(i);
        const QString id = attrText(s.get(), QStringLiteral("id"));
        IPtr<IXItem> target;
        const int m = rcStyles_->get_Count();
        for (int j = 0; j < m && !target; ++j) {
            IPtr<IXItem> c = rcStyles_->get_Items(j);
            if (c->get_Name() == QLatin1String("style") && sameText(attrText(c.get(), QStringLiteral("id")), id))
                target = c;
        }
        if (target) {
            target->Clear();
            IPtr<IDump> attrs;
            if (target->GetAttrList(attrs) && attrs)
                for (int k = attrs->get_Count() - 1; k >= 0; --k)
                    target->set_Attr(attrs->get_Name(k), Variant(Null));
        } else {
            target = rcStyles_->Add(QStringLiteral("style"));
        }
        XAssign(target.get(), s.get());
    }
}

// ---- type data --------------------------------------------------------------------------------------------------

void TXULayout::GetXUTypeData(const QString& typeName, const QString& styleName, IPtr<IXItem>& typeInfo,
                              IPtr<IXItem>& typeData)
{
    GetXItemIntf(typeData);
    typeData->set_Name(typeName);
    typeInfo = XUTypeLib()->GetTypeInfo(typeName);
    QStringList ids{typeName};
    if (!styleName.isEmpty())
        ids << styleName << typeName + u'.' + styleName;
    for (bool global : {true, false})
        for (const QString& id : ids)
            applyStyle(global, id, typeInfo.get(), typeData.get(), typeName, 0);
}

void TXULayout::applyStyle(bool global, const QString& id, IXItem* typeInfo, IXItem* typeData,
                           const QString& typeName, int depth)
{
    if (depth > 64)
        DIE(QStringLiteral("XU: Циклическое наследование стиля \"%s\""), {id});
    IPtr<IXItem> style;
    if (global) {
        IPtr<IXLib> lib = XUTypeLib()->get_StylesLib();
        XU_FindLibItem(lib.get(), QStringLiteral("style"), id, style);
    } else if (rcStyles_ && rcStyles_->get_Count() > 0) {
        // the styles of a resource are the children with the tag of the first one; an empty list holds none
        const QString tag = rcStyles_->get_Items(0)->get_Name();
        const int n = rcStyles_->get_Count();
        for (int i = 0; i < n && !style; ++i) {
            IPtr<IXItem> c = rcStyles_->get_Items(i);
            if (c->get_Name() == tag && sameText(attrText(c.get(), QStringLiteral("id")), id))
                style = c;
        }
    }
    if (!style)
        return;
    const QString inherit = attrText(style.get(), QStringLiteral("inherit"));
    if (!inherit.isEmpty())
        applyStyle(global, inherit, typeInfo, typeData, typeName, depth + 1);
    CutXUTypeData(style.get(), typeInfo, typeData);
    typeData->set_Name(typeName);
}

void TXULayout::GetXUTypeData(IXItem* item, IPtr<IXItem>& typeInfo, IPtr<IXItem>& typeData)
{
    GetXUTypeData(item->get_Name(), attrText(item, QStringLiteral("style")), typeInfo, typeData);
    CutXUTypeData(item, typeInfo.get(), typeData.get());
}

void TXULayout::CutXUTypeData(IXItem* source, IXItem* schema, IXItem* dest)
{
    dest->set_Name(source->get_Name());
    dest->set_Value(source->get_Value());
    IPtr<IDump> attrs;
    if (source->GetAttrList(attrs) && attrs) {
        const int n = attrs->get_Count();
        for (int i = 0; i < n; ++i) {
            const QString name = attrs->get_Name(i);
            if (schemaChild(schema, QStringLiteral("attrib"), name))
                dest->set_Attr(name, attrs->get_Value(i));
        }
    }
    const int n = source->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = source->get_Items(i);
        IPtr<IXItem> element = schemaChild(schema, QStringLiteral("element"), c->get_Name());
        if (!element)
            continue;
        const bool repeats = attrText(element.get(), QStringLiteral("occurs")) == QLatin1String("*");
        const QString key = attrText(element.get(), QStringLiteral("occurs_key"));
        IPtr<IXItem> target;
        if (!repeats || !key.isEmpty()) {
            const int m = dest->get_Count();
            for (int j = 0; j < m && !target; ++j) {
                IPtr<IXItem> d = dest->get_Items(j);
                if (d->get_Name() != c->get_Name())
                    continue;
                if (!repeats || VarToStr(d->get_Attr(key)) == VarToStr(c->get_Attr(key)))
                    target = d;
            }
        }
        if (!target)
            target = dest->Add(c->get_Name());
        const QString type = attrText(element.get(), QStringLiteral("type"));
        if (type.isEmpty()) {
            CutXUTypeData(c.get(), element.get(), target.get());
        } else {
            IPtr<IXItem> subInfo, subData;
            GetXUTypeData(type, attrText(c.get(), QStringLiteral("style")), subInfo, subData);
            XAssign(target.get(), subData.get());
            CutXUTypeData(c.get(), subInfo.get(), target.get());
        }
    }
}

// ---- value exchange ---------------------------------------------------------------------------------------------

void TXULayout::GetData(IDump* values)
{
    bool withLabels = false;
    Dump_GetValue(values, QStringLiteral("__getdatalabels__"), withLabels);
    for (TXUWidget* w : widgets()) {
        IPtr<IXUData> data;
        if (!w->get_Instance() || !Supports(w->get_Handler(), data))
            continue;
        IPtr<IDump> own = newDump();
        data->GetData(w->get_Instance(), w, own.get());
        QString labelText;
        const int li = own->IndexOf(QStringLiteral("label"));
        if (li >= 0) {
            if (withLabels) {
                labelText = VarToStr(own->get_Value(li)).remove(u'&');
                const int ti = own->IndexOf(QStringLiteral("text"));
                const QString text = ti >= 0 ? VarToStr(own->get_Value(ti)) : QString();
                if (!text.isEmpty())
                    labelText = labelText.isEmpty() ? text : labelText + u'=' + text;
            }
            own->Delete(li);
        }
        IXItem* td = w->get_TypeData().get();
        const QString prefix = attrText(td, QStringLiteral("param_prefix"));
        const Variant bind = td->get_Attr(QStringLiteral("param_bind"));
        if (!bind.IsEmptyOrNull()) {
            for (const Bind& b : parseBind(VarToStr(bind))) {
                if (b.constant)
                    values->set_ByName(b.outer, Variant(b.inner.mid(1, b.inner.size() - 2)));
                else if (dumpHas(own.get(), b.inner))
                    values->set_ByName(prefix + b.outer, own->get_ByName(b.inner));
            }
        } else {
            for (int i = 0; i < own->get_Count(); ++i)
                values->set_ByName(prefix + own->get_Name(i), own->get_Value(i));
        }
        if (!labelText.isEmpty())
            values->set_ByName(w->get_Name() + QStringLiteral(".Label"), Variant(labelText));
    }
}

void TXULayout::SetData(IDump* values)
{
    for (TXUWidget* w : widgets()) {
        IPtr<IXUData> data;
        if (!w->get_Instance() || !Supports(w->get_Handler(), data))
            continue;
        IPtr<IDump> own = newDump();
        IXItem* td = w->get_TypeData().get();
        const QString prefix = attrText(td, QStringLiteral("param_prefix"));
        const Variant bind = td->get_Attr(QStringLiteral("param_bind"));
        if (!bind.IsEmptyOrNull()) {
            for (const Bind& b : parseBind(VarToStr(bind)))
                if (!b.outer.isEmpty() && !b.constant && dumpHas(values, prefix + b.outer))
                    own->set_ByName(b.inner, values->get_ByName(prefix + b.outer));
        } else if (!prefix.isEmpty()) {
            for (int i = 0; i < values->get_Count(); ++i) {
                const QString name = values->get_Name(i);
                if (name.size() > prefix.size() && name.startsWith(prefix, Qt::CaseInsensitive))
                    own->set_ByName(name.mid(prefix.size()), values->get_Value(i));
            }
        } else {
            data->GetData(w->get_Instance(), w, own.get());
            for (int i = 0; i < values->get_Count(); ++i) {
                const QString name = values->get_Name(i);
                if (dumpHas(own.get(), name))
                    own->set_ByName(name, values->get_Value(i));
            }
        }
        if (own->get_Count() > 0)
            data->SetData(w->get_Instance(), w, own.get());
    }
}

// ---- reader -----------------------------------------------------------------------------------------------------

TXUReader::~TXUReader()
{
    DoAfter();
}

void TXUReader::ReadData(IXItem* item)
{
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i)
        ReadItem(layout_->get_Owner(), item->get_Items(i).get());
}

void TXUReader::ReadItem(QObject* parent, IXItem* item)
{
    IPtr<IXItem> info, data;
    layout_->GetXUTypeData(item, info, data);
    TXUWidget* widget = nullptr;
    if (attrText(info.get(), QStringLiteral("kind")) == QLatin1String("object"))
        widget = new TXUWidget(layout_, info.get(), data.get(), false);
    QObject* instance = widget ? widget->get_Instance() : nullptr;
    auto* panel = dynamic_cast<TfxLayoutPanel*>(parent);
    if (!data->get_Attr(QStringLiteral("blockmode")).IsEmptyOrNull()) {
        QObject* blockParent = parent;
        if (auto* control = qobject_cast<QWidget*>(instance)) {
            if (!control->parentWidget())
                if (auto* parentWidget = qobject_cast<QWidget*>(parent)) {
                    control->setParent(parentWidget);
                    control->show();
                }
            blockParent = control;
        }
        CreateBlock(blockParent, data.get(), item);
    } else if (auto* control = qobject_cast<QWidget*>(instance); control && panel) {
        CreateCell(panel, data.get())->SetControl(control);
    }
}

TfxLayoutPanel* TXUReader::GetParentBlock(QObject* parent)
{
    if (auto* panel = dynamic_cast<TfxLayoutPanel*>(parent))
        return panel;
    auto* grid = qobject_cast<TfxLayoutGrid*>(parent);
    if (!grid) {
        auto* parentWidget = qobject_cast<QWidget*>(parent);
        if (!parentWidget)
            BUG(QStringLiteral("TXUReader: блок без окна-владельца"));
        grid = new TfxLayoutGrid(layout_->get_Owner());
        grid->setParent(parentWidget);
        SetControlAlign(grid, alClient);
        grid->Layout()->SetGrouping(false);
        grid->show();
    }
    bool known = false;
    for (const auto& g : grids_)
        known = known || g == grid;
    if (!known) {
        grid->BeginUpdate();
        grids_.append(grid);
    }
    return grid->Layout();
}

TfxLayoutPanel* TXUReader::CreateCell(QObject* parent, IXItem* typeData)
{
    TfxLayoutPanel* cell = GetParentBlock(parent)->Panels()->Add();
    if (sameText(attrText(typeData, QStringLiteral("autowidth")), QStringLiteral("true")))
        cell->Attributes()->SetAutoWidth(true);
    if (sameText(attrText(typeData, QStringLiteral("autoheight")), QStringLiteral("true")))
        cell->Attributes()->SetAutoHeight(true);
    const QString valign = attrText(typeData, QStringLiteral("valign")).toLower();
    if (!valign.isEmpty()) {
        if (QStringLiteral("xvatop").endsWith(valign))
            cell->Attributes()->SetVAlign(xvaTop);
        else if (QStringLiteral("xvabottom").endsWith(valign))
            cell->Attributes()->SetVAlign(xvaBottom);
        else if (QStringLiteral("xvacenter").endsWith(valign))
            cell->Attributes()->SetVAlign(xvaCenter);
        else if (QStringLiteral("xvainherit").endsWith(valign))
            cell->Attributes()->SetVAlign(xvaInherit);
    }
    const Variant indent = typeData->get_Attr(QStringLiteral("indent"));
    if (!indent.IsEmptyOrNull())
        cell->Attributes()->SetIndent(VarToStr(indent).toInt());
    return cell;
}

TfxLayoutPanel* TXUReader::CreateBlock(QObject* parent, IXItem* typeData, IXItem* item)
{
    TfxLayoutPanel* cell = CreateCell(parent, typeData);
    cell->SetBlockMode(attrText(typeData, QStringLiteral("blockmode")) == QLatin1String("rows") ? xbmRows : xbmCols);
    cell->SetGrouping(sameText(attrText(typeData, QStringLiteral("border")), QStringLiteral("true")));
    const Variant caption = typeData->get_Attr(QStringLiteral("caption"));
    if (!caption.IsEmptyOrNull())
        cell->SetCaption(_(VarToStr(caption)));
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i)
        ReadItem(cell, item->get_Items(i).get());
    return cell;
}

void TXUReader::DoAfter()
{
    const auto grids = std::exchange(grids_, {});
    for (const auto& g : grids)
        if (g)
            g->EndUpdate();
}

TXULayout* GetXULayout(QObject* component)
{
    for (QObject* c : Components(component))
        if (auto* layout = qobject_cast<TXULayout*>(c))
            return layout;
    return new TXULayout(component);
}
