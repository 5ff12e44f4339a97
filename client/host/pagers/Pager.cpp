#include "Pager.h"

#include "ActnList.h"
#include "AppServ.h"
#include "Exceptions.h"
#include "FxVTCtrls.h"
#include "LcLib.h"
#include "Menus.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysServ.h"
#include "SysStr.h"
#include "XData.h"
#include "fxComCtrls.h"
#include "fxStdCtrls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kViewEventCode = 20090617;
constexpr int kSelectorWidth = 160;

bool isNullVar(const Variant& v) { return v.IsEmptyOrNull(); }

bool xmlFalse(const Variant& v)
{
    return !isNullVar(v) && v.ToString().trimmed().compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0;
}

bool xmlTrue(const Variant& v)
{
    return !isNullVar(v) && v.ToString().trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// The pictures of the selector's states: 0 the page, 1 unread or with data, 2 a group set, 3 read.
QImage selectorPicture(const QColor& color, bool page)
{
    QImage image(14, 14, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color.darker(150));
    p.setBrush(color);
    if (page)
        p.drawRect(2, 1, 9, 11);
    else
        p.drawEllipse(2, 2, 9, 9);
    return image;
}

TAction* newAction(TActionList* list, QObject* owner, const QString& name, const QString& caption,
                   const QString& category)
{
    auto* action = new TAction(owner);
    SetComponentName(action, name);
    action->setText(caption);
    if (!category.isEmpty())
        action->SetCategory(category);
    action->SetActionList(list);
    return action;
}

IPtr<IfxViewInstance> viewOf(TCardDetailsPage* page) { return IPtr<IfxViewInstance>(page ? page->View() : nullptr); }

// An interface of a view's control: the control's own class, else through its interface base.
template <class T>
IPtr<T> controlIntf(QWidget* control)
{
    if (!control)
        return {};
    if (auto* direct = dynamic_cast<T*>(control))
        return IPtr<T>(direct);
    if (auto* unknown = dynamic_cast<IUnknown*>(control))
        return IPtr<IUnknown>(unknown).query<T>();
    return {};
}

QString parentFormCaption(QWidget* w)
{
    QWidget* window = w ? w->window() : nullptr;
    return window ? window->windowTitle() : QString();
}

}  // namespace

