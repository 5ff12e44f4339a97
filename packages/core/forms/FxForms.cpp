#include "FxForms.h"

#include "AppServ.h"
#include "LcLib.h"
#include "SysIntf.h"
#include "SysServ.h"

#include <QApplication>
#include <QRegularExpression>

TActivateCtrlProc FActivateCtrlProc;
TfxAppStyle* AppStyle = nullptr;

namespace {
int textHeightWg(const QFont& font)
{
    return QFontMetrics(font).height();
}

void trace(const QString& operation, const QString& name, const QString& className)
{
    if (!TfxSysMonitor::Active())
        return;
    int id = 0;
    TfxSysMonitor::TraceStart(QStringLiteral("form"), operation, name + u' ' + className, QString(), id);
}

// The creation trace waits for the end of construction, when the form's own class is known.
const QEvent::Type TraceCreateEvent = QEvent::Type(QEvent::registerEventType());
}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
TfxFormTitle::TfxFormTitle(TfxCustomForm* form) : QObject(form), form_(form) {}

void TfxFormTitle::SetCaption(const QString& value)
{
    if (caption_ == value)
        return;
    caption_ = value;
    form_->InvalidateTitle();
}

void TfxFormTitle::SetInfo(const QString& value)
{
    if (info_ == value)
        return;
    info_ = value;
    form_->InvalidateTitle();
}

void TfxFormTitle::SetEdge(bool value)
{
    if (edge_ == value)
        return;
    edge_ = value;
    form_->UpdateTitle();
}

void TfxFormTitle::SetStyle(TfxFormTitleStyle value)
{
    if (style_ == value)
        return;
    style_ = value;
    form_->UpdateTitle();
}

void TfxFormTitle::SetVisible(bool value)
{
    if (visible_ == value)
        return;
    visible_ = value;
    if (value) {
        Measure();
        form_->UpdateTitle();
    } else {
        AlignControls(form_);
        form_->update();
    }
}

void TfxFormTitle::Assign(const TfxFormTitle* source)
{
    if (!source || source == this)
        return;
    caption_ = source->caption_;
    info_ = source->info_;
    edge_ = source->edge_;
    style_ = source->style_;
    SetVisible(source->visible_);
    form_->UpdateTitle();
}

void TfxFormTitle::Measure()
{
    const int h = textHeightWg(form_->font());
    height_ = style_ == tsInfoBottom ? 3 * h + 2 : 2 * h;
    if (edge_)
        height_ += 2;
}

void TfxFormTitle::AdjustWidth()
{
    QFont bold = form_->font();
    bold.setBold(true);
    const int need = qMax(QFontMetrics(bold).horizontalAdvance(caption_) + 8,
                          QFontMetrics(form_->font()).horizontalAdvance(info_) + 24) + 8;
    form_->SetClientWidth(qMax(form_->ClientWidth(), need));
}

// ---------------------------------------------------------------------------------------------------------------------
TfxCustomForm::TfxCustomForm(QObject* AOwner) : TForm(AOwner), title_(new TfxFormTitle(this))
{
    AutoScroll = false;
    Scaled = false;
    SetColor(DrawTheme()->FaceColor());
    QFont f = font();
    SetFontHeight(f, -11);
    setFont(f);
    HelpContext = 1;
    ShowHint = true;
    KeyPreview = true;
    SetPosition(poScreenCenter);
    QCoreApplication::postEvent(this, new QEvent(TraceCreateEvent));
}

void TfxCustomForm::traceCreate()
{
    if (traced_)
        return;
    traced_ = true;
    className_ = QString::fromLatin1(metaObject()->className());
    trace(QStringLiteral("create"), objectName(), className_);
}

TfxCustomForm::~TfxCustomForm()
{
    traceCreate();
    trace(QStringLiteral("destroy"), objectName(), className_);
    if (oleLink_)
        oleLink_->OnDestroy();
    if (oleLink_)
        oleLink_->_Release();
}

void TfxCustomForm::CreateFromResource()
{
    TForm::CreateFromResource();
    traceCreate();
    OldCreateOrder = true;
    ownedByIntf_ = true;
}

HRESULT TfxCustomForm::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    *obj = GetInterfaceEntry(iid);
    if (!*obj)
        return E_NOINTERFACE;
    _AddRef();
    return S_OK;
}

