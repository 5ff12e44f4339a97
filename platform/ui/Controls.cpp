#include "Controls.h"

#include "Forms.h"
#include "Menus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScreen>

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier) s.Include(ssShift);
    if (modifiers & Qt::AltModifier) s.Include(ssAlt);
    if (modifiers & Qt::ControlModifier) s.Include(ssCtrl);
    if (buttons & Qt::LeftButton) s.Include(ssLeft);
    if (buttons & Qt::RightButton) s.Include(ssRight);
    if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

TShortCut ShortCutOf(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return int(mods) | e->key();
}

TShortCut TextToShortCut(const QString& text)
{
    const QKeySequence seq(text);
    return seq.isEmpty() ? 0 : seq[0].toCombined();
}

QString ShortCutToText(TShortCut shortCut)
{
    return shortCut ? QKeySequence(shortCut).toString() : QString();
}

bool IsAlignedBound(const QWidget* w, const QString& name)
{
    switch (ControlAlign(w)) {
    case alTop:
    case alBottom: return name == QLatin1String("Left") || name == QLatin1String("Top") || name == QLatin1String("Width");
    case alLeft:
    case alRight: return name == QLatin1String("Left") || name == QLatin1String("Top") || name == QLatin1String("Height");
    case alClient:
        return name == QLatin1String("Left") || name == QLatin1String("Top") || name == QLatin1String("Width") ||
               name == QLatin1String("Height");
    default: return false;
    }
}

namespace {
TMouseButton mouseButton(Qt::MouseButton b)
{
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}
}  // namespace

// ---- tab order ------------------------------------------------------------------------------------------------------
namespace {
const char* const kPendingTabOrder = "_fx_taborder";

bool inTabList(const QWidget* w)
{
    return w && !w->isWindow() && w->parentWidget() && Owner(w);
}

// The widgets of the subtree in focus-chain order (the root first).
QList<QWidget*> chainOf(QWidget* root)
{
    QList<QWidget*> result{root};
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (root->isAncestorOf(w))
            result.append(w);
    return result;
}

// The parent's component controls in tab order: by the values read while loading, else as the chain has them.
QList<QWidget*> tabList(QWidget* parent)
{
    QList<QWidget*> list;
    for (QWidget* w : chainOf(parent))
        if (w->parentWidget() == parent && inTabList(w))
            list.append(w);
    QHash<QWidget*, int> key;
    for (int i = 0; i < list.size(); ++i) {
        const QVariant pending = list[i]->property(kPendingTabOrder);
        key.insert(list[i], pending.isValid() ? pending.toInt() : i);
    }
    std::stable_sort(list.begin(), list.end(), [&](QWidget* a, QWidget* b) { return key[a] < key[b]; });
    return list;
}

// A widget whose focus goes to a part inside it: Qt moves it in the chain together with its parts.
bool isCompound(const QWidget* w)
{
    const QWidget* proxy = w->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy && w->isAncestorOf(proxy);
}

// Relinks the focus chain: the parent, then each control of the list with everything inside it, then the parent's
// other children. Qt moves only focusable widgets, so the others are made focusable for the time of the move.
void relink(QWidget* parent, const QList<QWidget*>& list)
{
    QList<QWidget*> sequence;
    auto addSubtree = [&](QWidget* w) {
        sequence.append(w);
        if (isCompound(w))
            return;
        const QList<QWidget*> inner = chainOf(w);
        for (int i = 1; i < inner.size(); ++i) {
            bool insideCompound = false;
            for (QWidget* p = inner[i]->parentWidget(); p && p != w && !insideCompound; p = p->parentWidget())
                insideCompound = isCompound(p);
            if (!insideCompound && !inner[i]->isWindow())
                sequence.append(inner[i]);
        }
    };
    for (QWidget* w : list)
        addSubtree(w);
    for (QWidget* w : chainOf(parent))
        if (w->parentWidget() == parent && !w->isWindow() && !list.contains(w))
            addSubtree(w);
    QList<QWidget*> madeFocusable;
    auto focusable = [&](QWidget* w) {
        if (w->focusPolicy() == Qt::NoFocus) {
            w->setFocusPolicy(Qt::TabFocus);
            madeFocusable.append(w);
        }
    };
    focusable(parent);
    QWidget* prev = parent;
    for (QWidget* w : sequence) {
        focusable(w);
        QWidget::setTabOrder(prev, w);
        prev = w;
    }
    for (QWidget* w : madeFocusable)
        w->setFocusPolicy(Qt::NoFocus);
}

const bool tabOrderRegistered = [] {
    RegisterPropAdaptor({"TabOrder", &QWidget::staticMetaObject, QMetaType::fromType<int>(),
                         [](const QObject* o) { return QVariant(ControlTabOrder(static_cast<const QWidget*>(o))); },
                         [](QObject* o, const QVariant& v) { SetControlTabOrder(static_cast<QWidget*>(o), v.toInt()); }});
    return true;
}();
}  // namespace

