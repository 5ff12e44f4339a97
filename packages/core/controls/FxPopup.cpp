#include "FxPopup.h"

#include "Exceptions.h"
#include "Forms.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QStyle>
#include <QMouseEvent>
#include <QTimer>

namespace {
QList<TfxPopupForm*>& openPopups()
{
    static QList<TfxPopupForm*> list;
    return list;
}

bool isInside(const QWidget* w, const QWidget* container)
{
    for (; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}
}  // namespace

void TfxPopupStyle::Assign(const TfxPopupStyle* source)
{
    if (!source || source == this)
        return;
    Height = source->Height;
    Width = source->Width;
    SetMinHeight(source->MinHeight());
    SetMinWidth(source->MinWidth());
    Caption = source->Caption;
    BorderStyle = source->BorderStyle;
    Border3D = source->Border3D;
    Sizeable = source->Sizeable;
    Overlap = source->Overlap;
    AutoFitSize = source->AutoFitSize;
}

IUnknown* ComponentIntf(QObject* component)
{
    return dynamic_cast<IUnknown*>(component);
}

// ---- the popup form -------------------------------------------------------------------------------------------------

TfxPopupForm::TfxPopupForm(QObject* AOwner) : TfxForm(AOwner), style_(new TfxPopupStyle(this))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    SetBorderStyle(bsNone);
    setMouseTracking(true);
    // The application's font and scale; the popup has no texts of its own to translate.
    InitForm({foSyncFontName, foSyncScale}, false);
}

namespace {
int scrollBarSize()
{
    QStyle* style = QApplication::style();
    return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}

bool topCorner(TfxCorner c)
{
    return c == xcoTopLeft || c == xcoTopRight;
}

bool leftCorner(TfxCorner c)
{
    return c == xcoTopLeft || c == xcoBottomLeft;
}

bool isSizingCode(int code)
{
    return code >= HTLEFT && code <= HTBOTTOMRIGHT;
}
}  // namespace

int TfxPopupForm::FrameWidth() const
{
    const TfxPopupStyle* s = GetActiveStyle();
    if (s->BorderStyle != pbsSimple && s->BorderStyle != pbsSysPanel)
        return 0;
    return s->Border3D ? 2 : 1;
}

TRect TfxPopupForm::PanelRect() const
{
    if (!panHeight_)
        return {};
    const int fw = FrameWidth();
    const bool panTop = topCorner(gripCorner_);
    const int top = panTop ? fw : height() - fw - panHeight_;
    return TRect(fw, top, width() - fw, top + panHeight_);
}

TRect TfxPopupForm::CloseButtonRect() const
{
    TRect pan = PanelRect();
    if (pan.IsEmpty())
        return {};
    // The separator line belongs to the panel but not to its buttons.
    if (!GetActiveStyle()->Border3D) {
        if (topCorner(gripCorner_))
            --pan.Bottom;
        else
            ++pan.Top;
    }
    const int side = pan.Height();
    return leftCorner(gripCorner_) ? TRect(pan.Right - side, pan.Top, pan.Right, pan.Bottom)
                                   : TRect(pan.Left, pan.Top, pan.Left + side, pan.Bottom);
}

TRect TfxPopupForm::GripRect() const
{
    const TRect pan = PanelRect();
    if (pan.IsEmpty() || !GetActiveStyle()->Sizeable)
        return {};
    const int g = scrollBarSize() - 2;
    const bool left = leftCorner(gripCorner_), top = topCorner(gripCorner_);
    return TRect(left ? pan.Left : pan.Right - g, top ? pan.Top : pan.Bottom - g, left ? pan.Left + g : pan.Right,
                 top ? pan.Top + g : pan.Bottom);
}