void* TfxCustomForm::GetInterfaceEntry(const GUID& iid)
{
    if (iid == IUnknown::IID)
        return static_cast<IUnknown*>(this);
    return nullptr;
}

int32_t TfxCustomForm::_AddRef()
{
    return ++refCount_;
}

int32_t TfxCustomForm::_Release()
{
    const int32_t r = --refCount_;
    if (r == 0 && ownedByIntf_)
        FreeComponent(this);
    return r;
}

bool TfxCustomForm::TitleVisible() const
{
    return title_ && title_->Visible() && !isMinimized();
}

TRect TfxCustomForm::TitleRect() const
{
    QRect r = rect();
    const_cast<TfxCustomForm*>(this)->TForm::AdjustClientRect(r);
    return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + title_->Height());
}

void TfxCustomForm::AdjustClientRect(QRect& rect)
{
    TForm::AdjustClientRect(rect);
    if (TitleVisible()) {
        if (title_->Height() == 0)
            title_->Measure();
        rect.setTop(rect.top() + title_->Height());
    }
}

void TfxCustomForm::DrawTitle(TCanvas* canvas)
{
    if (!TitleVisible())
        return;
    const TRect band = TitleRect();
    const int h = textHeightWg(font());
    canvas->Brush.Color = clWindow;
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(band);
    if (title_->Edge()) {
        canvas->Brush.Color = clGray;
        canvas->FillRect(TRect(band.Left, band.Bottom - 3, band.Right, band.Bottom - 1));
    }
    QFont bold = font();
    bold.setBold(true);
    canvas->Font = bold;
    canvas->FontColor = clWindowText;
    canvas->Brush.Style = bsClear;
    canvas->TextOut(band.Left + 8, band.Top + h / 2, title_->Caption());
    const int captionWidth = canvas->TextWidth(title_->Caption());
    canvas->Font = font();
    TRect info;
    int align = Qt::AlignVCenter | Qt::TextSingleLine;
    if (title_->Style() == tsInfoBottom) {
        info = TRect(band.Left + 24, band.Top + h / 2 + h + 2, band.Right - 6, band.Top + h / 2 + 2 * h + 2);
        align |= Qt::AlignLeft;
    } else {
        info = TRect(band.Left + 8 + captionWidth + 14, band.Top + h / 2, band.Right - 6, band.Top + h / 2 + h);
        align |= title_->Style() == tsInfoRight ? Qt::AlignRight : Qt::AlignLeft;
    }
    if (!title_->Info().isEmpty() && info.Width() > 0)
        canvas->DrawText(info, title_->Info(), align, true);
    canvas->Brush.Style = bsSolid;
}

void TfxCustomForm::InvalidateTitle()
{
    if (TitleVisible())
        update(TitleRect().ToQRect());
}

void TfxCustomForm::UpdateTitle()
{
    if (!title_ || !title_->Visible())
        return;
    title_->Measure();
    AlignControls(this);
    update();
}

void TfxCustomForm::Paint()
{
    DrawTitle(Canvas());
    TForm::Paint();
}

void TfxCustomForm::Loaded()
{
    TForm::Loaded();
    for (TFrame* frame : findChildren<TFrame*>())
        frame->setFocusPolicy(Qt::ClickFocus);
}

bool TfxCustomForm::IsActiveControl(QObject* obj) const
{
    QWidget* active = focusWidget();
    auto* w = qobject_cast<QWidget*>(obj);
    return active && w && (active == w || w->isAncestorOf(active));
}

void TfxCustomForm::DoClose(TCloseAction& action)
{
    TForm::DoClose(action);
    if (CloseAction == xcaFree)
        action = caFree;
}

bool TfxCustomForm::IsShortCut(QKeyEvent* e)
{
    bool handled = false;
    OnShortCut(e, handled);
    if (handled)
        return true;
    if (Menu() && Menu()->IsShortCut(ShortCutOf(e)))
        return true;
    for (QObject* c : Components(this))
        if (auto* mm = qobject_cast<TMainMenu*>(c))
            return mm->IsShortCut(ShortCutOf(e));
    return false;
}