int ControlTabOrder(const QWidget* w)
{
    if (!inTabList(w))
        return -1;
    return int(tabList(w->parentWidget()).indexOf(const_cast<QWidget*>(w)));
}

void SetControlTabOrder(QWidget* w, int order)
{
    if (!inTabList(w))
        return;
    if (IsLoading(w)) {
        w->setProperty(kPendingTabOrder, order);
        return;
    }
    QList<QWidget*> list = tabList(w->parentWidget());
    list.removeOne(w);
    list.insert(qBound(0, order, int(list.size())), w);
    relink(w->parentWidget(), list);
}

void FixupTabOrder(QWidget* parent)
{
    const QList<QWidget*> list = tabList(parent);
    bool pending = false;
    for (QWidget* w : list)
        if (w->property(kPendingTabOrder).isValid()) {
            pending = true;
            w->setProperty(kPendingTabOrder, QVariant());
        }
    if (pending)
        relink(parent, list);
}

// ---------------------------------------------------------------------------------------------------------------------
TCustomControl::TCustomControl(QObject* AOwner) : QWidget(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::SetCaption(const QString& value)
{
    if (caption_ == value)
        return;
    caption_ = value;
    TextChanged();
    update();
}

void TCustomControl::SetColor(TColor value)
{
    color_ = value;
    parentColor_ = false;
    update();
}

void TCustomControl::SetParentColor(bool value)
{
    parentColor_ = value;
    update();
}

TColor TCustomControl::Color() const
{
    if (!parentColor_ || !parentWidget())
        return color_;
    TPropInfo info;
    if (FindPropInfo(parentWidget(), QStringLiteral("Color"), info) && info.Kind == TPropKind::Color)
        return GetPropValue(parentWidget(), info).value<TColor>();
    return FromQColor(parentWidget()->palette().color(QPalette::Window));
}

bool TCustomControl::IsPropStored(const QString& name) const
{
    if (name.compare(u"Color", Qt::CaseInsensitive) == 0)
        return !parentColor_;
    return true;
}

TPopupMenu* TCustomControl::PopupMenu() const
{
    return popupMenu_;
}

void TCustomControl::SetPopupMenu(TPopupMenu* menu)
{
    popupMenu_ = menu;
}

void TCustomControl::contextMenuEvent(QContextMenuEvent* e)
{
    if (!popupMenu_) {
        QWidget::contextMenuEvent(e);
        return;
    }
    const QPoint at = e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : mapToGlobal(rect().center());
    SafeHandle([&] { popupMenu_->Popup(at.x(), at.y()); });
}

void TCustomControl::SetParentFont(bool value)
{
    if (value) {
        setFont(QFont());
        setAttribute(Qt::WA_SetFont, false);
    } else {
        setFont(font());
    }
}

TRect TCustomControl::ClientRect() const
{
    return TRect(ControlClientRect(this));
}

void TCustomControl::Paint()
{
    canvas_->Brush.Color = Color();
    canvas_->FillRect(ClientRect());
}

void TCustomControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    canvas.Font = font();
    canvas.Brush.Color = Color();
    canvas_ = &canvas;
    SafeHandle([this] { Paint(); });
    canvas_ = nullptr;
}

