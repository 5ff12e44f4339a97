#include "DeskItems.h"

#include "AppIntf.h"
#include "AppServ.h"
#include "Graphics.h"
#include "LcLib.h"
#include "Menus.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysServ.h"
#include "ViewIntf.h"
#include "VirtualTree.h"
#include "XData.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <algorithm>

namespace {

const QString kItem = QStringLiteral("item");

bool xmlBool(const QString& text, bool defaultValue)
{
    if (text.isNull())
        return defaultValue;
    return text.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString childText(IXItem* item, const QString& name)
{
    IPtr<IXItem> child;
    if (!item || !item->FindItem(name, child))
        return QString();
    const QString value = VarToStr(child->get_Value());
    return value.isNull() ? QStringLiteral("") : value;
}

bool childBool(IXItem* item, const QString& name, bool defaultValue)
{
    IPtr<IXItem> child;
    if (!item || !item->FindItem(name, child))
        return defaultValue;
    return xmlBool(VarToStr(child->get_Value()), false);
}

QString attr(IXItem* item, const QString& name)
{
    return VarToStr(item->get_Attr(name));
}

// Missing orders sort after every given one.
QString orderKey(IXItem* item)
{
    IPtr<IXItem> child;
    if (!item->FindItem(QStringLiteral("order"), child))
        return QString(QChar(255));
    return VarToStr(child->get_Value());
}

bool isItem(IXItem* item)
{
    return item->get_Name().compare(kItem, Qt::CaseInsensitive) == 0;
}

QString shellIcon(const QString& type)
{
    if (type.compare(QStringLiteral("view"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("#3");
    if (type.compare(QStringLiteral("action"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("#25");
    if (type.compare(QStringLiteral("root"), Qt::CaseInsensitive) == 0 ||
        type.compare(QStringLiteral("section"), Qt::CaseInsensitive) == 0 ||
        type.compare(QStringLiteral("panel"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("#20");
    return QStringLiteral("#1");
}

}  // namespace

void NormalizeDeskItem(IXItem* item)
{
    if (!item->get_Parent() || !isItem(item)) {
        if (item->get_Name().compare(QStringLiteral("panel"), Qt::CaseInsensitive) == 0)
            item->set_Attr(QStringLiteral("type"), Variant(QStringLiteral("root")));
    }
    if (isItem(item) && attr(item, QStringLiteral("type")).isEmpty()) {
        QString type;
        for (const char* name : {"section", "view", "panel", "action"})
            if (!item->get_Attr(QString::fromLatin1(name)).IsEmptyOrNull()) {
                type = QString::fromLatin1(name);
                break;
            }
        if (type.isEmpty()) {
            type = QStringLiteral("section");
            const Variant id = item->get_Attr(QStringLiteral("id"));
            if (!id.IsEmptyOrNull()) {
                item->set_Attr(QStringLiteral("section"), id);
                item->set_Attr(QStringLiteral("id"), Variant(Null));
            }
        }
        item->set_Attr(QStringLiteral("type"), Variant(type));
    }
    for (int i = 0; i < item->get_Count(); ++i) {
        IPtr<IXItem> child = item->get_Items(i);
        if (isItem(child.get()))
            NormalizeDeskItem(child.get());
    }
}

// ---------------------------------------------------------------------------------------------------------------------
TfxDeskItem::TfxDeskItem(TfxDeskItems* items, IXItem* xitem) : items_(items), xitem_(xitem)
{
    items_->all_.append(this);
    items_->byItem_.insert(xitem, this);
}

TfxDeskItem::~TfxDeskItem()
{
    items_->all_.removeOne(this);
    items_->byItem_.remove(xitem_.get());
}

QString TfxDeskItem::Attr(const QString& name) const
{
    return attr(xitem_.get(), name);
}

QString TfxDeskItem::ChildValue(const QString& name) const
{
    return childText(xitem_.get(), name);
}

QString TfxDeskItem::Code() const
{
    const QString type = ItemType();
    if (type.compare(QStringLiteral("root"), Qt::CaseInsensitive) == 0)
        return Attr(QStringLiteral("id"));
    return type.isEmpty() ? QString() : Attr(type.toLower());
}

TfxDeskItem* TfxDeskItem::Parent() const
{
    IPtr<IXItem> parent = xitem_->get_Parent();
    return parent ? items_->Wrap(parent.get()) : nullptr;
}

TfxDeskItem* TfxDeskItem::Root() const
{
    auto* item = const_cast<TfxDeskItem*>(this);
    while (TfxDeskItem* parent = item->Parent())
        item = parent;
    return item;
}

int TfxDeskItem::Depth() const
{
    int depth = 0;
    for (TfxDeskItem* p = Parent(); p; p = p->Parent())
        ++depth;
    return depth;
}

TfxDeskItem* TfxDeskItem::NextChild(TfxDeskItem* after) const
{
    int from = 0;
    if (after) {
        IPtr<IXItem> parent = after->xitem_->get_Parent();
        if (parent.get() != xitem_.get())
            return nullptr;
        from = after->xitem_->get_Index() + 1;
    }
    for (int i = from; i < xitem_->get_Count(); ++i) {
        IPtr<IXItem> child = xitem_->get_Items(i);
        if (isItem(child.get()))
            return items_->Wrap(child.get());
    }
    return nullptr;
}

QList<TfxDeskItem*> TfxDeskItem::Children() const
{
    QList<TfxDeskItem*> out;
    for (TfxDeskItem* c = NextChild(); c; c = NextChild(c))
        out.append(c);
    return out;
}

int TfxDeskItem::ChildCount() const
{
    int n = 0;
    for (int i = 0; i < xitem_->get_Count(); ++i)
        if (isItem(xitem_->get_Items(i).get()))
            ++n;
    return n;
}

bool TfxDeskItem::HasView(const QString& name) const
{
    if (name.isEmpty())
        return !ViewName().isEmpty();
    return ViewName() == name;
}

bool TfxDeskItem::IsSystem() const
{
    return childBool(xitem_.get(), QStringLiteral("system"), false);
}

bool TfxDeskItem::IsStartSection() const
{
    return RootCode().compare(QStringLiteral("start"), Qt::CaseInsensitive) == 0 && IsSection() &&
           Code() == QStringLiteral("__start__");
}

bool TfxDeskItem::IsDefault() const
{
    return xmlBool(Attr(QStringLiteral("default")), false);
}

bool TfxDeskItem::Contains(const TfxDeskItem* other) const
{
    for (const TfxDeskItem* p = other; p; p = p->Parent())
        if (p == this)
            return true;
    return false;
}

TfxDeskItem* TfxDeskItem::FindByView(const QString& view)
{
    if (HasView(view))
        return this;
    for (TfxDeskItem* c = NextChild(); c; c = NextChild(c))
        if (TfxDeskItem* found = c->FindByView(view))
            return found;
    return nullptr;
}

TfxDeskItem* TfxDeskItem::DefaultChild() const
{
    for (TfxDeskItem* c = NextChild(); c; c = NextChild(c))
        if (c->IsDefault())
            return c;
    return NextChild();
}

TfxDeskItem* TfxDeskItem::FollowDefaults()
{
    TfxDeskItem* item = this;
    while ((item->IsPanelRef() || item->IsSection() || item->IsType(QStringLiteral("root"))) && item->ChildCount() > 0)
        item = item->DefaultChild();
    return item;
}

TfxDeskItem* TfxDeskItem::SelectedLeaf() const
{
    TfxDeskItem* item = selected_;
    while (item && item->selected_)
        item = item->selected_;
    return item;
}

TfxDeskItem* TfxDeskItem::StartItem()
{
    if (TfxDeskItem* leaf = SelectedLeaf())
        return leaf;
    if (ChildCount() == 0)
        return nullptr;
    return FollowDefaults();
}

void TfxDeskItem::SetSelectedPath()
{
    TfxDeskItem* child = this;
    for (TfxDeskItem* parent = Parent(); parent; parent = parent->Parent()) {
        parent->selected_ = child;
        child = parent;
    }
}

bool TfxDeskItem::MatchesParams(IDump* params) const
{
    if (!HasView())
        return false;
    IPtr<IXItem> description;
    if (!TfxViewPr::GetItem(ViewName(), description, false))
        return false;
    return XMatchParams(description.get(), params, false, 3);
}

QString TfxDeskItem::Caption()
{
    if (captionSet_)
        return caption_;
    QString caption = ChildValue(QStringLiteral("caption"));
    if (caption.isEmpty()) {
        if (HasView()) {
            IPtr<IXItem> description;
            if (TfxViewPr::GetItem(ViewName(), description, false))
                caption = childText(description.get(), QStringLiteral("caption"));
            else
                caption = u'\\' + ViewName();
        } else if (IsPanelRef()) {
            caption = items_->PanelById(Code())->Caption();
        }
    }
    caption = caption.isEmpty() ? QStringLiteral("---") : _(caption);
    if (items_->debug_) {
        const QString order = ChildValue(QStringLiteral("order"));
        if (!order.isEmpty())
            caption = order + QStringLiteral(") ") + caption;
        if (IsRoot())
            caption += u' ' + Code();
        if (HasView())
            caption += u' ' + ViewName();
    }
    caption_ = caption;
    captionSet_ = true;
    return caption_;
}

IPtr<IDump> TfxDeskItem::IconParams()
{
    IPtr<IDump> bag;
    IPtr<IXItem> icon;
    bool found = false;
    if (xitem_->FindItem(QStringLiteral("icon"), icon)) {
        icon->GetAttrList(bag);
        found = true;
    } else if (HasView()) {
        IPtr<IXItem> description;
        if (TfxViewPr::GetItem(ViewName(), description, false) && description->FindItem(QStringLiteral("icon"), icon)) {
            icon->GetAttrList(bag);
            found = true;
        }
    }
    const QString shell = shellIcon(ItemType());
    if (!found && IsPanelRef()) {
        if (TfxDeskItem* panel = items_->FindPanel(Code())) {
            bag = panel->IconParams();
            bag->set_ByName(QStringLiteral("shell.icon"), Variant(shell));
            return bag;
        }
    }
    if (!bag)
        bag = GetDumpIntf();
    if (!found) {
        bag->set_ByName(QStringLiteral("name"), Variant(shell));
        bag->set_ByName(QStringLiteral("module"), Variant(QStringLiteral("shell32")));
    }
    bag->set_ByName(QStringLiteral("shell.icon"), Variant(shell));
    return bag;
}

// ---------------------------------------------------------------------------------------------------------------------
TfxDeskItems::TfxDeskItems()
{
    debug_ = Env()->GetBool(QStringLiteral("desk_debug_info"), false);
    GetXLibIntf(QStringLiteral("*.pan.xml"), lib_);
    try {
        loadPanels();
        buildCategories();
    } catch (...) {
        while (!all_.isEmpty())
            delete all_.last();
        throw;
    }
}

TfxDeskItems::~TfxDeskItems()
{
    while (!all_.isEmpty())
        delete all_.last();
}

void TfxDeskItems::loadPanels()
{
    QList<IPtr<IXItem>> elements;
    for (int d = 0; d < lib_->get_Count(); ++d) {
        IPtr<IXItem> root = lib_->get_Items(d);
        for (int i = 0; i < root->get_Count(); ++i) {
            IPtr<IXItem> child = root->get_Items(i);
            if (child->get_Name().compare(QStringLiteral("panel"), Qt::CaseInsensitive) == 0)
                elements.append(child);
        }
    }
    IPtr<IXLib> toc;
    GetXLibIntf(QStringLiteral("desk.toc.xml"), false, toc);
    IPtr<IXItem> index;
    if (toc && toc->get_Count() > 0)
        toc->get_Items(0)->FindItem(QStringLiteral("index"), index);
    if (index) {
        for (int i = 0; i < index->get_Count(); ++i) {
            IPtr<IXItem> entry = index->get_Items(i);
            if (!isItem(entry.get()))
                continue;
            const Variant idref = entry->get_Attr(QStringLiteral("idref"));
            if (idref.IsEmptyOrNull())
                DIE(QStringLiteral("desk.toc.xml: элемент \"item\" без атрибута \"idref\""));
            const QString id = VarToStr(idref);
            for (const auto& panel : elements)
                if (attr(panel.get(), QStringLiteral("id")).compare(id, Qt::CaseInsensitive) == 0) {
                    if (!FindPanel(id))
                        addPanel(panel.get(), false);
                    break;
                }
        }
        for (const auto& panel : elements)
            if (childBool(panel.get(), QStringLiteral("system"), false) &&
                !FindPanel(attr(panel.get(), QStringLiteral("id"))))
                addPanel(panel.get(), true);
    } else {
        for (const auto& panel : elements)
            addPanel(panel.get(), childBool(panel.get(), QStringLiteral("system"), false));
    }
    std::stable_sort(panels_.begin(), panels_.end(), [](TfxDeskItem* a, TfxDeskItem* b) {
        const int byOrder = QString::localeAwareCompare(orderKey(a->XItem()), orderKey(b->XItem()));
        if (byOrder != 0)
            return byOrder < 0;
        return QString::localeAwareCompare(a->Caption(), b->Caption()) < 0;
    });
}

void TfxDeskItems::addPanel(IXItem* panel, bool unfiltered)
{
    if (attr(panel, QStringLiteral("id")).compare(QStringLiteral("ide"), Qt::CaseInsensitive) == 0 &&
        !QFileInfo(QStringLiteral("/app/src/xml")).isDir() && !Env()->GetBool(QStringLiteral("ide"), false))
        return;
    IPtr<IXItem> copy;
    GetXItemIntf(copy, panel);
    NormalizeDeskItem(copy.get());
    int keyState = -1;
    if (!unfiltered && (!filterItem(copy.get(), keyState) || keyState == 0))
        return;
    panels_.append(Wrap(copy.get()));
}

bool TfxDeskItems::filterItem(IXItem* item, int& keyState)
{
    const QString type = attr(item, QStringLiteral("type"));
    const QString code = type.compare(QStringLiteral("panel"), Qt::CaseInsensitive) == 0 ? QString()
                         : type.compare(QStringLiteral("root"), Qt::CaseInsensitive) == 0
                             ? attr(item, QStringLiteral("id"))
                             : (type.isEmpty() ? QString() : attr(item, type.toLower()));
    bool kept = childBool(item, QStringLiteral("visible"), true);
    if (!code.isEmpty()) {
        if (kept && type.compare(QStringLiteral("view"), Qt::CaseInsensitive) == 0) {
            IPtr<IXItem> description;
            if (TfxViewPr::GetItem(code, description, false))
                kept = childBool(description.get(), QStringLiteral("visible"), true);
        }
        bool ok = false;
        const int flags = attr(item, QStringLiteral("flags")).toInt(&ok);
        if (ok && (flags & 1)) {
            if (kept)
                keyState = 1;
            else if (keyState != 1)
                keyState = 0;
        }
    }
    if (!kept)
        return false;
    for (int i = item->get_Count() - 1; i >= 0; --i) {
        IPtr<IXItem> child = item->get_Items(i);
        if (isItem(child.get()) && !filterItem(child.get(), keyState))
            item->Delete(i);
    }
    if (type.compare(QStringLiteral("root"), Qt::CaseInsensitive) == 0 ||
        type.compare(QStringLiteral("section"), Qt::CaseInsensitive) == 0) {
        for (int i = 0; i < item->get_Count(); ++i)
            if (isItem(item->get_Items(i).get()))
                return true;
        return false;
    }
    return true;
}

void TfxDeskItems::buildCategories()
{
    TfxDeskItem* startPanel = PanelById(QStringLiteral("start"));
    IPtr<IXItem> first = FindXItem(startPanel->XItem(), kItem, true);
    std::function<IXItem*(IXItem*)> findStart = [&](IXItem* at) -> IXItem* {
        for (int i = 0; i < at->get_Count(); ++i) {
            IPtr<IXItem> c = at->get_Items(i);
            if (isItem(c.get()) &&
                attr(c.get(), QStringLiteral("section")).compare(QStringLiteral("__start__"), Qt::CaseInsensitive) == 0)
                return c.get();
            if (IXItem* found = findStart(c.get()))
                return found;
        }
        return nullptr;
    };
    IXItem* start = isItem(first.get()) &&
                            attr(first.get(), QStringLiteral("section")).compare(QStringLiteral("__start__"),
                                                                                 Qt::CaseInsensitive) == 0
                        ? first.get()
                        : findStart(first.get());
    if (!start)
        DIE(QStringLiteral("Панель \"start\": раздел \"__start__\" не найден"));
    start_ = start;

    IPtr<IXItem> categories;
    GetXItemIntf(categories);
    categories->set_Name(QStringLiteral("categories"));
    QList<IPtr<IXItem>> found;
    for (int d = 0; d < lib_->get_Count(); ++d) {
        IPtr<IXItem> root = lib_->get_Items(d);
        for (int i = 0; i < root->get_Count(); ++i) {
            IPtr<IXItem> child = root->get_Items(i);
            if (child->get_Name().compare(QStringLiteral("category"), Qt::CaseInsensitive) == 0)
                found.append(child);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const IPtr<IXItem>& a, const IPtr<IXItem>& b) {
        return QString::localeAwareCompare(orderKey(a.get()), orderKey(b.get())) < 0;
    });
    for (const auto& c : found)
        XAssign(categories->Add(QString()).get(), c.get());
    auto findCategory = [&](const QString& id) -> IPtr<IXItem> {
        for (int i = 0; i < categories->get_Count(); ++i)
            if (attr(categories->get_Items(i).get(), QStringLiteral("id")).compare(id, Qt::CaseInsensitive) == 0)
                return categories->get_Items(i);
        return {};
    };
    for (TfxDeskItem* panel : panels_) {
        if (!childBool(panel->XItem(), QStringLiteral("visible"), true))
            continue;
        const QString id = panel->ChildValue(QStringLiteral("category"));
        IPtr<IXItem> category = id.isEmpty() ? IPtr<IXItem>() : findCategory(id);
        if (!category)
            category = findCategory(QStringLiteral("_unk_"));
        if (!category)
            BUG(QStringLiteral("Category \"%s\" not found"), {QStringLiteral("_unk_")});
        category->Add(kItem)->set_Attr(QStringLiteral("panel"), Variant(panel->Code()));
    }
    for (int i = 0; i < categories->get_Count(); ++i) {
        IPtr<IXItem> category = categories->get_Items(i);
        bool any = false;
        for (int k = 0; k < category->get_Count() && !any; ++k)
            any = isItem(category->get_Items(k).get());
        if (!any)
            continue;
        IPtr<IXItem> section = start_->Add(kItem);
        XAssign(section.get(), category.get());
        section->set_Name(kItem);
        section->set_Attr(QStringLiteral("section"), category->get_Attr(QStringLiteral("id")));
        section->set_Attr(QStringLiteral("id"), Variant(Null));
    }
    NormalizeDeskItem(start_.get());
}

void TfxDeskItems::SetCurrent(TfxDeskItem* item)
{
    if (item)
        item->SetSelectedPath();
    current_ = item;
}

TfxDeskItem* TfxDeskItems::Resolve(TfxDeskItem* item)
{
    if (item && item->IsPanelRef())
        return PanelById(item->Code());
    return item;
}

TfxDeskItem* TfxDeskItems::FindPanel(const QString& id) const
{
    for (TfxDeskItem* panel : panels_)
        if (panel->Code().compare(id, Qt::CaseInsensitive) == 0)
            return panel;
    return nullptr;
}

TfxDeskItem* TfxDeskItems::PanelById(const QString& id) const
{
    TfxDeskItem* panel = FindPanel(id);
    if (!panel)
        DIE(QStringLiteral("Панель с кодом \"%s\" не найдена"), {id});
    return panel;
}

TfxDeskItem* TfxDeskItems::FindByView(const QString& view)
{
    if (!current_)
        BUG(QStringLiteral("TfxDeskItems.FindByView: no current item"));
    if (current_->HasView(view))
        return current_;
    TfxDeskItem* root = current_->Root();
    if (TfxDeskItem* found = root->FindByView(view))
        return found;
    for (TfxDeskItem* panel : panels_)
        if (panel != root)
            if (TfxDeskItem* found = panel->FindByView(view))
                return found;
    return nullptr;
}

TfxDeskItem* TfxDeskItems::FindByUrl(const QString& url)
{
    const int slash = int(url.indexOf(u'/'));
    const QString panelId = (slash < 0 ? url : url.left(slash)).trimmed();
    const QString view = slash < 0 ? QString() : url.mid(slash + 1).trimmed();
    TfxDeskItem* panel = FindPanel(panelId);
    if (!panel)
        return nullptr;
    if (!view.isEmpty())
        if (TfxDeskItem* found = panel->FindByView(view))
            return found;
    return panel;
}

bool TfxDeskItems::FindByParams(IDump* params, QList<TfxDeskItem*>& list)
{
    std::function<void(TfxDeskItem*)> walk = [&](TfxDeskItem* item) {
        for (TfxDeskItem* c = item->NextChild(); c; c = item->NextChild(c)) {
            if (c->MatchesParams(params))
                list.append(c);
            walk(c);
        }
    };
    TfxDeskItem* root = current_ ? current_->Root() : nullptr;
    if (root)
        walk(root);
    for (TfxDeskItem* panel : panels_)
        if (panel != root)
            walk(panel);
    return !list.isEmpty();
}

TfxDeskItem* TfxDeskItems::Wrap(IXItem* xitem)
{
    if (!xitem)
        return nullptr;
    if (TfxDeskItem* found = byItem_.value(xitem))
        return found;
    return new TfxDeskItem(this, xitem);
}

TfxDeskItem* TfxDeskItems::Home()
{
    for (TfxDeskItem* panel : panels_)
        if (childBool(panel->XItem(), QStringLiteral("home"), false))
            return panel;
    return StartSection();
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {

QStyle::StandardPixmap standardFor(const QString& shell)
{
    if (shell == QStringLiteral("#3"))
        return QStyle::SP_FileDialogDetailedView;
    if (shell == QStringLiteral("#25"))
        return QStyle::SP_CommandLink;
    if (shell == QStringLiteral("#20"))
        return QStyle::SP_DirIcon;
    return QStyle::SP_FileIcon;
}

}  // namespace

QIcon DeskIcon(IDump* params, int size)
{
    QString fileName = VarToStr(Dump_DefValue(params, QStringLiteral("filename"), Variant()));
    if (!fileName.isEmpty()) {
        QString exePath = QCoreApplication::applicationDirPath();
        while (exePath.endsWith(u'/'))
            exePath.chop(1);
        fileName.replace(QStringLiteral("%ExePath%"), exePath, Qt::CaseInsensitive);
        fileName.replace(u'\\', u'/');
        const QImage image(fileName);
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    const QString name = VarToStr(Dump_DefValue(params, QStringLiteral("name"), Variant()));
    const QString module = VarToStr(Dump_DefValue(params, QStringLiteral("module"), Variant()));
    if (!name.isEmpty() && module.compare(QStringLiteral("shell32"), Qt::CaseInsensitive) != 0) {
        HMODULE handle = module.isEmpty() ? HResInstance : GetHModule(module);
        if (handle) {
            const QImage image = LoadBitmapResource(name, handle);
            if (!image.isNull())
                return QIcon(QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio)));
        }
    }
    QString shell = VarToStr(Dump_DefValue(params, QStringLiteral("shell.icon"), Variant()));
    if (module.compare(QStringLiteral("shell32"), Qt::CaseInsensitive) == 0 && !name.isEmpty())
        shell = name;
    if (shell.isEmpty() || !qApp)
        return {};
    return QApplication::style()->standardIcon(standardFor(shell));
}

int LoadDeskIcon(TCustomImageList* images, TfxDeskItem* item, int size)
{
    if (!images || !item)
        return -1;
    IPtr<IDump> params = item->IconParams();
    const QIcon icon = DeskIcon(params.get(), size);
    if (icon.isNull())
        return -1;
    QImage image = icon.pixmap(size, size).toImage();
    if (image.size() != QSize(images->Width(), images->Height()))
        image = image.scaled(images->Width(), images->Height(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return images->Add(image);
}

TfxDeskItem* DeskItemOf(TMenuItem* menuItem)
{
    if (!menuItem)
        return nullptr;
    return reinterpret_cast<TfxDeskItem*>(menuItem->property("_fx_deskitem").value<quintptr>());
}

void SetDeskItemOf(TMenuItem* menuItem, TfxDeskItem* item)
{
    menuItem->setProperty("_fx_deskitem", QVariant::fromValue(quintptr(item)));
}

namespace {

TMenuItem* newMenuEntry(TMenuItem* parent, TfxDeskItem* item, TCustomImageList* images, const TDeskMenuClick& onClick)
{
    auto* entry = new TMenuItem(parent);
    entry->SetCaption(item->Caption());
    entry->SetRadioItem(true);
    entry->SetGroupIndex(1);
    TfxDeskItem* parentItem = item->Parent();
    entry->SetChecked(parentItem && parentItem->SelectedChild() == item);
    SetDeskItemOf(entry, item);
    if (onClick)
        entry->OnClick = [onClick, entry](QObject*) { onClick(entry); };
    if (images)
        entry->SetImageIndex(LoadDeskIcon(images, item, 16));
    parent->Add(entry);
    return entry;
}

void fillMenu(TMenuItem* menu, TfxDeskItem* item, TCustomImageList* images, const TDeskMenuClick& onClick)
{
    for (TfxDeskItem* c = item->NextChild(); c; c = item->NextChild(c)) {
        TMenuItem* entry = newMenuEntry(menu, c, images, onClick);
        fillMenu(entry, c, images, onClick);
    }
}

}  // namespace

void FillDeskMenu(TMenuItem* menu, TfxDeskItem* item, TCustomImageList* images, const TDeskMenuClick& onClick)
{
    const int before = menu->Count();
    fillMenu(menu, item, images, onClick);
    if (menu->Count() == before)
        newMenuEntry(menu, item, images, onClick);
}

TfxDeskItem* DeskNodeItem(TBaseVirtualTree* tree, TVirtualNode* node)
{
    if (!tree || !node)
        return nullptr;
    auto* data = static_cast<TDeskNodeData*>(tree->GetNodeData(node));
    return data ? data->Item : nullptr;
}

TVirtualNode* FindDeskNode(TBaseVirtualTree* tree, TfxDeskItem* item)
{
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node))
        if (DeskNodeItem(tree, node) == item)
            return node;
    return nullptr;
}

void FillDeskTree(TBaseVirtualTree* tree, TfxDeskItem* root, TfxDeskItem* focus, bool expand, bool includeRoot)
{
    tree->BeginUpdate();
    struct End {
        TBaseVirtualTree* t;
        ~End() { t->EndUpdate(); }
    } end{tree};
    tree->Clear();
    if (tree->NodeDataSize() < int(sizeof(TDeskNodeData)))
        tree->SetNodeDataSize(int(sizeof(TDeskNodeData)));
    TCustomImageList* images = tree->Images();
    PVirtualNode focusNode = nullptr;
    std::function<void(PVirtualNode, TfxDeskItem*)> add = [&](PVirtualNode parent, TfxDeskItem* item) {
        PVirtualNode node = tree->AddChild(parent);
        auto* data = static_cast<TDeskNodeData*>(tree->GetNodeData(node));
        data->Item = item;
        data->ImageIndex = images ? LoadDeskIcon(images, item, images->Height()) : -1;
        if (item == focus)
            focusNode = node;
        for (TfxDeskItem* c = item->NextChild(); c; c = item->NextChild(c))
            add(node, c);
    };
    if (!root)
        return;
    if (includeRoot)
        add(nullptr, root);
    else
        for (TfxDeskItem* c = root->NextChild(); c; c = root->NextChild(c))
            add(nullptr, c);
    if (expand)
        tree->FullExpand();
    if (focusNode) {
        tree->SetFocusedNode(focusNode);
        tree->SetSelected(focusNode, true);
    }
}