namespace {
// The named button answers when it is enabled, visible and can take focus where it stands.
bool buttonReady(QWidget* form, const char* name)
{
    QWidget* b = FindControlByName(form, QString::fromLatin1(name), true);
    if (!b || !b->isEnabled() || !ControlVisible(b))
        return false;
    for (QWidget* p = b->parentWidget(); p && p != form; p = p->parentWidget())
        if (!ControlVisible(p) || !p->isEnabled())
            return false;
    return true;
}
}  // namespace

bool TfxCustomForm::CMDialogKey(QKeyEvent* e)
{
    if (TForm::CMDialogKey(e))
        return true;
    if (!isWindow())
        return false;
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int result = mrNone;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        if (buttonReady(this, "btnOk"))
            result = mrOk;
    } else if (e->key() == Qt::Key_Escape) {
        if (buttonReady(this, "btnCancel"))
            result = mrCancel;
    }
    if (result == mrNone)
        return false;
    const bool modal = Modal();
    SetModalResult(result);
    if (!modal)
        Close();
    return true;
}

void TfxCustomForm::showEvent(QShowEvent* e)
{
    if (BorderStyle() == bsSingle || BorderStyle() == bsDialog)
        FitSize();
    TForm::showEvent(e);
}

int TfxCustomForm::ShowModal()
{
    // A modal window has no minimize button. The flag changes before the window is shown: changing a window flag of
    // a shown window hides it, and the modal loop would then wait for a window nobody sees.
    if (!isVisible())
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    return TForm::ShowModal();
}

void TfxCustomForm::resizeEvent(QResizeEvent* e)
{
    TForm::resizeEvent(e);
    InvalidateTitle();
}

void TfxCustomForm::changeEvent(QEvent* e)
{
    TForm::changeEvent(e);
    if (e->type() == QEvent::FontChange && title_ && title_->Visible())
        UpdateTitle();
}

bool TfxCustomForm::event(QEvent* e)
{
    if (e->type() == TraceCreateEvent) {
        traceCreate();
        return true;
    }
    if (e->type() == QEvent::ChildAdded && !IsLoading(this))
        if (auto* frame = qobject_cast<TFrame*>(static_cast<QChildEvent*>(e)->child()))
            frame->setFocusPolicy(Qt::ClickFocus);
    return TForm::event(e);
}

void TfxCustomForm::FitSize()
{
    CtrlFitSize(this);
}

IPtr<IFormLink> TfxCustomForm::GetLink()
{
    auto* link = new TfxFormLink(this);
    IPtr<IFormLink> result(link);
    if (oleLink_)
        oleLink_->_Release();
    oleLink_ = result.get();
    oleLink_->_AddRef();
    return result;
}

HRESULT TfxFormLink::QueryInterface(const GUID& iid, void** obj)
{
    const HRESULT r = Implements<TInterfacedObject, IFormLink>::QueryInterface(iid, obj);
    if (r == S_OK || !form_)
        return r;
    return form_->QueryInterface(iid, obj);
}

// ---------------------------------------------------------------------------------------------------------------------
TfxForm::TfxForm(QObject* AOwner) : TfxCustomForm(AOwner) {}

void TfxForm::CreateFromResource()
{
    TfxCustomForm::CreateFromResource();
    InitForm();
}

void TfxForm::InitForm()
{
    InitForm(options_.IsEmpty() ? fxDefaultFormOptions : options_, true);
}

void TfxForm::InitForm(TfxFormOptions options, bool translate)
{
    if (Caption().isEmpty() || Caption().compare(objectName(), Qt::CaseInsensitive) == 0)
        SetCaption(QGuiApplication::applicationDisplayName());
    ApplyStyle(options);
    options_ = options;
    if (translate)
        LcLib()->TranslateComponent(this, QString());
}

void TfxForm::ApplyStyle(TfxFormOptions options)
{
    if (!AppStyle)
        return;
    if (options.Contains(foSyncFontName) && font().family().compare(AppStyle->FontName, Qt::CaseInsensitive) != 0)
        AppStyle->ApplyFontName(this, AppStyle->FontName);
    if (options.Contains(foSyncScale))
        SetScale(AppStyle->Scaling);
    if (options.Contains(foLoadGlyphs))
        Form_LoadGlyphs(this);
}

void TfxForm::SetScale(int percent)
{
    if (percent == scale_)
        return;
    if (AppStyle)
        AppStyle->ApplyScale(this, percent, scale_);
    scale_ = percent;
}