TfrPager::TfrPager(QObject* AOwner) : TFrame(AOwner)
{
    layData = new TCustomControl(this);
    layData->setParent(this);
    SetComponentName(layData, QStringLiteral("layData"));
    layData->show();
    layData->installEventFilter(this);

    trvSelector = new TfxVirtualTree(this);
    trvSelector->setParent(layData);
    SetComponentName(trvSelector, QStringLiteral("trvSelector"));
    TVirtualTreeColumn* column = trvSelector->Header()->Columns()->Add();
    column->Text = _("Имя фильтра");
    column->Width = kSelectorWidth;
    {
        TVTPaintOptions paint = trvSelector->TreeOptions()->PaintOptions();
        paint.Include(toShowTreeLines);
        trvSelector->TreeOptions()->SetPaintOptions(paint);
    }
    trvSelector->installEventFilter(this);

    TitleBar = new TfxTitleBar(this);
    TitleBar->setParent(layData);
    SetComponentName(TitleBar, QStringLiteral("TitleBar"));
    QFont bold = TitleBar->font();
    bold.setBold(true);
    TitleBar->setFont(bold);
    TitleBar->setVisible(false);

    pnCards = new TfxPanel(this);
    pnCards->setParent(layData);
    SetComponentName(pnCards, QStringLiteral("pnCards"));
    pnCards->show();
    static_cast<TPanel*>(pnCards)->BevelOuter = bvNone;

    mnuSelectorItems = new TPopupMenu(this);
    SetComponentName(mnuSelectorItems, QStringLiteral("mnuSelectorItems"));
    mnuShortCuts = new TPopupMenu(this);
    SetComponentName(mnuShortCuts, QStringLiteral("mnuShortCuts"));
    TitleBar->SetDropDownMenu(mnuSelectorItems);

    ActionList = new TActionList(this);
    SetComponentName(ActionList, QStringLiteral("ActionList"));
    const QString selector = QStringLiteral("selector");
    actResetData = newAction(ActionList, this, QStringLiteral("actResetData"), _("Сброс данных"), selector);
    actShowSelectorSep = newAction(ActionList, this, QStringLiteral("actShowSelectorSep"), QStringLiteral("-"), selector);
    actSpecConfig = newAction(ActionList, this, QStringLiteral("actSpecConfig"), _("Настройка вкладок..."), selector);
    actSpecConfig->SetHint(_("Настройка"));
    actShowSelector = newAction(ActionList, this, QStringLiteral("actShowSelector"), _("Показать селектор"), selector);
    actShowSelector->setCheckable(true);
    actShowSelector->SetChecked(true);
    actSep1 = newAction(ActionList, this, QStringLiteral("actSep1"), QStringLiteral("-"), selector);
    actSelectView = newAction(ActionList, this, QStringLiteral("actSelectView"), _("Выбор режима просмотра"), QString());

    actSelectView->OnExecute = [this](QObject*) { TitleBar->DropDown(); };
    actShowSelector->OnExecute = [this](QObject*) {
        // a menu's trigger has toggled the check already; a direct execution toggles it here
        if (actShowSelector->isChecked() == trvSelector->isVisibleTo(layData))
            actShowSelector->SetChecked(!actShowSelector->isChecked());
        trvSelector->setVisible(actShowSelector->isChecked());
        layoutParts();
    };
    actSpecConfig->OnExecute = [this](QObject*) { wizard_->Configure(); };
    actResetData->OnExecute = [this](QObject*) { resetData(); };
    actResetData->OnUpdate = [this](QObject*) {
        auto* page = qobject_cast<TCardDetailsPage*>(wizard_->ActivePage());
        IPtr<IfxViewInstance> view = viewOf(page);
        actResetData->setEnabled(page && view && view->GetControl() && (page->State & psStateRead));
    };

    wizard_ = new TfrCardsDetailsWizard(this);
    wizard_->setParent(pnCards);
    SetComponentName(wizard_, QStringLiteral("frDetails"));
    SetControlAlign(wizard_, alClient);
    if (AOwner)
        wizard_->SetStoragePrefix(QString::fromLatin1(AOwner->metaObject()->className()));
    wizard_->SetOnChange([this](TfrDetailsWizard*) { buildSelector(openAll_); });
    wizard_->SetOnPageShown([this](TDetailsPage* page) { pageShown(page); });
    wizard_->SetOnShowPage([this](TfrDetailsWizard*, bool visible) {
        pnCards->setVisible(visible);
        layoutParts();
    });

    // the selector actions on the short-cut menu
    if (mnuShortCuts->Items()->Count() > 0) {
        auto* sep = new TMenuItem(this);
        sep->SetCaption(QStringLiteral("-"));
        mnuShortCuts->Items()->Add(sep);
    }
    for (int i = 0; i < ActionList->ActionCount(); ++i) {
        auto* action = qobject_cast<TCustomAction*>(ActionList->Actions(i));
        if (!action || action->Category() != selector)
            continue;
        auto* item = new TMenuItem(this);
        item->SetAction(action);
        mnuShortCuts->Items()->Add(item);
    }
    layData->SetPopupMenu(mnuShortCuts);
    Form_InitActions(this);

    SelectorImages = new TCustomImageList(this);
    SelectorImages->SetWidth(14);
    SelectorImages->SetHeight(14);
    SelectorImages->Add(selectorPicture(QColor(0xFF, 0xFF, 0xFF), true));
    SelectorImages->Add(selectorPicture(QColor(0xC0, 0xC0, 0xC0), false));
    SelectorImages->Add(selectorPicture(QColor(0x40, 0x90, 0xE0), false));
    SelectorImages->Add(selectorPicture(QColor(0x40, 0xB0, 0x40), false));
    trvSelector->SetImages(SelectorImages);

    trvSelector->OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, int, TVSTTextType, QString& text) {
        TCardDetailsPage* page = SelectorNodePage(int(node->Index));
        text = page ? page->Caption() : QString();
    };
    trvSelector->OnGetImageIndex = [this](TBaseVirtualTree*, PVirtualNode node, TVTImageKind kind, int, bool&,
                                          int& index) {
        TCardDetailsPage* page = SelectorNodePage(int(node->Index));
        if (!page)
            return;
        if (kind == ikNormal)
            index = StateImageOf(page->State);
        else if (kind == ikSelected)
            index = pnCards->isAncestorOf(QApplication::focusWidget()) ? 0 : StateImageOf(page->State);
    };
    trvSelector->OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode node, int) { selectorFocusChanged(node); };
    trvSelector->OnChecked = [this](TBaseVirtualTree*, PVirtualNode node) { selectorFocusChanged(node); };
    resize(400, 300);
    layoutParts();
}

