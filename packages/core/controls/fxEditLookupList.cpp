#include "fxEditLookupList.h"

#include "Exceptions.h"
#include "Forms.h"
#include "SysClasses.h"
#include "fxDraw.h"
#include "fxEdits.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace {
constexpr int kMaxRows = 12;
constexpr int kRefreshDelayMs = 500;
constexpr int kCornerGrip = 10;
constexpr int kEdgeGrip = 4;
}  // namespace

// ---- string-list data -----------------------------------------------------------------------------------------------

TfxStringsLookupData::TfxStringsLookupData(TStrings* strings) : strings_(strings) {}

TfxStringsLookupData::~TfxStringsLookupData()
{
    delete strings_;
}

int TfxStringsLookupData::GetCount()
{
    return strings_ ? strings_->Count() : 0;
}

Variant TfxStringsLookupData::GetKey(int index)
{
    return Variant(index);
}

QString TfxStringsLookupData::GetText(int index)
{
    return strings_->Get(index);
}

IPtr<IDump> TfxStringsLookupData::GetRec(int index)
{
    IPtr<IDump> rec = GetDumpIntf();
    rec->set_ByName(QStringLiteral("text"), Variant(strings_->Get(index)));
    return rec;
}

TObject* TfxStringsLookupData::GetObject(int index)
{
    return strings_->GetObject(index);
}

// ---- the list window ------------------------------------------------------------------------------------------------

TfxEditLookupList::TfxEditLookupList(TfxCustomEdit* edit) : QAbstractScrollArea(edit), edit_(edit)
{
    // A top-level window of its own that belongs to the edit: it is never activated and never takes the focus, so
    // typing goes on in the edit while the list is open. The tool-tip kind is the one that window systems show
    // without activating it (an ordinary tool window is activated when shown on some of them).
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, ToQColor(clWindow));
    viewport()->setPalette(pal);
    // The grips at the window's edges lie over the frame and the scroll bar as well.
    verticalScrollBar()->installEventFilter(this);
    hide();
}

TfxEditLookupList::~TfxEditLookupList() = default;

int TfxEditLookupList::DefaultNodeHeight() const
{
    return std::max(16, Font_tmHeight(font()) + 1);
}

void TfxEditLookupList::SetData(IfxEditLookupListData* data)
{
    nodes_.clear();
    focused_ = -1;
    hot_ = -1;
    data_ = data;
    nodes_.resize(data ? size_t(std::max(0, data->GetCount())) : 0);
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

const TfxEditLookupList::Node& TfxEditLookupList::node(int i) const
{
    Node& n = nodes_[size_t(i)];
    if (!n.initialized) {
        n.initialized = true;
        n.index = i;
        n.text = data_ ? data_->GetText(i) : QString();
    }
    return n;
}

void TfxEditLookupList::RefreshList()
{
    if (!nodes_.empty())
        ShowList();
    else
        hide();
}

void TfxEditLookupList::ShowList()
{
    const int count = int(nodes_.size());
    const int rows = std::min(count, kMaxRows);
    const int h = (rows < kMaxRows ? rows + 1 : rows) * DefaultNodeHeight() + 2;
    const int w = edit_->width();
    const QPoint editTopLeft = edit_->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = edit_->screen();
    const QRect avail = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    int left = editTopLeft.x();
    if (left + w > avail.right() + 1) {
        const int alignedRight = editTopLeft.x() + edit_->width() - w;
        if (alignedRight > 0)
            left = alignedRight;
    }
    int top = editTopLeft.y() + edit_->height();
    if (top + h > avail.bottom() + 1) {
        const int above = editTopLeft.y() - h;
        if (above > 0)
            top = above;
    }
    setGeometry(left, top, w, h);
    updateScrollRange();
    // A window of the tool-tip kind stays above the others and is shown without taking the activation.
    show();
}

bool TfxEditLookupList::GetFocusedIndex(int& index) const
{
    index = focused_ >= 0 ? GetIndex(focused_) : -1;
    return focused_ >= 0;
}

int TfxEditLookupList::GetNodeAt(int y) const
{
    const int n = (y + verticalScrollBar()->value()) / DefaultNodeHeight();
    return y >= 0 && n < int(nodes_.size()) ? n : -1;
}

void TfxEditLookupList::SetFocusedNode(int n)
{
    if (n < -1 || n >= int(nodes_.size()))
        return;
    focused_ = n;
    if (n >= 0)
        scrollToNode(n);
    viewport()->update();
}

void TfxEditLookupList::MoveFocus(int key)
{
    const int count = int(nodes_.size());
    if (count == 0)
        return;
    const int page = std::max(1, viewport()->height() / DefaultNodeHeight());
    int n = focused_;
    switch (key) {
    case Qt::Key_Up: n = n < 0 ? 0 : n - 1; break;
    case Qt::Key_Down: n = n + 1; break;
    case Qt::Key_PageUp: n = n < 0 ? 0 : n - page; break;
    case Qt::Key_PageDown: n = n < 0 ? page - 1 : n + page; break;
    default: return;
    }
    SetFocusedNode(std::clamp(n, 0, count - 1));
}

void TfxEditLookupList::scrollToNode(int n)
{
    const int nh = DefaultNodeHeight();
    QScrollBar* sb = verticalScrollBar();
    const int top = n * nh;
    if (top < sb->value())
        sb->setValue(top);
    else if (top + nh > sb->value() + viewport()->height())
        sb->setValue(top + nh - viewport()->height());
}

void TfxEditLookupList::updateScrollRange()
{
    const int nh = DefaultNodeHeight();
    QScrollBar* sb = verticalScrollBar();
    sb->setSingleStep(nh);
    sb->setPageStep(std::max(nh, viewport()->height()));
    sb->setRange(0, std::max(0, int(nodes_.size()) * nh - viewport()->height()));
}

void TfxEditLookupList::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollRange();
}