int TfxPopupForm::HitTest(QPoint p) const
{
    const int w = width(), h = height();
    if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h)
        return HTNOWHERE;
    const int fw = FrameWidth();
    QRect client(fw, fw, w - 2 * fw, h - 2 * fw);
    if (panHeight_) {
        if (topCorner(gripCorner_))
            client.setTop(client.top() + panHeight_);
        else
            client.setBottom(client.bottom() - panHeight_);
    }
    if (client.contains(p))
        return HTCLIENT;
    const TfxPopupStyle* s = GetActiveStyle();
    if (!s->Sizeable)
        return HTNOWHERE;
    if (GripRect().ToQRect().contains(p))
        return GetHitTestByCorner(gripCorner_);
    if (CloseButtonRect().ToQRect().contains(p))
        return HTNOWHERE;
    // The frame and the panel: zones of scroll-bar size along the edges, corners first.
    const int z = scrollBarSize();
    const bool l = p.x() < z, r = p.x() >= w - z, t = p.y() < z, b = p.y() >= h - z;
    int code = HTNOWHERE;
    if (t && l)
        code = HTTOPLEFT;
    else if (t && r)
        code = HTTOPRIGHT;
    else if (b && l)
        code = HTBOTTOMLEFT;
    else if (b && r)
        code = HTBOTTOMRIGHT;
    else if (t)
        code = HTTOP;
    else if (r)
        code = HTRIGHT;
    else if (b)
        code = HTBOTTOM;
    else if (l)
        code = HTLEFT;
    // Only the edges that meet in the grip corner size the popup: the others lie against the owner.
    const int corner = GetHitTestByCorner(gripCorner_);
    const int vertical = topCorner(gripCorner_) ? HTTOP : HTBOTTOM;
    const int horizontal = leftCorner(gripCorner_) ? HTLEFT : HTRIGHT;
    return code == corner || code == vertical || code == horizontal ? code : HTNOWHERE;
}

void TfxPopupForm::AdjustClientRect(QRect& rect)
{
    TfxForm::AdjustClientRect(rect);
    const int fw = FrameWidth();
    rect.adjust(fw, fw, -fw, -fw);
    if (topCorner(gripCorner_))
        rect.setTop(rect.top() + panHeight_);
    else
        rect.setBottom(rect.bottom() - panHeight_);
}

void TfxPopupForm::placeControl()
{
    if (!popupControl_ || popupControl_->parentWidget() != this)
        return;
    QRect r = rect();
    AdjustClientRect(r);
    popupControl_->setGeometry(r);
}

void TfxPopupForm::resizeEvent(QResizeEvent* e)
{
    TfxForm::resizeEvent(e);
    placeControl();
}

void TfxPopupForm::updateCursor(QPoint p)
{
    switch (HitTest(p)) {
    case HTLEFT:
    case HTRIGHT: setCursor(Qt::SizeHorCursor); break;
    case HTTOP:
    case HTBOTTOM: setCursor(Qt::SizeVerCursor); break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: setCursor(Qt::SizeFDiagCursor); break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: setCursor(Qt::SizeBDiagCursor); break;
    default: unsetCursor();
    }
}

void TfxPopupForm::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        const TRect r = CloseButtonRect();
        if (r.ToQRect().contains(p)) {
            closeDown_ = closeHot_ = true;
            update(r.ToQRect());
            return;
        }
        const int code = HitTest(p);
        if (isSizingCode(code)) {
            sizing_ = code;
            sizePress_ = e->globalPosition().toPoint();
            sizeStart_ = geometry();
            return;
        }
    }
    TfxForm::mousePressEvent(e);
}

void TfxPopupForm::mouseReleaseEvent(QMouseEvent* e)
{
    if (sizing_ != HTNOWHERE) {
        sizing_ = HTNOWHERE;
        return;
    }
    if (closeDown_) {
        closeDown_ = false;
        const TRect r = CloseButtonRect();
        update(r.ToQRect());
        // A close request, handled after the release is done with.
        if (r.ToQRect().contains(e->position().toPoint()))
            QTimer::singleShot(0, this, [this] { ClosePopup(false); });
        return;
    }
    TfxForm::mouseReleaseEvent(e);
}