TfrPager::~TfrPager()
{
    eventPoint_ = nullptr;
    // the pages' sites tell their owner (this frame) of the views they close: close them while it is whole
    try {
        wizard_->CloseAll();
    } catch (...) {
    }
}

HRESULT TfrPager::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IUnknown::IID || iid == IfxEventHandler::IID)
        *obj = static_cast<IfxEventHandler*>(this);
    else if (iid == IfxViewHook::IID)
        *obj = static_cast<IfxViewHook*>(this);
    else if (iid == IfxViewHost::IID)
        *obj = static_cast<IfxViewHost*>(this);
    else if (iid == IfxViewNotify::IID)
        *obj = static_cast<IfxViewNotify*>(this);
    else {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

// ---- layout

void TfrPager::layoutParts()
{
    layData->setGeometry(rect());
    const QRect r = layData->rect();
    int x = 0;
    if (trvSelector->isVisibleTo(layData)) {
        const int w = qMin(qMax(trvSelector->width(), 60), qMax(60, r.width() / 2));
        trvSelector->setGeometry(0, 0, w, r.height());
        if (trvSelector->Header()->Columns()->Count() > 0)  // the one column fills the tree
            trvSelector->Header()->Columns()->Items(0)->Width = qMax(20, trvSelector->viewport()->width());
        x = w + 4;
    }
    int y = 0;
    if (TitleBar->isVisibleTo(layData)) {
        TitleBar->AdjustBounds(false);
        const int h = qMax(TitleBar->height(), QFontMetrics(TitleBar->font()).height() + 8);
        TitleBar->setGeometry(x, 0, qMax(0, r.width() - x), h);
        y = h + 2;
    }
    pnCards->setGeometry(x, y, qMax(0, r.width() - x), qMax(0, r.height() - y));
    wizard_->setGeometry(pnCards->rect());
}

void TfrPager::resizeEvent(QResizeEvent* e)
{
    TFrame::resizeEvent(e);
    layoutParts();
}

bool TfrPager::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == trvSelector && e->type() == QEvent::FocusIn) {
        if (PVirtualNode node = trvSelector->FocusedNode())
            ReadPageState(SelectorNodePage(int(node->Index)));
    }
    if (watched == layData && e->type() == QEvent::Resize) {
        const QRect r = layData->rect();
        (void)r;
    }
    return TFrame::eventFilter(watched, e);
}

void TfrPager::contextMenuEvent(QContextMenuEvent* e)
{
    // a request on the frame itself is handled here and goes no further
    e->accept();
}

bool TfrPager::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            if (e->type() == QEvent::KeyPress)
                cycleViews(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            e->accept();
            return true;
        }
    }
    return TFrame::event(e);
}