void TfxEditLookupList::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    const int nh = DefaultNodeHeight();
    const int offset = verticalScrollBar()->value();
    const int first = std::max(0, (e->rect().top() + offset) / nh);
    const int last = std::min(int(nodes_.size()) - 1, (e->rect().bottom() + offset) / nh);
    p.setFont(font());
    for (int i = first; i <= last; ++i) {
        const QRect r(0, i * nh - offset, viewport()->width(), nh);
        // The selection shows in the highlight colours though the list never has the focus.
        const bool selected = i == focused_;
        if (selected)
            p.fillRect(r, ToQColor(clHighlight));
        p.setPen(ToQColor(selected ? clHighlightText : clWindowText));
        p.drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, node(i).text);
    }
}

void TfxEditLookupList::doHotChange(int n)
{
    if (n == hot_)
        return;
    hot_ = n;
    // The row under the mouse becomes the selected one at once.
    if (n >= 0 && n != focused_) {
        focused_ = n;
        viewport()->update();
    }
}

Qt::Edges TfxEditLookupList::HitTestEdges(QPoint p) const
{
    const int w = width(), h = height();
    if (p.x() >= w - kCornerGrip && p.y() >= h - kCornerGrip && p.x() < w && p.y() < h)
        return Qt::RightEdge | Qt::BottomEdge;
    Qt::Edges edges;
    if (p.x() >= w - kEdgeGrip && p.x() < w)
        edges |= Qt::RightEdge;
    if (p.y() >= h - kEdgeGrip && p.y() < h)
        edges |= Qt::BottomEdge;
    return edges;
}

static Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == Qt::RightEdge)
        return Qt::SizeHorCursor;
    if (edges == Qt::BottomEdge)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void TfxEditLookupList::startResize(Qt::Edges edges, QPointF global)
{
    resizing_ = edges;
    resizeFrom_ = global;
    resizeStart_ = geometry();
}

void TfxEditLookupList::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    qApp->installEventFilter(this);
}

void TfxEditLookupList::hideEvent(QHideEvent* e)
{
    qApp->removeEventFilter(this);
    QAbstractScrollArea::hideEvent(e);
}

bool TfxEditLookupList::eventFilter(QObject* watched, QEvent* e)
{
    // A press anywhere but on the list or its edit cancels the list.
    if (e->type() == QEvent::MouseButtonPress && isVisible()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != this && !isAncestorOf(w) && w != edit_ && !edit_->isAncestorOf(w))
            SafeHandle([this] { edit_->CloseLookupList(false); });
        return false;
    }
    // While the list is open its keys are the edit's own, ahead of the form's shortcuts.
    if (e->type() == QEvent::ShortcutOverride && (watched == edit_ || watched == edit_->InplaceEdit())) {
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        switch (k->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            if (isVisible() && !mods)
                e->accept();
            break;
        default: break;
        }
        return false;
    }
    // Presses on the grips over the scroll bar resize the window as well.
    if (watched == verticalScrollBar() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        const Qt::Edges edges = HitTestEdges(mapFromGlobal(me->globalPosition().toPoint()));
        if (edges && me->button() == Qt::LeftButton) {
            verticalScrollBar()->grabMouse();
            startResize(edges, me->globalPosition());
            return true;
        }
    }
    if (watched == verticalScrollBar() && resizing_ &&
        (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease)) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseMove)
            mouseMoveEvent(me);
        else {
            verticalScrollBar()->releaseMouse();
            resizing_ = {};
        }
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

void TfxEditLookupList::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint global = e->globalPosition().toPoint();
    if (resizing_) {
        const QPointF d = e->globalPosition() - resizeFrom_;
        QRect g = resizeStart_;
        if (resizing_ & Qt::RightEdge)
            g.setWidth(std::max(kCornerGrip * 2, resizeStart_.width() + int(d.x())));
        if (resizing_ & Qt::BottomEdge)
            g.setHeight(std::max(DefaultNodeHeight() + 2, resizeStart_.height() + int(d.y())));
        setGeometry(g);
        return;
    }
    const Qt::Edges edges = HitTestEdges(mapFromGlobal(global));
    viewport()->setCursor(cursorFor(edges));
    if (!edges)
        doHotChange(GetNodeAt(viewport()->mapFromGlobal(global).y()));
}