void TfxPopupForm::mouseMoveEvent(QMouseEvent* e)
{
    if (sizing_ != HTNOWHERE) {
        const QPoint d = e->globalPosition().toPoint() - sizePress_;
        QRect g = sizeStart_;
        const QSize minSize(qMax(minimumWidth(), 1), qMax(minimumHeight(), 1));
        if (sizing_ == HTLEFT || sizing_ == HTTOPLEFT || sizing_ == HTBOTTOMLEFT)
            g.setLeft(qMin(g.left() + d.x(), g.right() + 1 - minSize.width()));
        if (sizing_ == HTRIGHT || sizing_ == HTTOPRIGHT || sizing_ == HTBOTTOMRIGHT)
            g.setRight(qMax(g.right() + d.x(), g.left() + minSize.width() - 1));
        if (sizing_ == HTTOP || sizing_ == HTTOPLEFT || sizing_ == HTTOPRIGHT)
            g.setTop(qMin(g.top() + d.y(), g.bottom() + 1 - minSize.height()));
        if (sizing_ == HTBOTTOM || sizing_ == HTBOTTOMLEFT || sizing_ == HTBOTTOMRIGHT)
            g.setBottom(qMax(g.bottom() + d.y(), g.top() + minSize.height() - 1));
        setGeometry(g);
        return;
    }
    const QPoint p = e->position().toPoint();
    const bool hot = CloseButtonRect().ToQRect().contains(p);
    if (hot != closeHot_) {
        closeHot_ = hot;
        update(CloseButtonRect().ToQRect());
    }
    if (!closeDown_)
        updateCursor(p);
    TfxForm::mouseMoveEvent(e);
}

void TfxPopupForm::leaveEvent(QEvent* e)
{
    TfxForm::leaveEvent(e);
    if ((closeHot_ || closeDown_) && sizing_ == HTNOWHERE) {
        closeHot_ = closeDown_ = false;
        update(CloseButtonRect().ToQRect());
    }
}

TfxPopupForm::~TfxPopupForm()
{
    openPopups().removeAll(this);
}

QList<TfxPopupForm*> TfxPopupForm::OpenPopups()
{
    return openPopups();
}

IPtr<IfxPopupController> TfxPopupForm::controller() const
{
    IPtr<IfxPopupController> c;
    if (IUnknown* owner = ComponentIntf(Owner(this)))
        Supports(owner, c);
    return c;
}

void TfxPopupForm::CheckOwnerControl() const
{
    if (!ownerControl_)
        throw Exception(QStringLiteral("TfxPopupForm: OwnerControl = nil"));
}

bool TfxPopupForm::HasAsParent(QWidget* form) const
{
    if (!ownerControl_)
        return false;
    QWidget* parentForm = ownerControl_->window();
    if (parentForm == form)
        return true;
    auto* popup = qobject_cast<TfxPopupForm*>(parentForm);
    return popup && popup != this && popup->HasAsParent(form);
}

void TfxPopupForm::InitPopup(TRect rect, TfxPopupStyle* style)
{
    if (IPtr<IfxPopupController> c = controller()) {
        c->DoPopupInit(rect);
        popupControl_ = c->GetPopupControl();
    }
    tempStyle_ = style;
    TfxPopupStyle* s = GetActiveStyle();
    SetCaption(s->Caption);
    const bool frameless = s->BorderStyle == pbsSimple || s->BorderStyle == pbsSysPanel;
    setWindowFlags(frameless ? (Qt::Tool | Qt::FramelessWindowHint) : (Qt::Tool | Qt::Dialog));
    panHeight_ = s->BorderStyle == pbsSysPanel ? GetDropDownPanHeight() + (s->Border3D ? 0 : 1) : 0;
    if (popupControl_ && !borrowed_) {
        savedParent_ = popupControl_->parentWidget();
        savedAlign_ = ControlAlign(popupControl_);
        savedBounds_ = popupControl_->geometry();
        savedVisible_ = ControlVisible(popupControl_);
        borrowed_ = true;
        popupControl_->hide();
        if (auto* form = qobject_cast<TForm*>(popupControl_)) {
            savedFormBorder_ = form->BorderStyle();
            form->SetBorderStyle(bsNone);
        }
        popupControl_->move(0, 0);
        // The style's size is the outer one; without it the content keeps the control's size.
        const int extraW = 2 * FrameWidth(), extraH = 2 * FrameWidth() + panHeight_;
        const int w = s->Width > 0 ? s->Width : popupControl_->width() + extraW;
        const int h = s->Height > 0 ? s->Height : popupControl_->height() + extraH;
        resize(w, h);
        popupControl_->setParent(this);
        popupControl_->setGeometry(FrameWidth(), FrameWidth(), w - extraW, h - extraH);
        SetControlAlign(popupControl_, alClient);
        popupControl_->show();
    }
    setMinimumSize(s->MinWidth(), s->MinHeight());
    if (IPtr<IfxPopupController> c = controller())
        c->DoPopupShow();
    if (s->AutoFitSize)
        FitSize();
    CalcSize(rect);
}