void TfrPager::cycleViews(bool forward)
{
    // The next or previous view of the active page's site is worked out; switching to it is not done.
    IPtr<IfxViewSite> site = GetActivePageSite();
    if (!site || site->Count() == 0)
        return;
    const int count = site->Count();
    int index = site->GetActiveIndex();
    index = forward ? (index + 1) % count : (index - 1 + count) % count;
    if (IPtr<IfxViewInstance> view = site->GetView(index))
        (void)view->GetID();
}

void TfrPager::SetTitleBarVisible(bool visible)
{
    titleBarEnabled_ = visible;
    TitleBar->setVisible(visible && wizard_->VisibleCount() > 1);
    layoutParts();
}

void TfrPager::SetInfoText(const QString& text) { TitleBar->Info()->SetText(text); }

IDump* TfrPager::GetParams() const { return wizard_->Params(); }

IPtr<IfxViewSite> TfrPager::GetActivePageSite() const { return wizard_->GetActivePageSite(); }

void TfrPager::SetStorageKey(const QString& key) { wizard_->SetStorageKey(key); }

void TfrPager::RefreshActivePage() { wizard_->RefreshActivePage(); }

void TfrPager::InvalidatePages() { wizard_->InvalidatePages(); }

QString TfrPager::GetCaption(const QString& defaultCaption) const
{
    if (!description_)
        return defaultCaption;
    IPtr<IXItem> caption;
    if (!description_->FindItem(QStringLiteral("caption"), caption) || !caption)
        return defaultCaption;
    const Variant value = caption->get_Value();
    return isNullVar(value) ? defaultCaption : _(value.ToString());
}

bool TfrPager::GetPageStorage(const QString& storageName, IXItem* item, IPtr<IPersistStg>& storage)
{
    storage = nullptr;
    const Variant id = item ? item->get_Attr(QStringLiteral("id")) : Variant();
    const QString sub = GUID31(isNullVar(id) ? QString() : id.ToString());
    return GetPersistStgIntf(1, storageName, sub, storage);
}

bool TfrPager::GetStorage(const QString& storageName, IPtr<IPersistStg>& storage) const
{
    return GetPageStorage(storageName, description_.get(), storage);
}

TCardDetailsPage* TfrPager::PageByViewID(const QString& viewID) const
{
    for (int i = 0; i < wizard_->PageCount(); ++i) {
        TCardDetailsPage* page = wizard_->CardPage(i);
        if (!page)
            continue;
        Variant key;
        page->GetKey(key);
        if (!isNullVar(key) && key.ToString().compare(viewID, Qt::CaseInsensitive) == 0)
            return page;
    }
    return nullptr;
}

int TfrPager::StateImageOf(quint32 state)
{
    if (!(state & psStateRead))
        return 1;
    if (state & psGroupSet)
        return 2;
    if (state & psDataSet)
        return 1;
    return 3;
}

bool TfrPager::SelectorShown() const { return trvSelector->isVisibleTo(const_cast<TfrPager*>(this)); }

int TfrPager::SelectorNodeCount() const { return int(trvSelector->RootNodeCount()); }

TCardDetailsPage* TfrPager::SelectorNodePage(int index) const
{
    const QList<QPointer<TCardDetailsPage>>& pages = nodePages_;
    return index >= 0 && index < pages.size() ? pages[index].data() : nullptr;
}

QString TfrPager::SelectorNodeText(int index) const
{
    TCardDetailsPage* page = SelectorNodePage(index);
    return page ? page->Caption() : QString();
}

TVirtualNode* TfrPager::nodeOfPage(TDetailsPage* page) const
{
    PVirtualNode node = trvSelector->GetFirst();
    for (int i = 0; node; ++i, node = trvSelector->GetNextSibling(node))
        if (SelectorNodePage(i) == page)
            return node;
    return nullptr;
}