bool TfxForm::event(QEvent* e)
{
    if (int(e->type()) == CM_APPSTYLECHANGED) {
        WMAppStyleChanged();
        return true;
    }
    return TfxCustomForm::event(e);
}

void TfxForm::WMAppStyleChanged()
{
    ApplyStyle(options_ - TfxFormOptions{foLoadGlyphs});
    for (QWidget* child : findChildren<QWidget*>()) {
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(child, &change);
        child->update();
    }
    update();
}

void TfxForm::SetOwnedPos(QWidget* control)
{
    QPoint origin = control->mapToGlobal(QPoint(0, 0));
    if (auto* f = qobject_cast<TfxForm*>(control); f && f->TitleVisible())
        origin = control->mapToGlobal(QPoint(0, f->TitleRect().Bottom));
    move(origin + QPoint(4, 4));
    SetPosition(poDesigned);
}

void TfxForm::DefToolBarsToMenu()
{
    if (QObject* mnu = FindComponent(this, QStringLiteral("mnuToolBars"))) {
        if (auto* menu = qobject_cast<TMenu*>(mnu))
            ToolBarMenu_Create(menu->Items());
        else if (auto* item = qobject_cast<TMenuItem*>(mnu))
            ToolBarMenu_Create(item);
    }
    if (auto* item = qobject_cast<TMenuItem*>(FindComponent(this, QStringLiteral("mniView"))))
        ToolBarMenu_Create(item);
}

void TfxForm::ToolBarMenu_Create(TMenuItem* item)
{
    for (QObject* c : Components(this)) {
        auto* bar = qobject_cast<TToolBar*>(c);
        if (!bar || !ControlEnabled(bar) || bar->windowTitle().isEmpty())
            continue;
        auto* mi = new TToolBarMenuItem(this);
        mi->ToolBar = bar;
        mi->SetCaption(bar->windowTitle());
        mi->SetChecked(ControlVisible(bar));
        mi->OnClick = [this](QObject* sender) { ToolBarMenu_Click(sender); };
        item->Add(mi);
    }
}

void TfxForm::ToolBarMenu_Click(QObject* sender)
{
    auto* mi = qobject_cast<TToolBarMenuItem*>(sender);
    if (!mi || !mi->ToolBar)
        return;
    SetControlVisible(mi->ToolBar, !ControlVisible(mi->ToolBar));
    for (QObject* c : Components(this))
        if (auto* other = qobject_cast<TToolBarMenuItem*>(c); other && other->ToolBar)
            other->SetChecked(ControlVisible(other->ToolBar));
}

// ---------------------------------------------------------------------------------------------------------------------
TfxAppStyle::TfxAppStyle()
{
    Load();
}

void TfxAppStyle::Load()
{
    try {
        IPtr<IRegistry> key;
        GetRegIntf(HKEY_CURRENT_USER, key);
        if (!key->OpenKey(SAppStyleKey, false))
            return;
        FontName = key->ReadString(QStringLiteral("App.FontName"), FontName);
        MainMenuShortCuts = key->ReadBool(QStringLiteral("App.MainMenuShortCuts"), true);
        Scaling = key->ReadInteger(QStringLiteral("App.Scaling"), 100);
        if (Scaling < 50 || Scaling > 300)
            Scaling = 100;
        const int style = key->ReadInteger(QStringLiteral("App.Style"), -1);
        if (style >= 0 && style <= 5)
            DefaultBorderStyle = TfxBorderStyle(style);
    } catch (...) {
    }
}

void TfxAppStyle::Save()
{
    try {
        IPtr<IRegistry> key;
        GetRegIntf(HKEY_CURRENT_USER, key);
        if (!key->OpenKey(SAppStyleKey, true))
            return;
        key->WriteString(QStringLiteral("App.FontName"), FontName);
        key->WriteInteger(QStringLiteral("App.Scaling"), Scaling);
        key->WriteBool(QStringLiteral("App.MainMenuShortCuts"), MainMenuShortCuts);
        if (DefaultBorderStyle == xbsDefault)
            key->DeleteValue(QStringLiteral("App.Style"));
        else
            key->WriteInteger(QStringLiteral("App.Style"), int(DefaultBorderStyle));
    } catch (...) {
    }
}