void TCustomControl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    AlignControls(this);
    SafeHandle([this] { OnResize(this); });
}

void TCustomControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    OnMouseDown(this, button, shift, x, y);
}

void TCustomControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    OnMouseUp(this, button, shift, x, y);
}

void TCustomControl::MouseMove(TShiftState shift, int x, int y)
{
    OnMouseMove(this, shift, x, y);
}

void TCustomControl::mousePressEvent(QMouseEvent* e)
{
    pressed_ = e->button() == Qt::LeftButton;
    const QPoint p = e->position().toPoint();
    SafeHandle([&] { MouseDown(mouseButton(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
}

void TCustomControl::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(p);
    pressed_ = false;
    SafeHandle([&] {
        MouseUp(mouseButton(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
        if (click)
            OnClick(this);
    });
}

void TCustomControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    SafeHandle([&] { MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
}

void TCustomControl::mouseDoubleClickEvent(QMouseEvent* e)
{
    QWidget::mouseDoubleClickEvent(e);
    SafeHandle([this] { OnDblClick(this); });
}

TPanel::TPanel(QObject* AOwner) : TCustomControl(AOwner)
{
    resize(185, 41);
    SetColor(clBtnFace);
}

void TPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush.Color = Color();
    c->FillRect(r);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const TColor tl = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor br = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        if (cut != bvSpace) {
            c->Brush.Color = tl;
            c->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1));
            c->FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
            c->Brush.Color = br;
            c->FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
            c->FillRect(TRect(r.Right - 1, r.Top, r.Right, r.Bottom));
        }
        r.Inflate(-1, -1);
    };
    bevel(BevelOuter);
    bevel(BevelInner);
    if (!Caption().isEmpty())
        c->DrawText(r, Caption(), Qt::AlignCenter | Qt::TextSingleLine);
}

TFrame::TFrame(QObject* AOwner) : TCustomControl(AOwner)
{
    resize(320, 240);
}

void TFrame::CreateFromResource()
{
    InitInheritedComponent(this, &TFrame::staticMetaObject);
}

// ---------------------------------------------------------------------------------------------------------------------
// Key preview and form shortcuts see every key before the focused control does.
class TKeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        TForm* form = GetParentForm(w);
        if (!form)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        if (active_.contains(e))
            return false;
        active_.append(e);
        bool handled = false;
        // An error in a handler shows and the key counts as handled.
        handled = !TApplication::SafeDeliver([&] {
            return !(form->IsShortCut(e) || ((form->KeyPreview || w == form) && form->previewKey(e)));
        });
        active_.removeAll(e);
        return handled;
    }

private:
    QList<QKeyEvent*> active_;
};

namespace {
void installKeyFilter()
{
    static TKeyPreviewFilter* filter = nullptr;
    if (!filter && qApp) {
        filter = new TKeyPreviewFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}
}  // namespace

TForm* GetParentForm(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* f = qobject_cast<TForm*>(const_cast<QWidget*>(p)))
            return f;
    return nullptr;
}

TForm::TForm(QObject* AOwner) : QDialog(nullptr)
{
    InitComponent(this, AOwner);
    installKeyFilter();
    resize(320, 240);
}

TForm::~TForm()
{
    try {
        BeforeDestruction();
    } catch (...) {
    }
}

void TForm::BeforeDestruction()
{
    if (destroying_)
        return;
    destroying_ = true;
    OnDestroy(this);
}