void TfxEditLookupList::mousePressEvent(QMouseEvent* e)
{
    const Qt::Edges edges = HitTestEdges(mapFromGlobal(e->globalPosition().toPoint()));
    if (edges && e->button() == Qt::LeftButton) {
        startResize(edges, e->globalPosition());
        return;
    }
    // The press is the list's, so that its release comes here too.
    e->accept();
}

void TfxEditLookupList::mouseReleaseEvent(QMouseEvent* e)
{
    if (resizing_) {
        resizing_ = {};
        return;
    }
    e->accept();
    // A click on the row under the mouse accepts it.
    if (e->button() == Qt::LeftButton) {
        const int n = GetNodeAt(viewport()->mapFromGlobal(e->globalPosition().toPoint()).y());
        if (n >= 0 && n == hot_)
            SafeHandle([this] { edit_->CloseLookupList(true); });
    }
}

void TfxEditLookupList::leaveEvent(QEvent* e)
{
    QAbstractScrollArea::leaveEvent(e);
    hot_ = -1;
}

// ---- the edit's side ------------------------------------------------------------------------------------------------

void TfxCustomEdit::QueryLookupListData(const QString& filter, IPtr<IfxEditLookupListData>& data)
{
    data = nullptr;
    if (OnLookupListGetData.Assigned())
        OnLookupListGetData(this, filter, data);
}

void TfxCustomEdit::CreateLookupList()
{
    if (lookupList_)
        return;
    lookupList_ = new TfxEditLookupList(this);
    inner_->installEventFilter(lookupList_);
    installEventFilter(lookupList_);
}

void TfxCustomEdit::SetLookupListData(IfxEditLookupListData* data)
{
    CreateLookupList();
    lookupList_->SetData(data);
    lookupList_->RefreshList();
    update();  // the border shows an open list
}

bool TfxCustomEdit::GetLookupListVisible() const
{
    return lookupList_ && lookupList_->isVisible();
}

void TfxCustomEdit::RefreshLookupList(const QString& filter)
{
    bool act;
    if (filter != lookupFilter_)
        act = true;
    else if (!filter.isEmpty())
        act = !GetLookupListVisible();
    else
        act = GetLookupListVisible();
    if (!act)
        return;
    lookupFilter_ = filter;
    if (lookupTimer_)
        lookupTimer_->stop();
    if (!filter.isEmpty()) {
        if (!lookupTimer_) {
            lookupTimer_ = new QTimer(this);
            lookupTimer_->setSingleShot(true);
            lookupTimer_->setInterval(kRefreshDelayMs);
            connect(lookupTimer_, &QTimer::timeout, this, [this] { SafeHandle([this] { DoRefreshLookupListData(); }); });
        }
        lookupTimer_->start();
    } else
        CloseLookupList(false);
}

void TfxCustomEdit::DoRefreshLookupListData()
{
    if (lookupTimer_)
        lookupTimer_->stop();
    try {
        IPtr<IfxEditLookupListData> data;
        QueryLookupListData(lookupFilter_, data);
        SetLookupListData(data.get());
    } catch (Exception& e) {
        // The handler's error is shown with where it came from; the edit stays usable.
        if (dynamic_cast<EAbort*>(&e))
            throw;
        e.SetMessage(QStringLiteral("TfxEdit.RefreshLookupList\r\r") + e.Message());
        HandleException(e);
    }
}

void TfxCustomEdit::CloseLookupList(bool accept)
{
    // A refresh still waiting would open the list again, under an edit that may have been left meanwhile.
    if (lookupTimer_)
        lookupTimer_->stop();
    if (!GetLookupListVisible())
        return;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    int index;
    if (accept && lookupList_->GetFocusedIndex(index))
        SelectLookupListItem(index);
    lookupList_->hide();
    update();
}

void TfxCustomEdit::SelectLookupListItem(int index)
{
    const bool was = std::exchange(selectingLookup_, true);
    const auto restore = qScopeGuard([&] { selectingLookup_ = was; });
    IfxEditLookupListData* data = lookupList_ ? lookupList_->Data() : nullptr;
    if (OnLookupListSelectItem.Assigned())
        OnLookupListSelectItem(this, data, index);
    else if (data)
        DoSelectLookupListItem(data, index);
}

void TfxCustomEdit::DoSelectLookupListItem(IfxEditLookupListData* data, int index)
{
    SetText(data->GetText(index));
}

void TfxCustomEdit::LookupListTextChanged()
{
    if (!selectingLookup_)
        RefreshLookupList(keyDown_ ? GetText() : QString());
}

bool TfxCustomEdit::LookupListKey(int key)
{
    if (!GetLookupListVisible())
        return false;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down: lookupList_->MoveFocus(key); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: CloseLookupList(true); return true;
    case Qt::Key_Escape: CloseLookupList(false); return true;
    default: return false;
    }
}