void TfxAppStyle::setMainMenuShortCuts(bool value)
{
    MainMenuShortCuts = value;
    try {
        IPtr<IRegistry> key;
        GetRegIntf(HKEY_CURRENT_USER, key);
        if (key->OpenKey(SAppStyleKey, true))
            key->WriteBool(QStringLiteral("App.MainMenuShortCuts"), value);
    } catch (...) {
    }
}

void TfxAppStyle::Update(const QString& fontName, int scaling, TfxBorderStyle borderStyle)
{
    PrevFontName = FontName;
    FontName = fontName;
    Scaling = scaling;
    DefaultBorderStyle = borderStyle;
    Save();
    SendFormsMessage(CM_APPSTYLECHANGED, 0, 0, false);
}

void TfxAppStyle::ApplyFontName(QObject* root, const QString& fontName)
{
    SetFontNameProp(root, fontName, 204);
    for (QObject* c : Components(root))
        ApplyFontName(c, fontName);
    if (auto* w = qobject_cast<QWidget*>(root))
        for (QObject* child : w->children())
            if (child->isWidgetType())
                ApplyFontName(child, fontName);
}

void TfxAppStyle::SetFontNameProp(QObject* instance, const QString& fontName, int charset)
{
    auto* w = qobject_cast<QWidget*>(instance);
    if (!w || !IsPublishedProp(instance, QStringLiteral("Font.Name")))
        return;
    TPropInfo parentFont;
    if (FindPropInfo(instance, QStringLiteral("ParentFont"), parentFont) && GetPropValue(instance, parentFont).toBool())
        return;
    const QString current = w->font().family();
    if (!fontName.isEmpty() &&
        (current.compare(DefFontName(), Qt::CaseInsensitive) == 0 ||
         current.compare(u"MS Sans Serif", Qt::CaseInsensitive) == 0 ||
         (!PrevFontName.isEmpty() && current.compare(PrevFontName, Qt::CaseInsensitive) == 0))) {
        QFont f = w->font();
        f.setFamily(fontName);
        w->setFont(f);
    }
    const bool symbol = w->font().family().startsWith(u"Wingdings", Qt::CaseInsensitive) ||
                        w->font().family().startsWith(u"Webdings", Qt::CaseInsensitive);
    w->setProperty("_fx_charset", symbol ? 1 : charset);
}

namespace {
void setLoadingTree(QWidget* w, bool loading)
{
    SetLoading(w, loading);
    for (QWidget* child : w->findChildren<QWidget*>())
        SetLoading(child, loading);
}

int scaled(int v, int n, int d)
{
    return int(qRound64(double(v) * n / d));
}

void scaleTree(QWidget* w, int n, int d, bool top)
{
    if (top)
        w->resize(scaled(w->width(), n, d), scaled(w->height(), n, d));
    else
        w->setGeometry(scaled(w->x(), n, d), scaled(w->y(), n, d), scaled(w->width(), n, d),
                       scaled(w->height(), n, d));
    if (w->testAttribute(Qt::WA_SetFont) || top) {
        QFont f = w->font();
        SetFontHeight(f, scaled(FontHeight(f), n, d));
        w->setFont(f);
    }
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
            scaleTree(cw, n, d, false);
}
}  // namespace

// What a control keeps in pixels besides its bounds and font (an edit's popup size) it scales itself.
static void changeScaleTree(QWidget* w, int n, int d)
{
    if (auto* hooks = dynamic_cast<TComponentHooks*>(w))
        hooks->ChangeScale(n, d);
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
            changeScaleTree(cw, n, d);
}

void TfxAppStyle::ApplyScale(QWidget* control, int newScale, int oldScale)
{
    if (newScale == oldScale || oldScale == 0)
        return;
    changeScaleTree(control, newScale, oldScale);
    setLoadingTree(control, true);
    try {
        scaleTree(control, newScale, oldScale, true);
    } catch (...) {
        setLoadingTree(control, false);
        throw;
    }
    setLoadingTree(control, false);
    AlignControls(control);
    for (QWidget* child : control->findChildren<QWidget*>())
        AlignControls(child);
}