// ---- opening

void TfrPager::Open(IXItem* description, IDump* params, IPersistStg* storage, bool openAll)
{
    trvSelector->setVisible(false);
    openAll_ = openAll;
    description_ = description;
    if (params)
        Dump_Assign(wizard_->Params(), params, QString());
    IPtr<IXItem> options;
    if (description->FindItem(QStringLiteral("options"), options) && options) {
        if (xmlFalse(options->get_Attr(QStringLiteral("selector"))))
            actShowSelector->SetChecked(false);
        if (xmlTrue(options->get_Attr(QStringLiteral("select_mode"))))
            wizard_->Params()->set_ByName(QStringLiteral("__view.select_mode__"), Variant(true));
    }
    IPtr<IXItem> items = FindXItem(description, QStringLiteral("items"), true);
    wizard_->Open(nullptr, items.get());
    buildSelector(openAll);
    if (storage) {
        if (!openAll) {
            for (int i = 0; i < wizard_->PageCount(); ++i) {
                TCardDetailsPage* page = wizard_->CardPage(i);
                if (!page || !page->View())
                    continue;
                Variant value;
                if (storage->ReadValue(QStringLiteral("s:") + page->View()->GetID(), value) && !isNullVar(value)) {
                    try {
                        page->State = quint32(value.ToInt());
                    } catch (const Exception&) {
                    }
                }
            }
        }
        GetPersistObjs(storage, {wizard_, ActionList, trvSelector});
        Variant shown;
        if (storage->ReadValue(actShowSelector->objectName(), shown) && !isNullVar(shown))
            actShowSelector->SetChecked(shown.ToInt() > 0);
        else  // nothing stored: the description's option stands
            actShowSelector->SetChecked(actShowSelector->isChecked() && wizard_->VisibleCount() > 1);
        Variant focus;
        if (storage->ReadValue(QStringLiteral("focus_id"), focus) && !isNullVar(focus)) {
            wizard_->SelectByKey(focus);
        } else if (wizard_->PageCount() > 0) {
            wizard_->pcDetails->SetActivePage(nullptr);
            for (int i = 0; i < wizard_->PageCount(); ++i)
                if (wizard_->Pages(i)->TabVisible()) {
                    wizard_->pcDetails->SetActivePage(wizard_->Pages(i));
                    break;
                }
        }
        trvSelector->setVisible(actShowSelector->isChecked() && SelectorNodeCount() >= 2);
    }
    if (!wizard_->ActivePage())  // a page control shows no page until one is made active
        for (int i = 0; i < wizard_->PageCount(); ++i)
            if (wizard_->Pages(i)->TabVisible()) {
                wizard_->pcDetails->SetActivePage(wizard_->Pages(i));
                break;
            }
    actSpecConfig->setVisible(true);
    layoutParts();
}

