#include "DetailPages.h"

#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "Exceptions.h"
#include "FormBuild_p.h"
#include "FxVTCtrls.h"
#include "LcLib.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "XData.h"
#include "fxComCtrls.h"

#include <QShowEvent>

namespace {

IPtr<IXItem> keyItem(const Variant& key)
{
    IPtr<IXItem> item;
    if (key.VarType() == varUnknown)
        item = key.ToInterface().query<IXItem>();
    return item;
}

bool isNullVar(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

bool xmlFalse(const Variant& v)
{
    if (isNullVar(v))
        return false;
    const QString s = v.ToString().trimmed();
    return s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("0");
}

bool xmlTrue(const Variant& v)
{
    if (isNullVar(v))
        return false;
    const QString s = v.ToString().trimmed();
    return s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("-1") ||
           s == QStringLiteral("1");
}

bool sameKey(const Variant& a, const Variant& b)
{
    if (isNullVar(a) || isNullVar(b))
        return false;
    return a.ToString() == b.ToString();
}

}  // namespace

QString PagerStorageKey(const QString& text)
{
    QString r = text;
    r.remove(u'-');
    r.remove(u'{');
    r.remove(u'}');
    return r.left(31);
}

// ---------------------------------------------------------------------------------------------------------------------
TDetailsPage::TDetailsPage(IDataBase* database, const Variant& key, QObject* AOwner)
    : TTabSheet(AOwner), key_(key), database_(database)
{
}

TDetailsPage::~TDetailsPage() = default;

void TDetailsPage::Init()
{
    loaded_ = false;
    valid_ = false;
    Load(key_);
}

IDataBase* TDetailsPage::DataBase() const
{
    return database_ ? database_.query<IDataBase>().get() : nullptr;
}

void TDetailsPage::SetID(int id)
{
    id_ = id;
    valid_ = false;
}

void TDetailsPage::Refresh() { valid_ = true; }

void TDetailsPage::Load(const Variant&) { loaded_ = true; }

void TDetailsPage::showEvent(QShowEvent* e)
{
    TTabSheet::showEvent(e);
    if (e->spontaneous())
        return;
    Refresh();
    if (OnShowPage)
        OnShowPage(this);
}

// ---------------------------------------------------------------------------------------------------------------------
TCardDetailsPage::TCardDetailsPage(IDataBase* database, const Variant& key, QObject* AOwner)
    : TDetailsPage(database, key, AOwner)
{
}

TCardDetailsPage::~TCardDetailsPage()
{
    try {
        CloseSite();
    } catch (...) {
    }
}

void TCardDetailsPage::CloseSite()
{
    if (site_)
        site_->Close();
    view_ = nullptr;
    site_ = nullptr;
}

void TCardDetailsPage::SetID(int id)
{
    TDetailsPage::SetID(id);
    if (site_)
        site_->GetParams()->set_ByName(QStringLiteral("ID"), Variant(id));
}

void TCardDetailsPage::GetKey(Variant& key) const
{
    if (IPtr<IXItem> item = keyItem(key_))
        key = item->get_Attr(QStringLiteral("ID"));
    else
        key = key_;
}

void TCardDetailsPage::Load(const Variant& key)
{
    TDetailsPage::Load(key);
    IPtr<IXItem> item = keyItem(key);
    if (!item)
        DIE(_("Ошибка структуры конфигурационного файла"));
    // the site's owner is the pager frame above the page when there is one (it hooks the pages' views)
    IUnknown* owner = nullptr;
    for (QWidget* w = parentWidget(); w && !owner; w = w->parentWidget())
        if (auto* hook = dynamic_cast<IfxViewHook*>(w))
            owner = hook;
    GetViewSiteIntf(owner, this, site_);
    IPtr<IXItem> merged;
    TfxViewPr::AddTest(item.get(), site_->GetParams().get(), merged);
    view_ = site_->CreateView(merged ? merged.get() : item.get());
    if (view_)
        SetCaption(view_->GetCaption());
}

void TCardDetailsPage::Refresh()
{
    if (Valid())
        return;
    if (view_ && site_) {
        view_->Open(nullptr);
        site_->BeginUpdate();
        try {
            view_->Show(nullptr);
        } catch (...) {
            site_->EndUpdate();
            throw;
        }
        site_->EndUpdate();
    }
    TDetailsPage::Refresh();
}

// ---------------------------------------------------------------------------------------------------------------------
TfrDetailsWizard::TfrDetailsWizard(QObject* AOwner) : TFrame(AOwner)
{
    pcDetails = new TfxPageControl(this);
    pcDetails->setParent(this);
    pcDetails->show();
    SetComponentName(pcDetails, QStringLiteral("pcDetails"));
    pcDetails->SetStyle(tsFlatButtons);
    SetControlAlign(pcDetails, alClient);
}

TfrDetailsWizard::~TfrDetailsWizard() = default;

IDataBase* TfrDetailsWizard::DataBase() const
{
    return database_ ? database_.query<IDataBase>().get() : nullptr;
}

int TfrDetailsWizard::PageCount() const { return pcDetails->PageCount(); }

TDetailsPage* TfrDetailsWizard::Pages(int index) const { return qobject_cast<TDetailsPage*>(pcDetails->Pages(index)); }

TDetailsPage* TfrDetailsWizard::ActivePage() const { return qobject_cast<TDetailsPage*>(pcDetails->ActivePage()); }

void TfrDetailsWizard::AssignCaption(QWidget* control, IXItem* item)
{
    auto* sheet = qobject_cast<TTabSheet*>(control);
    const Variant caption = item->get_Attr(QStringLiteral("CAPTION"));
    const QString current = sheet ? sheet->Caption() : control->windowTitle();
    if (isNullVar(caption)) {
        item->set_Attr(QStringLiteral("CAPTION"), Variant(current));
    } else if (sheet) {
        sheet->SetCaption(caption.ToString());
    } else {
        control->setWindowTitle(caption.ToString());
    }
}

bool TfrDetailsWizard::UpdateVisibility()
{
    visibleCount_ = 0;
    if (!items_)
        return false;
    TDetailsPage* active = ActivePage();
    bool activeVisible = active && active->TabVisible();
    for (int i = 0, n = items_->get_Count(); i < n; ++i) {
        IPtr<IXItem> child = items_->get_Items(i);
        TDetailsPage* page = FindPage(child.get());
        if (!page)
            continue;
        const bool visible = IsItemVisible(child.get());
        if (visible)
            ++visibleCount_;
        if (page == active)
            activeVisible = visible;
        else
            page->SetTabVisible(visible);
    }
    if (active)
        active->SetTabVisible(activeVisible);
    const bool any = visibleCount_ > 0;
    if (any && active && !activeVisible)
        active->Refresh();
    return any;
}

void TfrDetailsWizard::BuildPages()
{
    if (!items_ || items_->get_Count() == 0) {
        SetVisible(false);
        return;
    }
    for (int i = 0, n = items_->get_Count(); i < n; ++i) {
        IPtr<IXItem> child = items_->get_Items(i);
        TDetailsPage* page = FindPage(child.get());
        if (!page)
            page = CreatePage(pcDetails, child.get());
        if (page)
            AssignCaption(page, child.get());
    }
    SetVisible(UpdateVisibility());
}

void TfrDetailsWizard::Open(IDataBase* database, IXItem* items)
{
    if (!items) {
        SetVisible(false);
        return;
    }
    IPtr<IDataBase> db(database);
    if (!db) {
        try {
            db = DBSession()->GetDefaultDataBase();
        } catch (const Exception&) {
            db = nullptr;  // no session database: pages without data still work
        }
    }
    database_ = db ? IPtr<IUnknown>(db.get()) : IPtr<IUnknown>();
    items_ = items;
    BuildPages();
    if (db)
        Data_SetDataBase(this, db.get());
}

void TfrDetailsWizard::SetVisible(bool visible)
{
    frameVisible_ = visible;
    setVisible(visible);
    if (onVisible_)
        onVisible_(this, visible);
}

// ---------------------------------------------------------------------------------------------------------------------
TfrCardsDetailsWizard::TfrCardsDetailsWizard(QObject* AOwner) : TfrDetailsWizard(AOwner), params_(GetDumpIntf()) {}

TfrCardsDetailsWizard::~TfrCardsDetailsWizard()
{
    try {
        CloseAll();
    } catch (...) {
    }
}

TCardDetailsPage* TfrCardsDetailsWizard::CardPage(int index) const
{
    return qobject_cast<TCardDetailsPage*>(pcDetails->Pages(index));
}

QString TfrCardsDetailsWizard::ConfigPath() const
{
    return PagerStorageKey(prefix_ + QString::fromLatin1(metaObject()->className()));
}

QString TfrCardsDetailsWizard::ConfigName() const { return PagerStorageKey(storageKey_); }

void TfrCardsDetailsWizard::SetStorageKey(const QString& key)
{
    if (key != storageKey_)
        configStg_ = nullptr;
    storageKey_ = key;
}

IPersistStg* TfrCardsDetailsWizard::GetConfigStorage()
{
    if (!configStg_)
        GetPersistStgIntf(0, ConfigPath(), ConfigName(), configStg_);
    return configStg_.get();
}

bool TfrCardsDetailsWizard::IsItemVisible(IXItem* item)
{
    IPersistStg* stg = GetConfigStorage();
    Variant value;
    const QString id = item->get_Attr(QStringLiteral("ID")).IsNull() ? QString()
                                                                     : item->get_Attr(QStringLiteral("ID")).ToString();
    if (!stg || id.isEmpty() || !stg->ReadValue(id, value) || isNullVar(value))
        return true;
    try {
        return value.ToBool();
    } catch (const Exception&) {
        return true;
    }
}

TDetailsPage* TfrCardsDetailsWizard::FindPage(IXItem* item)
{
    const Variant id = item->get_Attr(QStringLiteral("ID"));
    for (int i = 0; i < pcDetails->PageCount(); ++i) {
        auto* page = qobject_cast<TDetailsPage*>(pcDetails->Pages(i));
        if (!page)
            continue;
        Variant key;
        page->GetKey(key);
        if (sameKey(key, id))
            return page;
    }
    return nullptr;
}

TDetailsPage* TfrCardsDetailsWizard::CreatePage(TPageControl* pageControl, IXItem* item)
{
    IPtr<IXItem> merged;
    if (item->get_Name() != QLatin1String("item") || !TfxViewPr::AddTest(item, params_.get(), merged)) {
        item->set_Attr(QStringLiteral("Skip"), Variant(true));
        return nullptr;
    }
    item->set_Attr(QStringLiteral("Skip"), Variant(false));
    auto* page = new TCardDetailsPage(DataBase(), Variant(item), pageControl);
    page->SetPageControl(pageControl);
    try {
        page->Init();
    } catch (...) {
        delete page;
        throw;
    }
    if (page->Site())
        page->Site()->SetParams(params_.get());
    page->OnShowPage = [this](TDetailsPage* p) {
        if (onPageShown_)
            onPageShown_(p);
    };
    if (page->Site() && master_)
        if (IPtr<IfxViewInstance> active = page->Site()->GetActiveView())
            active->SetOwnerView(master_.get());
    return page;
}

bool TfrCardsDetailsWizard::Configure()
{
    if (!TfmConfig::Execute(items_.get(), GetConfigStorage()))
        return false;
    SetVisible(UpdateVisibility());
    if (onChange_)
        onChange_(this);
    return true;
}

void TfrCardsDetailsWizard::RefreshActivePage()
{
    if (TDetailsPage* page = ActivePage())
        page->Refresh();
}

void TfrCardsDetailsWizard::InvalidatePages()
{
    for (int i = 0; i < pcDetails->PageCount(); ++i)
        if (TCardDetailsPage* page = CardPage(i))
            page->Invalidate();
}

void TfrCardsDetailsWizard::SetMasterView(IfxViewInstance* view)
{
    master_ = view;
    for (int i = 0; i < pcDetails->PageCount(); ++i)
        if (TCardDetailsPage* page = CardPage(i)) {
            if (page->View())
                page->View()->SetOwnerView(view);
            page->Invalidate();
        }
}

void TfrCardsDetailsWizard::ApplyDetailParams(IDump* params)
{
    for (int i = 0; i < pcDetails->PageCount(); ++i) {
        TCardDetailsPage* page = CardPage(i);
        if (!page || !page->Site())
            continue;
        if (IPtr<IfxViewInstance> active = page->Site()->GetActiveView()) {
            active->ApplyDetailParams(params);
            page->Invalidate();
        }
    }
}

void TfrCardsDetailsWizard::SelectByKey(const Variant& key)
{
    for (int i = 0; i < pcDetails->PageCount(); ++i) {
        auto* page = qobject_cast<TDetailsPage*>(pcDetails->Pages(i));
        Variant k;
        if (page) {
            page->GetKey(k);
            if (sameKey(k, key)) {
                pcDetails->SetActivePage(page);
                return;
            }
        }
    }
}

void TfrCardsDetailsWizard::CloseAll()
{
    for (int i = 0; i < pcDetails->PageCount(); ++i)
        if (TCardDetailsPage* page = CardPage(i))
            page->CloseSite();
}

Variant TfrCardsDetailsWizard::GetActiveKey() const
{
    TDetailsPage* page = ActivePage();
    if (!page)
        return Variant(Null);
    Variant key;
    page->GetKey(key);
    return key;
}

IPtr<IfxViewSite> TfrCardsDetailsWizard::GetActivePageSite() const
{
    if (auto* page = qobject_cast<TCardDetailsPage*>(pcDetails->ActivePage()))
        return IPtr<IfxViewSite>(page->Site());
    return {};
}

void TfrCardsDetailsWizard::HideAllViews()
{
    for (int i = 0; i < pcDetails->PageCount(); ++i)
        if (TCardDetailsPage* page = CardPage(i); page && page->Site())
            page->Site()->HideActive();
}

// ---------------------------------------------------------------------------------------------------------------------
TfmConfig::TfmConfig(QObject* AOwner) : TfxForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    setWindowTitle(_("Настройка вкладок"));
    Title()->SetCaption(_("Настройка "));
    Title()->SetVisible(true);
    Title()->Measure();
    const int top = Title()->Height() + 8;
    vtPagesList = NewCtrl<TfxVirtualTree>(this, QStringLiteral("vtPagesList"), QRect(8, top, 284, 220));
    {
        TVTMiscOptions misc = vtPagesList->TreeOptions()->MiscOptions();
        misc.Include(toCheckSupport);
        vtPagesList->TreeOptions()->SetMiscOptions(misc);
    }
    vtPagesList->OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, int, TVSTTextType, QString& text) {
        text = NodeText(int(node->Index));
    };
    NewOkCancel(this, QPoint(126, top + 228), _("Отмена"), btnOk, btnCancel);
    SetClientWidth(300);
    SetClientHeight(top + 262);
    InitForm();
}