void TfxAppStyle::ApplyStyle(QWidget* control)
{
    ApplyFontName(control, FontName);
    ApplyScale(control, Scaling, 100);
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {
bool isClass(const QObject* o, const QString& className)
{
    return InheritsFrom(o->metaObject(), className);
}

// The controls of the parent in tab (focus-chain) order.
QList<QWidget*> tabOrder(QWidget* parent)
{
    QList<QWidget*> result;
    QWidget* w = parent->nextInFocusChain();
    while (w && w != parent) {
        if (parent->isAncestorOf(w) && !result.contains(w))
            result.append(w);
        w = w->nextInFocusChain();
        if (result.size() > 10000)
            break;
    }
    return result;
}

bool canFocus(QWidget* w)
{
    return w->isEnabled() && ControlVisible(w) && w->focusPolicy() != Qt::NoFocus;
}

bool hasTabStop(QWidget* w)
{
    return w->focusPolicy() & Qt::TabFocus;
}

bool matchMask(const QString& name, const QString& masks)
{
    for (const QString& m : masks.split(u';', Qt::SkipEmptyParts)) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(m.trimmed()),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch())
            return true;
    }
    return false;
}
}  // namespace

QObject* FindByClass(QObject* root, const QString& className, bool recursive)
{
    for (QObject* c : Components(root)) {
        if (isClass(c, className))
            return c;
        if (recursive)
            if (QObject* found = FindByClass(c, className, true))
                return found;
    }
    return nullptr;
}

QWidget* FindControlByClass(QWidget* parent, const QString& className, bool recursive)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (isClass(w, className))
            return w;
        if (recursive)
            if (QWidget* found = FindControlByClass(w, className, true))
                return found;
    }
    return nullptr;
}

QWidget* FindControlByName(QWidget* parent, const QString& name, bool recursive)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
        if (recursive)
            if (QWidget* found = FindControlByName(w, name, true))
                return found;
    }
    return nullptr;
}

QWidget* FindNextChild(QWidget* parent, QWidget* current, bool forward, bool checkTabStop, bool checkParent)
{
    QList<QWidget*> order = tabOrder(parent);
    if (order.isEmpty())
        return nullptr;
    if (!forward)
        std::reverse(order.begin(), order.end());
    qsizetype start = current ? order.indexOf(current) : -1;
    for (qsizetype k = 1; k <= order.size(); ++k) {
        const qsizetype i = start < 0 ? k - 1 : (start + k) % order.size();
        QWidget* w = order[i];
        if (w == current)
            break;
        if ((!checkTabStop || hasTabStop(w)) && canFocus(w) && (!checkParent || w->parentWidget() == parent))
            return w;
    }
    return nullptr;
}

QWidget* FindFirstChild(QWidget* parent, bool checkTabStop, bool checkParent)
{
    return FindNextChild(parent, nullptr, true, checkTabStop, checkParent);
}

bool IsCtrlMask(QObject* control, const QString& masks)
{
    return control && matchMask(QString::fromLatin1(control->metaObject()->className()), masks);
}

QWidget* FindFirstListCtrl(QWidget* parent)
{
    for (QWidget* w : tabOrder(parent))
        if (canFocus(w) && hasTabStop(w) && IsCtrlMask(w, QStringLiteral("*grid;*tree")))
            return w;
    return nullptr;
}

QWidget* FindNextCtrlMask(QWidget* parent, QWidget* current, const QString& masks)
{
    if (!current)
        if (auto* form = qobject_cast<TForm*>(parent))
            current = form->ActiveControl();
    const QList<QWidget*> order = tabOrder(parent);
    if (!current) {
        for (QWidget* w : order)
            if (hasTabStop(w)) {
                current = w;
                break;
            }
        if (!current || IsCtrlMask(current, masks))
            return current;
    }
    const qsizetype start = order.indexOf(current);
    if (start < 0)
        return nullptr;
    for (qsizetype k = 1; k < order.size(); ++k) {
        QWidget* w = order[(start + k) % order.size()];
        if (IsCtrlMask(w, masks))
            return w;
    }
    return nullptr;
}

bool IsSelectForm(QWidget* control)
{
    TForm* form = control ? GetParentForm(control) : nullptr;
    if (!form)
        return false;
    const QString cls = QString::fromLatin1(form->metaObject()->className());
    return form->Modal() || cls.contains(u"PopupForm", Qt::CaseInsensitive) ||
           cls.contains(u"PagerDlg", Qt::CaseInsensitive);
}