void TfrPager::buildSelector(bool openAll)
{
    TitleBar->setVisible(wizard_->VisibleCount() > 1 && titleBarEnabled_);
    trvSelector->BeginUpdate();
    trvSelector->Clear();
    nodePages_.clear();
    mnuSelectorItems->Items()->Clear();
    IXItem* items = wizard_->Items();
    int pages = 0;
    for (int i = 0, n = items ? items->get_Count() : 0; i < n; ++i) {
        IPtr<IXItem> child = items->get_Items(i);
        auto* page = qobject_cast<TCardDetailsPage*>(wizard_->FindPage(child.get()));
        if (!xmlFalse(child->get_Attr(QStringLiteral("Skip"))) || !page || !page->TabVisible()) {
            if (child->get_Name() == QLatin1String("separator")) {
                auto* sep = new TMenuItem(this);
                sep->SetCaption(QStringLiteral("-"));
                mnuSelectorItems->Items()->Add(sep);
            }
            continue;
        }
        ++pages;
        PVirtualNode node = trvSelector->AddChild(nullptr);
        nodePages_.append(page);
        trvSelector->SetMultiLine(node, true);
        const int textWidth = qMax(20, kSelectorWidth - trvSelector->Indent() - 8 - SelectorImages->Width() - 2);
        const QRect bounds = QFontMetrics(trvSelector->font())
                                 .boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, page->Caption());
        trvSelector->SetNodeHeight(node, qMax(bounds.height() + 2, trvSelector->DefaultNodeHeight()));
        auto* menuItem = new TMenuItem(this);
        menuItem->SetCaption(page->Caption());
        menuItem->SetRadioItem(true);
        menuItem->SetGroupIndex(3);
        menuItem->SetTag(page->PageIndex());
        const Variant shortcut = child->get_Attr(QStringLiteral("shortcut"));
        if (!isNullVar(shortcut))
            menuItem->SetShortCut(TextToShortCut(shortcut.ToString()));
        QPointer<TCardDetailsPage> target(page);
        menuItem->OnClick = [this, target](QObject* sender) {
            if (auto* mi = qobject_cast<TMenuItem*>(sender))
                mi->SetChecked(true);
            if (target)
                activatePageIndex(target->PageIndex());
        };
        mnuSelectorItems->Items()->Add(menuItem);
        if (openAll) {
            page->Refresh();
            ReadPageState(page);
        }
    }
    trvSelector->EndUpdate();
    if (pages < 2)
        actShowSelector->SetChecked(false);
    trvSelector->setVisible(actShowSelector->isChecked());
    layoutParts();
}

void TfrPager::activatePageIndex(int index)
{
    if (index >= 0 && index < wizard_->PageCount())
        wizard_->pcDetails->SetActivePage(wizard_->Pages(index));
}

void TfrPager::selectorFocusChanged(TVirtualNode* node)
{
    if (selectorSync_ || !node || !trvSelector->hasFocus())
        return;
    TCardDetailsPage* page = SelectorNodePage(int(node->Index));
    if (!page)
        return;
    wizard_->pcDetails->SetActivePage(page);
    // relayout by nudging the tree's width
    trvSelector->resize(trvSelector->width() + 1, trvSelector->height());
    trvSelector->resize(trvSelector->width() - 1, trvSelector->height());
}

void TfrPager::pageShown(TDetailsPage* page)
{
    TitleBar->SetCaption(page->Caption());
    for (int i = 0; i < mnuSelectorItems->Items()->Count(); ++i) {
        TMenuItem* item = mnuSelectorItems->Items()->Items(i);
        if (!item->IsLine() && item->Tag() == page->PageIndex())
            item->SetChecked(true);
    }
    if (focusedPage_ && focusedPage_ != page)
        ReadPageState(qobject_cast<TCardDetailsPage*>(focusedPage_.data()));
    focusedPage_ = page;
    Variant key;
    page->GetKey(key);
    TCardDetailsPage* target = isNullVar(key) ? nullptr : PageByViewID(key.ToString());
    if (PVirtualNode node = nodeOfPage(target ? target : page)) {
        selectorSync_ = true;
        trvSelector->ClearSelection();
        trvSelector->SetFocusedNode(node);
        trvSelector->SetSelected(node, true);
        selectorSync_ = false;
    }
}

void TfrPager::ReadPageState(TCardDetailsPage* page)
{
    if (!page)
        return;
    IPtr<IfxViewInstance> view = viewOf(page);
    QWidget* control = view ? view->GetControl() : nullptr;
    IPtr<IfxViewData2> data = controlIntf<IfxViewData2>(control);
    if (!data)
        return;
    int flags = 0;
    data->GetDataFlags(flags);
    page->State = quint32(flags) | psStateRead;
    if (PVirtualNode node = nodeOfPage(page))
        trvSelector->InvalidateNode(node);
}