void TfmConfig::Prepare(IXItem* items, IPersistStg* storage)
{
    storage_ = storage;
    entries_.clear();
    vtPagesList->Clear();
    if (!items)
        return;
    for (int i = 0, n = items->get_Count(); i < n; ++i) {
        IPtr<IXItem> child = items->get_Items(i);
        if (xmlTrue(child->get_Attr(QStringLiteral("Skip"))))
            continue;
        entries_.append(child);
        PVirtualNode node = vtPagesList->AddChild(nullptr);
        vtPagesList->SetCheckType(node, ctCheckBox);
        bool checked = true;
        Variant value;
        const Variant id = child->get_Attr(QStringLiteral("ID"));
        if (storage && !isNullVar(id) && storage->ReadValue(id.ToString(), value) && !isNullVar(value)) {
            try {
                checked = value.ToBool();
            } catch (const Exception&) {
                checked = true;
            }
        }
        vtPagesList->SetCheckState(node, checked ? csCheckedNormal : csUncheckedNormal);
    }
}

int TfmConfig::NodeCount() const { return int(entries_.size()); }

QString TfmConfig::NodeText(int index) const
{
    if (index < 0 || index >= entries_.size())
        return {};
    const Variant caption = entries_[index]->get_Attr(QStringLiteral("CAPTION"));
    return isNullVar(caption) ? QString() : caption.ToString();
}