bool HasVisibleChilds(QWidget* parent)
{
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && ControlVisible(w))
            return true;
    return false;
}

QWidget* GetRootParent(QWidget* control)
{
    QWidget* w = control;
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

TForm* GetOwnerForm(QObject* component)
{
    for (QObject* c = component; c; c = Owner(c))
        if (auto* f = qobject_cast<TForm*>(c))
            return f;
    return nullptr;
}

QWidget* GetOwnerFormOrFrame(QObject* component)
{
    for (QObject* c = component; c; c = Owner(c)) {
        if (auto* f = qobject_cast<TForm*>(c))
            return f;
        if (auto* f = qobject_cast<TFrame*>(c))
            return f;
    }
    return nullptr;
}

QWidget* GetFormActiveControl(QWidget* control)
{
    auto* form = qobject_cast<TForm*>(GetRootParent(control));
    return form ? form->ActiveControl() : nullptr;
}

bool ActivateCtrl(QWidget* control)
{
    if (FActivateCtrlProc) {
        FActivateCtrlProc(control);
    } else {
        SetControlVisible(control, true);
        TForm* form = GetParentForm(control);
        if (form && !form->isVisible())
            form->Show();
        if (canFocus(control) && form)
            form->SetActiveControl(control);
    }
    TForm* form = GetParentForm(control);
    return form && form->ActiveControl() == control;
}

bool CalcFitSize(QWidget* control, int& dx, int& dy)
{
    bool any = false;
    dx = dy = 0;
    std::function<void(QWidget*)> ask = [&](QWidget* w) {
        TFitSizePair pair;
        if (SendMessage(w, CM_FITSIZE, 0, reinterpret_cast<qintptr>(&pair)) > 0) {
            dx = qMax(dx, pair.DX);
            dy = qMax(dy, pair.DY);
            any = true;
            return;
        }
        for (QObject* o : w->children())
            if (auto* child = qobject_cast<QWidget*>(o); child && !child->isWindow())
                ask(child);
    };
    for (QObject* o : control->children())
        if (auto* child = qobject_cast<QWidget*>(o); child && !child->isWindow())
            ask(child);
    return any;
}

void CtrlFitSize(QWidget* control)
{
    int dx = 0, dy = 0;
    if (CalcFitSize(control, dx, dy))
        control->resize(control->width() + dx, control->height() + dy);
}

bool IsAnsiAccel(QChar ch, const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == u'&') {
            if (caption[i + 1] == u'&') {
                ++i;
                continue;
            }
            return caption[i + 1].toUpper() == ch.toUpper();
        }
    return false;
}

void Form_LoadGlyphs(QObject* form, HMODULE resModule)
{
    for (QObject* c : Components(form)) {
        TPropInfo glyph;
        if (!FindPropInfo(c, QStringLiteral("Glyph"), glyph) || c->objectName().size() <= 3)
            continue;
        QString shortName = c->objectName().mid(3);
        if (const int u = int(shortName.indexOf(u'_')); u >= 0)
            shortName = shortName.left(u);
        const QImage image = LoadBitmapResource(QStringLiteral("B16") + shortName, resModule);
        if (!image.isNull())
            SetPropValue(c, glyph, QVariant(image));
    }
}

// ---------------------------------------------------------------------------------------------------------------------
TELCtrl::TELCtrl(QObject* component) : component_(component) {}

void TELCtrl::ShowCtrl()
{
    // A message may outlive its form: a control that is gone has nothing to show.
    if (!component_)
        return;
    auto* control = qobject_cast<QWidget*>(component_.data());
    if (!control)
        BUG(Format("%s is not TWinControl", {component_->objectName()}));
    ActivateCtrl(control);
}

bool TELCtrl::Click()
{
    ShowCtrl();
    return !component_.isNull();
}

IPtr<IfxErrLink> ELCtrl(QObject* component)
{
    return make_intf<TELCtrl, IfxErrLink>(component);
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {
void processMessages()
{
    QCoreApplication::processEvents();
}

void startFormsUnit()
{
    FApplicationProcessMessagesProc = &processMessages;
    AppStyle = new TfxAppStyle;
    qAddPostRoutine([] {
        delete AppStyle;
        AppStyle = nullptr;
    });
    RegisterFormClass<TfxForm>();
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(startFormsUnit)