bool TForm::event(QEvent* e)
{
    if (e->type() == QEvent::DeferredDelete)
        BeforeDestruction();
    return QDialog::event(e);
}

void TForm::CreateFromResource()
{
    InitInheritedComponent(this, &TForm::staticMetaObject);
    DoCreate();
}

void TForm::DoCreate()
{
    OnCreate(this);
}

int TForm::ClientHeight() const
{
    return ClientRect().Height();
}

void TForm::SetClientHeight(int h)
{
    resize(width(), h + (height() - ClientRect().Height()));
}

TRect TForm::ClientRect() const
{
    return TRect(ControlClientRect(this));
}

void TForm::AdjustClientRect(QRect& rect)
{
    if (menuBar_ && !menuBar_->isHidden())
        rect.setTop(rect.top() + menuBar_->sizeHint().height());
}

void TForm::SetColor(TColor value)
{
    color_ = value;
    update();
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    borderStyle_ = value;
    if (parentWidget())
        return;  // an embedded form keeps being a child control
    Qt::WindowFlags flags = Qt::Dialog;
    if (value == bsNone)
        flags = Qt::FramelessWindowHint | Qt::Dialog;
    else if (value == bsToolWindow || value == bsSizeToolWin)
        flags = Qt::Tool;
    else if (value == bsSizeable)
        flags = Qt::Window;
    setWindowFlags(flags | (windowFlags() & Qt::WindowMinimizeButtonHint));
}

QWidget* TForm::ActiveControl() const
{
    // The control that holds the focus, not an inner part of it.
    QWidget* w = focusWidget();
    while (w && w != this && !Owner(w) && w->parentWidget() != this)
        w = w->parentWidget();
    return w == this ? nullptr : w;
}

void TForm::SetActiveControl(QWidget* control)
{
    if (control)
        control->setFocus();
}

bool TForm::IsPropStored(const QString& name) const
{
    return name != QLatin1String("Width") && name != QLatin1String("Height");
}

// The menu bar is outside the client area: the form grows by it, its client size stays.
void TForm::SetMenu(TMainMenu* menu)
{
    const int clientHeight = ClientHeight();
    menu_ = menu;
    if (menuBar_) {
        delete menuBar_;
        menuBar_ = nullptr;
    }
    if (menu) {
        menuBar_ = menu->MenuBar(this);
        menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
    }
    SetClientHeight(clientHeight);
    AlignControls(this);
}

void TForm::SetModalResult(int value)
{
    modalResult_ = value;
    if (inModal_ && value != mrNone)
        Close();
}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    inModal_ = true;
    setWindowModality(Qt::ApplicationModal);
    try {
        exec();
    } catch (...) {
        inModal_ = false;
        throw;
    }
    inModal_ = false;
    return modalResult_;
}

void TForm::Show()
{
    show();
    raise();
}

void TForm::Close()
{
    close();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction& action)
{
    OnClose(this, action);
}

void TForm::closeEvent(QCloseEvent* e)
{
    bool canClose = false;
    SafeHandle([&] { canClose = CloseQuery(); });
    if (!canClose) {
        if (inModal_)
            modalResult_ = mrNone;
        e->ignore();
        return;
    }
    TCloseAction action = caHide;
    bool closeFailed = true;
    SafeHandle([&] {
        DoClose(action);
        closeFailed = false;
    });
    if (closeFailed)
        action = caNone;
    if (action == caNone) {
        if (inModal_)
            modalResult_ = mrNone;
        e->ignore();
        return;
    }
    if (inModal_ && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    e->accept();
    QDialog::done(modalResult_);
    if (action == caFree)
        deleteLater();
}

bool TForm::IsShortCut(QKeyEvent* e)
{
    bool handled = false;
    OnShortCut(e, handled);
    if (!handled && menu_)
        handled = menu_->IsShortCut(ShortCutOf(e));
    return handled;
}

bool TForm::previewKey(QKeyEvent* e)
{
    int key = e->key();
    OnKeyDown(this, key, ShiftStateOf(e->modifiers()));
    if (key == 0)
        return true;
    if (!e->text().isEmpty()) {
        QChar ch = e->text()[0];
        OnKeyPress(this, ch);
        if (ch.isNull())
            return true;
    }
    return false;
}

namespace {
TButton* findButton(QWidget* root, bool cancel)
{
    for (TButton* b : root->findChildren<TButton*>())
        if ((cancel ? b->Cancel : b->Default()) && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}
}  // namespace

bool TForm::CMDialogKey(QKeyEvent* e)
{
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain)
        return false;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<TButton*>(focusWidget());
        TButton* b = focused ? focused : findButton(this, false);
        if (b) {
            b->Click();
            return true;
        }
    } else if (e->key() == Qt::Key_Escape) {
        if (TButton* b = findButton(this, true)) {
            b->Click();
            return true;
        }
    }
    return false;
}