void TfxPopupForm::CalcSize(TRect rect)
{
    CheckOwnerControl();
    const QPoint origin = ownerControl_->mapToGlobal(QPoint(0, 0));
    rect.Offset(origin.x(), origin.y());
    const bool overlap = GetActiveStyle()->Overlap;
    int left = rect.Left;
    int top = overlap ? rect.Top : rect.Bottom;
    const int w = width(), h = height();
    const QRect work = GetScreenWorkArea(QPoint(rect.Left, rect.Top));
    bool rightAligned = false, upwards = false;
    if (w > rect.Width() && left + w > work.x() + work.width() &&
        work.x() + work.width() - rect.Left < rect.Right - work.x()) {
        left = rect.Right - w;
        rightAligned = true;
    }
    if (top + h > work.y() + work.height() && work.y() + work.height() - rect.Bottom < rect.Top - work.y()) {
        top = (overlap ? rect.Bottom : rect.Top) - h;
        upwards = true;
    }
    gripCorner_ = upwards ? (rightAligned ? xcoTopLeft : xcoTopRight) : (rightAligned ? xcoBottomLeft : xcoBottomRight);
    popupPos_ = QPoint(left, top);
    move(popupPos_);
    placeControl();
}

bool TfxPopupForm::ownsWidget(QWidget* w) const
{
    for (TfxPopupForm* p : openPopups())
        if (isInside(w, p))
            return true;
    return false;
}

void TfxPopupForm::ShowPopup()
{
    CheckOwnerControl();
    if (!openPopups().contains(this))
        openPopups().append(this);
    if (!ActiveControl())
        if (QWidget* list = FindFirstListCtrl(this))
            SetActiveControl(list);
    SetModalResult(mrNone);
    show();
    move(popupPos_);  // the form's own placement on showing does not apply to a popup
    raise();
    activateWindow();
    if (QWidget* active = ActiveControl())
        active->setFocus();
    else if (popupControl_)
        popupControl_->setFocus();
    ownerControl_->update();
    qApp->installEventFilter(this);
    QPointer<TfxPopupForm> self(this);
    QApplication::processEvents();
    // The popup's own loop: a modal result (a button of the popup, say) closes it, accepting with OK.
    while (self && isVisible() && !QCoreApplication::closingDown()) {
        if (ModalResult() != mrNone) {
            ClosePopup(ModalResult() == mrOk);
            if (self && isVisible())
                SetModalResult(mrNone);  // refused: the popup stays
            continue;
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (self)
        qApp->removeEventFilter(this);
}

bool TfxPopupForm::eventFilter(QObject* watched, QEvent* e)
{
    // Only the topmost popup watches, so that nested popups close from the inside out.
    if (openPopups().isEmpty() || openPopups().last() != this || closing_)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWidgetType() || ownsWidget(w))
            return false;
        bool onOwner = false;
        for (TfxPopupForm* p : openPopups())
            if (p->ownerControl_ && isInside(w, p->ownerControl_))
                onOwner = true;
        // Every open popup above the window clicked closes; a press on an owner control only closes.
        QList<TfxPopupForm*> list = openPopups();
        for (int i = list.size() - 1; i >= 0; --i)
            if (!isInside(w, list[i]))
                list[i]->ClosePopup(false);
        return onOwner && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Alt as a system key (alone, or with Enter or Space) reaches neither the popup's controls nor a menu.
        auto* k = static_cast<QKeyEvent*>(e);
        const bool altKey = k->key() == Qt::Key_Alt ||
                            ((k->modifiers() & Qt::AltModifier) &&
                             (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space));
        if (!altKey)
            return false;
        e->accept();
        return true;
    }
    case QEvent::Quit:
        // The application ends: every popup closes without accepting, and their loops with them.
        if (watched == qApp && !openPopups().isEmpty())
            openPopups().first()->ClosePopup(false);
        return false;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            ClosePopup(false);
        return false;
    default:
        return false;
    }
}