void TfrPager::resetData()
{
    auto* page = qobject_cast<TCardDetailsPage*>(wizard_->ActivePage());
    IPtr<IfxViewInstance> view = viewOf(page);
    QWidget* control = view ? view->GetControl() : nullptr;
    if (!control || !(page->State & psStateRead))
        return;
    IPtr<IfxViewData2> data = controlIntf<IfxViewData2>(control);
    if (!data)
        return;
    data->ClearData();
    ReadPageState(page);
    page->Invalidate();
    page->Refresh();
}

// ---- storing

void TfrPager::SaveAndClose(IPersistStg* storage)
{
    if (storage) {
        PutPersistObjs(storage, {wizard_, ActionList, trvSelector});
        storage->WriteValue(actShowSelector->objectName(), Variant(actShowSelector->isChecked() ? 1 : 0));
        if (wizard_->ActivePage()) {
            const Variant key = wizard_->GetActiveKey();
            if (!isNullVar(key))
                storage->WriteValue(QStringLiteral("focus_id"), key);
        }
        auto* form = qobject_cast<TForm*>(window());
        if (form && form->ModalResult() == mrOk) {
            for (int i = 0; i < wizard_->PageCount(); ++i) {
                TCardDetailsPage* page = wizard_->CardPage(i);
                if (page && page->View() && (page->State & psStateRead))
                    storage->WriteValue(QStringLiteral("s:") + page->View()->GetID(), Variant(int(page->State)));
            }
        }
    }
    wizard_->CloseAll();
}

// ---- checking and collecting

void TfrPager::Validate(IDump* params)
{
    IPtr<IDump> bag = GetDumpIntf();
    if (params)
        Dump_Assign(bag.get(), params, QString());
    IPtr<IfxErrList> list;
    GetErrListIntf(this, parentFormCaption(this), list);
    bag->set_ByName(QStringLiteral("__errlist__"), Variant(list));
    for (int i = 0; i < wizard_->PageCount(); ++i) {
        TCardDetailsPage* page = wizard_->CardPage(i);
        IPtr<IfxViewInstance> view = viewOf(page);
        if (!view)
            continue;
        if (!view->GetControl())
            view->Open(nullptr);
        ReadPageState(page);
        list->Add(QString());
        view->Notify(102, bag.get());
    }
    if (params)
        for (int i = 0; i < bag->get_Count(); ++i) {
            const QString name = bag->get_Name(i);
            if (!name.startsWith(QLatin1String("__")))
                params->set_ByName(name, bag->get_Value(i));
        }
    list->Show(1);
}

void TfrPager::Apply(IDump* params, IDump* result)
{
    IPtr<IDump> bag = GetDumpIntf();
    if (params)
        Dump_Assign(bag.get(), params, QString());
    if (result)
        bag->set_ByName(QStringLiteral("__result__"), Variant(result));
    quint32 total = 0;
    for (int i = 0; i < wizard_->PageCount(); ++i) {
        TCardDetailsPage* page = wizard_->CardPage(i);
        if (!page)
            continue;
        IPtr<IfxViewInstance> view = viewOf(page);
        if (result && (!view || !view->IsActive())) {
            page->Invalidate();
            page->Refresh();
            ReadPageState(page);
        }
        if (view) {
            view->Notify(103, bag.get());
            // the state read when the page was last shown or focused may be older than what was entered since
            if (result)
                ReadPageState(page);
        }
        if (result) {
            bool written = false;
            if (view && (!(page->State & psStateRead) || (page->State & (psDataSet | psGroupSet)))) {
                IPtr<IDump> data;
                view->GetViewData(data);
                if (data && data->get_Count() > 0) {
                    const QString id = view->GetID();
                    for (int j = 0; j < data->get_Count(); ++j)
                        result->set_ByName(id + data->get_Name(j), data->get_Value(j));
                    written = true;
                }
            }
            if (!written && Dump_IfDef(wizard_->Params(), QStringLiteral("__view.select_mode__")))
                DIE(page->Caption() + QStringLiteral("\r\n") + _("Нет данных для выбора"));
        }
        total |= page->State;
    }
    if (result)
        result->set_ByName(QStringLiteral("pager.state"), Variant(int(total)));
    if (params) {
        for (int i = 0; i < bag->get_Count(); ++i) {
            const QString name = bag->get_Name(i);
            if (!name.startsWith(QLatin1String("__")))
                params->set_ByName(name, bag->get_Value(i));
        }
        params->set_ByName(QStringLiteral("pager.state"), Variant(int(total)));
    }
}