namespace {
PVirtualNode nthNode(TfxVirtualTree* tree, int index)
{
    PVirtualNode node = tree->GetFirst();
    for (int i = 0; node && i < index; ++i)
        node = tree->GetNextSibling(node);
    return node;
}
}  // namespace

bool TfmConfig::NodeChecked(int index) const { return TBaseVirtualTree::IsChecked(nthNode(vtPagesList, index)); }

void TfmConfig::SetNodeChecked(int index, bool checked)
{
    if (PVirtualNode node = nthNode(vtPagesList, index))
        vtPagesList->SetCheckState(node, checked ? csCheckedNormal : csUncheckedNormal);
}

void TfmConfig::StoreChecks()
{
    if (!storage_)
        return;
    for (int i = 0; i < entries_.size(); ++i) {
        const Variant id = entries_[i]->get_Attr(QStringLiteral("ID"));
        if (!isNullVar(id))
            storage_->WriteValue(id.ToString(), Variant(NodeChecked(i)));
    }
}

bool TfmConfig::Execute(IXItem* items, IPersistStg* storage)
{
    QPointer<TfmConfig> dlg = new TfmConfig(nullptr);
    bool ok = false;
    try {
        dlg->Prepare(items, storage);
        ok = dlg->ShowModal() == mrOk;
        if (ok)
            dlg->StoreChecks();
    } catch (...) {
        delete dlg.data();
        throw;
    }
    delete dlg.data();
    return ok;
}