void TfxPopupForm::hideEvent(QHideEvent* e)
{
    TfxForm::hideEvent(e);
    // Hidden by other means than ClosePopup (the form closed with a modal result): the popup closes the same way.
    if (!closing_ && openPopups().contains(this))
        ClosePopup(ModalResult() == mrOk);
}

bool TfxPopupForm::CMDialogKey(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        SetModalResult(mrOk);
        ClosePopup(true);
        return true;
    }
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // A close request: handled once the key is done with.
        QTimer::singleShot(0, this, [this] { ClosePopup(false); });
        return true;
    }
    return TfxForm::CMDialogKey(e);
}

bool TfxPopupForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate && openPopups().contains(this) && !closing_) {
        // The newly active window is known once the activation change is complete.
        QPointer<TfxPopupForm> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                SafeHandle([&] { self->Deactivate(); });
        });
    }
    return TfxForm::event(e);
}

void TfxPopupForm::Deactivate()
{
    if (closing_ || !openPopups().contains(this))
        return;
    QWidget* active = QApplication::activeWindow();
    // A modal dialog over the popup (a message from one of its controls) leaves it open, like a disabled window.
    if (QApplication::activeModalWidget() || (active && openPopups().contains(qobject_cast<TfxPopupForm*>(active))))
        return;
    if (!active && QGuiApplication::applicationState() == Qt::ApplicationActive)
        return;
    const QList<TfxPopupForm*> list = openPopups();
    for (int i = list.size() - 1; i >= 0; --i)
        if (list[i] != this && list[i]->isEnabled())
            list[i]->ClosePopup(false);
    ClosePopup(false);
}

void TfxPopupForm::ClosePopup(bool accept)
{
    if (closing_)
        return;
    if (accept && !CloseQuery()) {
        SetModalResult(mrNone);
        return;
    }
    closing_ = true;
    const QList<TfxPopupForm*> list = openPopups();
    const int index = list.indexOf(this);
    for (int i = list.size() - 1; index >= 0 && i > index; --i)
        if (list[i]->isEnabled())
            list[i]->ClosePopup(false);
    struct Finish {
        TfxPopupForm* f;
        ~Finish()
        {
            f->hide();
            if (f->ownerControl_) {
                // Activation goes back to the window the popup dropped from.
                f->ownerControl_->window()->activateWindow();
                if (f->ownerControl_->focusPolicy() != Qt::NoFocus)
                    f->ownerControl_->setFocus(Qt::PopupFocusReason);
                f->ownerControl_->update();
            }
            openPopups().removeAll(f);
            f->DonePopup();
            f->closing_ = false;
        }
    } finish{this};
    if (IPtr<IfxPopupController> c = controller())
        c->DoPopupClose(accept);
}

void TfxPopupForm::DonePopup()
{
    if (borrowed_ && popupControl_) {
        popupControl_->hide();
        popupControl_->setParent(savedParent_);
        if (auto* form = qobject_cast<TForm*>(popupControl_))
            form->SetBorderStyle(savedFormBorder_);
        SetControlAlign(popupControl_, savedAlign_);
        popupControl_->setGeometry(savedBounds_);
        SetControlVisible(popupControl_, savedVisible_);
    }
    borrowed_ = false;
    TfxPopupStyle* s = GetActiveStyle();
    if (s->Sizeable) {
        s->Width = width();
        s->Height = height();
    }
    tempStyle_ = nullptr;
}