void TForm::keyPressEvent(QKeyEvent* e)
{
    bool handled = true;
    SafeHandle([&] { handled = CMDialogKey(e); });
    if (handled)
        e->accept();
    else
        e->ignore();
}

void TForm::DoShow()
{
    OnShow(this);
}

void TForm::showEvent(QShowEvent* e)
{
    if (!positioned_ && (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
                         position_ == poOwnerFormCenter)) {
        positioned_ = true;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect area = s->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QDialog::showEvent(e);
    SafeHandle([this] { DoShow(); });
}

void TForm::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    SafeHandle([this] { OnHide(this); });
}

void TForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (menuBar_)
        menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
    AlignControls(this);
    SafeHandle([this] { OnResize(this); });
}

void TForm::Paint()
{
    OnPaint(this);
}

void TForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    canvas.Font = font();
    canvas.Brush.Color = color_;
    canvas.FillRect(TRect(rect()));
    canvas_ = &canvas;
    SafeHandle([this] { Paint(); });
    canvas_ = nullptr;
}

void TForm::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        SafeHandle([this] { OnActivate(this); });
}

// ---------------------------------------------------------------------------------------------------------------------
TButton::TButton(QObject* AOwner) : QPushButton(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    setAutoDefault(false);
    resize(75, 25);
    connect(this, &QPushButton::clicked, this, [this] {
        SafeHandle([this] {
            if (OnClick.Assigned() || !action_)
                OnClick(this);
            else
                action_->trigger();
            if (ModalResult != mrNone)
                if (TForm* form = GetParentForm(this))
                    form->SetModalResult(ModalResult);
        });
    });
}

// Enter goes to the form, which presses the focused or default button (and knows Ctrl+Enter).
TContainedAction* TButton::Action() const
{
    return action_;
}

void TButton::SetAction(TContainedAction* action)
{
    LinkAction(this, action_, actionConn_, action, [this] { actionChanged(); });
}

void TButton::actionChanged()
{
    if (!action_)
        return;
    setText(action_->text());
    setEnabled(action_->isEnabled());
    SetControlVisible(this, action_->isVisible());
    setToolTip(action_->toolTip());
}

void TButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)
        e->ignore();
    else
        QPushButton::keyPressEvent(e);
}

TLabel::TLabel(QObject* AOwner) : QLabel(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
}

void TLabel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    setAlignment((value == taCenter ? Qt::AlignHCenter : value == taRightJustify ? Qt::AlignRight : Qt::AlignLeft) |
                 Qt::AlignTop);
}

TEdit::TEdit(QObject* AOwner) : QLineEdit(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    resize(121, 21);
    connect(this, &QLineEdit::textChanged, this, [this] { SafeHandle([this] { OnChange(this); }); });
}

TCheckBox::TCheckBox(QObject* AOwner) : QCheckBox(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    connect(this, &QCheckBox::clicked, this, [this] { SafeHandle([this] { OnClick(this); }); });
}