// ---- view framework

bool TfrPager::hasMasterView(IPtr<IfxViewInstance>& frameView, IPtr<IfxViewInstance>& master) const
{
    frameView = VInst(const_cast<TfrPager*>(this), false);
    master = frameView ? frameView->GetOwnerView() : IPtr<IfxViewInstance>();
    return frameView && master;
}

void TfrPager::Notify(int kind, IfxViewInstance* view, IDump* params)
{
    IPtr<IfxViewInstance> own = VInst(this, false);
    if (view && own && own.get() == view && kind > 0)
        ViewNotify(kind, view, params);
    else
        ViewHook(kind, view, params);
}

void TfrPager::ViewNotify(int kind, IfxViewInstance*, IDump*)
{
    IPtr<IfxViewInstance> frameView, master;
    switch (kind) {
    case vnOpen:
        if (hasMasterView(frameView, master)) {
            if (!eventPoint_) {
                IPtr<IfxEventHost> host = EventHost();
                host->CreateEventPoint(this, eventPoint_);
            }
            wizard_->ApplyDetailParams(wizard_->Params());
            if (auto* page = qobject_cast<TCardDetailsPage*>(wizard_->ActivePage()))
                if (!page->Site() || !page->Site()->GetActiveView())
                    page->Refresh();
        }
        break;
    case vnShow:
        if (hasMasterView(frameView, master) || frameView) {
            wizard_->SetMasterView(frameView ? frameView->GetOwnerView().get() : nullptr);
            wizard_->ApplyDetailParams(wizard_->Params());
            wizard_->RefreshActivePage();
        }
        break;
    case vnDone:
        eventPoint_ = nullptr;
        wizard_->HideAllViews();
        break;
    default:
        break;
    }
}

void TfrPager::ViewHook(int kind, IfxViewInstance* view, IDump*)
{
    if (!view)
        return;
    if (kind == vnShow) {
        if (TCardDetailsPage* page = PageByViewID(view->GetID()))
            if (wizard_->pcDetails->ActivePage() != page)
                wizard_->pcDetails->SetActivePage(page);
    } else if (kind == vnDone) {
        for (int i = 0; i < wizard_->PageCount(); ++i)
            if (TCardDetailsPage* page = wizard_->CardPage(i); page && page->View() == view)
                ReadPageState(page);
    }
}

void TfrPager::HandleEvent(int code, const QString&, IDump* params)
{
    if (code != kViewEventCode || !params)
        return;
    IPtr<IfxViewInstance> frameView, master;
    if (!hasMasterView(frameView, master))
        return;
    IPtr<IfxViewInstance> eventView;
    for (int i = 0; i < params->get_Count() && !eventView; ++i) {
        const Variant v = params->get_Value(i);
        if (v.VarType() == varUnknown)
            if (IPtr<IUnknown> unk = v.ToInterface())
                eventView = unk.query<IfxViewInstance>();
    }
    if (!eventView || eventView.get() != master.get())
        return;
    auto* page = qobject_cast<TCardDetailsPage*>(wizard_->ActivePage());
    if (!page || !page->Site() || !page->Site()->GetActiveView())
        return;
    wizard_->ApplyDetailParams(wizard_->Params());
    wizard_->RefreshActivePage();
}