void TfxPopupForm::Paint()
{
    TfxForm::Paint();
    TCanvas* c = Canvas();
    const TfxPopupStyle* s = GetActiveStyle();
    TRect all(0, 0, width(), height());
    if (FrameWidth()) {
        if (s->Border3D)
            DrawFrame3D(c, all, clBtnHighlight, clBtnShadow, FrameWidth(), xbeAll, true);
        else
            DrawFrameRect(c, all, clWindowFrame, true);
    }
    if (!panHeight_)
        return;
    TRect pan = PanelRect();
    const bool panTop = topCorner(gripCorner_);
    c->Brush.Color = DrawTheme()->FaceColor();
    c->FillRect(pan);
    if (!s->Border3D) {
        // The one-pixel separator between the content and the panel.
        c->Pen.Color = clWindowFrame;
        const int y = panTop ? pan.Bottom - 1 : pan.Top;
        DrawLine(c, QPoint(pan.Left, y), QPoint(pan.Right, y));
        if (panTop)
            --pan.Bottom;
        else
            ++pan.Top;
    } else if (popupControl_) {
        // An etched line under (or over) content made of several controls.
        const QList<QWidget*> kids = popupControl_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (kids.size() > 1 || (kids.size() == 1 && !kids[0]->findChildren<QWidget*>().isEmpty())) {
            const int y = panTop ? pan.Bottom - 2 : pan.Top;
            c->Pen.Color = clBtnShadow;
            DrawLine(c, QPoint(pan.Left, y), QPoint(pan.Right, y));
            c->Pen.Color = clBtnHighlight;
            DrawLine(c, QPoint(pan.Left, y + 1), QPoint(pan.Right, y + 1));
        }
    }
    if (s->Sizeable) {
        TRect grip = pan;
        DrawSizeGrip(c, grip, gripCorner_);
    }
    TRect close = pan;
    DrawCloseButton(c, close, closeHot_, closeDown_, gripCorner_);
}

TfxPopupForm* CreatePopupForm(QWidget* ownerControl, QWidget* popupControl)
{
    auto* form = new TfxPopupForm(ownerControl);
    form->SetOwnerControl(ownerControl);
    form->SetPopupControl(popupControl);
    return form;
}

bool IsPopupFormActive(QWidget* form)
{
    if (!form)
        return false;
    if (form->isActiveWindow())
        return true;
    const QList<TfxPopupForm*>& list = openPopups();
    return !list.isEmpty() && list.last()->HasAsParent(form);
}

// ---- the link -------------------------------------------------------------------------------------------------------

TfxPopupLink::TfxPopupLink(QObject* AOwner) : style_(new TfxPopupStyle(this))
{
    InitComponent(this, AOwner);
}

TfxPopupLink::TfxPopupLink(QWidget* AOwner, bool bind) : TfxPopupLink(static_cast<QObject*>(AOwner))
{
    if (bind) {
        control_ = AOwner;
        bound_ = true;
    }
}

TfxPopupLink::~TfxPopupLink()
{
    delete form_.data();
}

QObject* TfxPopupLink::controllerObject() const
{
    return bound_ && control_ ? static_cast<QObject*>(control_.data()) : const_cast<TfxPopupLink*>(this);
}

TfxPopupForm* TfxPopupLink::GetPopupForm()
{
    if (!form_) {
        form_ = new TfxPopupForm(nullptr);
        // The controller owns the form in the component sense (it is asked through it); the link frees it.
        SetOwner(form_, controllerObject());
        form_->setParent(control_ ? control_->window() : nullptr, form_->windowFlags());
    }
    return form_;
}

void TfxPopupLink::Execute()
{
    TfxPopupForm* form = GetPopupForm();
    form->SetOwnerControl(control_);
    TRect r = control_ ? TRect(0, 0, control_->width(), control_->height()) : TRect();
    form->InitPopup(r, style_);
    form->ShowPopup();
}

void TfxPopupLink::CloseUp(bool accept)
{
    if (form_)
        form_->ClosePopup(accept);
}

bool TfxPopupLink::GetPopupVisible() const
{
    return form_ && form_->isVisible();
}

HRESULT TfxPopupLink::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IUnknown::IID || iid == IfxPopupController::IID) {
        *obj = static_cast<IfxPopupController*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

void TfxPopupLink::DoPopupInit(TRect& rect)
{
    if (OnPopupInit.Assigned())
        OnPopupInit(controllerObject(), rect);
    if (form_)
        form_->SetOwnerControl(control_);
}

void TfxPopupLink::DoPopupClose(bool accept)
{
    if (OnPopupClose.Assigned())
        OnPopupClose(controllerObject(), accept);
}
