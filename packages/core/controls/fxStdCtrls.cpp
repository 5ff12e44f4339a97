#include "fxStdCtrls.h"

#include "Forms.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTimer>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

void PaintTxt(TCanvas* canvas, int indent, TRect& rect, const QString& text, bool red, bool bold, TAlignment alignment)
{
    if (alignment == taLeftJustify)
        rect.Left += indent;
    else
        rect.Right -= indent;
    canvas->FontColor = red ? clMaroon : clWindowText;
    canvas->Font.setBold(bold);
    const int width = canvas->TextWidth(text);
    const int h = alignment == taLeftJustify ? Qt::AlignLeft : alignment == taRightJustify ? Qt::AlignRight
                                                                                            : Qt::AlignHCenter;
    canvas->DrawText(rect, text, h | Qt::AlignVCenter | Qt::TextSingleLine);
    if (alignment == taLeftJustify)
        rect.Left += width;
    else
        rect.Right -= width;
}

// ---- base control ---------------------------------------------------------------------------------------------------

TfxCustomControl::TfxCustomControl(QObject* AOwner) : TCustomControl(AOwner)
{
    resize(100, 21);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void TfxCustomControl::SetAutoSize(bool value)
{
    if (autoSize_ != value) {
        autoSize_ = value;
        AdjustBounds();
    }
}

void TfxCustomControl::Loaded()
{
    TCustomControl::Loaded();
    AdjustBounds();
}

void TfxCustomControl::mousePressEvent(QMouseEvent* e)
{
    // A press first moves the focus here; a control that cannot take it drops the press.
    if (!hasFocus() && (e->button() == Qt::LeftButton)) {
        setFocus(Qt::MouseFocusReason);
        if (!hasFocus() && focusPolicy() != Qt::NoFocus)
            return;
    }
    TCustomControl::mousePressEvent(e);
}

void TfxCustomControl::focusInEvent(QFocusEvent* e)
{
    TCustomControl::focusInEvent(e);
    update();
}

void TfxCustomControl::focusOutEvent(QFocusEvent* e)
{
    TCustomControl::focusOutEvent(e);
    update();
}

void TfxCustomControl::enterEvent(QEnterEvent* e)
{
    TCustomControl::enterEvent(e);
    if (!mouseOver_ && isEnabled()) {
        mouseOver_ = true;
        update();
    }
}

void TfxCustomControl::leaveEvent(QEvent* e)
{
    TCustomControl::leaveEvent(e);
    if (mouseOver_) {
        mouseOver_ = false;
        if (isEnabled())
            update();
    }
}

void TfxCustomControl::changeEvent(QEvent* e)
{
    TCustomControl::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        AdjustBounds();
        update();
    } else if (e->type() == QEvent::EnabledChange) {
        update();
    }
}

void TfxCustomControl::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu is asked for on the focused control.
    if (!hasFocus() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    TCustomControl::contextMenuEvent(e);
}

void TfxCustomControl::TextChanged()
{
    AdjustBounds();
    update();
}

// ---- check box ------------------------------------------------------------------------------------------------------

namespace {
QSize checkImageSize()
{
    return fxCheckImages ? QSize(fxCheckImages->Width(), fxCheckImages->Height()) : QSize(13, 13);
}
const int kCheckSpacing = 2;

// The caption's width in whole pixels, rounded up: a box sized by a rounded-down width cuts its own caption.
int captionWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}
}  // namespace

TfxCustomCheckBox::TfxCustomCheckBox(QObject* AOwner) : TfxCustomControl(AOwner)
{
    resize(100, 17);
    AdjustBounds();
}

void TfxCustomCheckBox::SetChecked(bool value)
{
    if (IsLoading(this)) {
        checked_ = value;
        return;
    }
    if (value == checked_)
        return;
    if (groupIndex_ != 0 && checked_ && clicking_)
        return;  // a radio-style box is not unchecked by the user's click
    checked_ = value;
    update();
    if (checked_ && groupIndex_ > 0)
        applyGroupRule();
}

void TfxCustomCheckBox::applyGroupRule()
{
    if (!checked_ || groupIndex_ <= 0 || !parentWidget())
        return;
    for (QObject* child : parentWidget()->children())
        if (auto* box = qobject_cast<TfxCustomCheckBox*>(child))
            box->CMCheckClicked(groupIndex_, this);
}

void TfxCustomCheckBox::CMCheckClicked(int groupIndex, QObject* sender)
{
    if (groupIndex_ == groupIndex && sender != this && checked_) {
        checked_ = false;
        update();
    }
}

void TfxCustomCheckBox::SetGroupIndex(int value)
{
    if (groupIndex_ == value)
        return;
    groupIndex_ = value;
    update();
    if (!IsLoading(this))
        applyGroupRule();
}

void TfxCustomCheckBox::SetAlignment(TAlignment value)
{
    alignment_ = value;
    update();
}

void TfxCustomCheckBox::Loaded()
{
    TfxCustomControl::Loaded();
    applyGroupRule();
}

void TfxCustomCheckBox::Toggle()
{
    SetChecked(!checked_);
}

void TfxCustomCheckBox::CheckClick()
{
    clicking_ = true;
    Click();
}

void TfxCustomCheckBox::Click()
{
    if (clicking_)
        Toggle();
    if (OnClick.Assigned())
        SafeHandle([this] { OnClick(this); });
    clicking_ = false;
    update();
}

void TfxCustomCheckBox::AdjustBounds()
{
    if (IsLoading(this) || !autoSize_)
        return;
    const QSize img = checkImageSize();
    const QFontMetrics fm(font());
    const QString text = Caption().isEmpty() ? QStringLiteral("Q") : QString(Caption()).remove(u'&');
    const int textHeight = fm.height();
    int w = img.width();
    if (!Caption().isEmpty())
        w += kCheckSpacing + captionWidth(font(), text) + 2;
    resize(w, textHeight + 3);
}

void TfxCustomCheckBox::CalcPaintInfo(TRect& imageRect, TRect& textRect)
{
    const QSize img = checkImageSize();
    const TRect client = ClientRect();
    const int textHeight = QFontMetrics(font()).height();
    imageRect = client;
    imageRect.Top = client.Top + (textHeight - img.height()) / 2 + 2;
    imageRect.Bottom = imageRect.Top + img.height();
    textRect = client;
    if (alignment_ == taRightJustify) {
        imageRect.Right = imageRect.Left + img.width();
        textRect.Left = imageRect.Right + kCheckSpacing;
    } else {
        imageRect.Left = client.Right - img.width();
        textRect.Right = imageRect.Left - kCheckSpacing - 1;
    }
    textRect.Left += 1;
    textRect.Top += 1;
    const QString text = QString(Caption()).remove(u'&');
    textRect.Right = qMin(textRect.Right, textRect.Left + captionWidth(font(), text));
    textRect.Bottom = textRect.Top + textHeight + 1;
}

void TfxCustomCheckBox::Paint()
{
    TCanvas* c = Canvas();
    c->Brush.Color = Color();
    c->FillRect(ClientRect());
    TRect ir, tr;
    CalcPaintInfo(ir, tr);
    const bool over = underMouse();
    if (fxCheckImages)
        TfxCustomDrawTheme::DrawCheckBox(DefaultBorderStyle, c, ir, groupIndex_ > 0, checked_,
                                         spacePressed_ || (clicking_ && over), isEnabled(), over || hasFocus());
    else
        DrawCheckBox(c, ir, checked_, !isEnabled(), false);
    c->Font = font();
    const QString text = QString(Caption()).remove(u'&');
    if (isEnabled()) {
        c->FontColor = FromQColor(palette().color(QPalette::WindowText));
    } else {
        if (XBorderStyle(DefaultBorderStyle, false) == xbs3D) {
            c->FontColor = clWindow;
            TRect shifted = tr;
            shifted.Offset(1, 1);
            c->DrawText(shifted, text, Qt::AlignLeft | Qt::AlignTop, true);
        }
        c->FontColor = clBtnShadow;
    }
    c->DrawText(tr, text, Qt::AlignLeft | Qt::AlignTop, true);
    if (hasFocus() && !text.isEmpty()) {
        TRect fr = tr;
        fr.Inflate(1, 1);
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = fr.ToQRect().intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, c->Painter(), this);
    }
}

void TfxCustomCheckBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        spacePressed_ = true;
        update();
        return;
    }
    // The arrow keys belong to the box: they do not move the focus.
    if (e->key() >= Qt::Key_Left && e->key() <= Qt::Key_Down)
        return;
    TfxCustomControl::keyPressEvent(e);
}

void TfxCustomCheckBox::keyReleaseEvent(QKeyEvent* e)
{
    if (e->isAutoRepeat())
        return;
    if (e->key() == Qt::Key_Space && spacePressed_) {
        spacePressed_ = false;
        CheckClick();
        return;
    }
    spacePressed_ = false;
    TfxCustomControl::keyReleaseEvent(e);
}

void TfxCustomCheckBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (!hasFocus()) {
            setFocus(Qt::MouseFocusReason);
            if (!hasFocus())
                return;
        }
        clicking_ = true;
        update();
        return;
    }
    TfxCustomControl::mousePressEvent(e);
}

void TfxCustomCheckBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && clicking_) {
        if (rect().contains(e->position().toPoint()))
            Click();
        else {
            clicking_ = false;
            update();
        }
        return;
    }
    TfxCustomControl::mouseReleaseEvent(e);
}

void TfxCustomCheckBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // The second press of a double click toggles too.
        clicking_ = true;
        return;
    }
    TfxCustomControl::mouseDoubleClickEvent(e);
}

bool TfxCustomCheckBox::event(QEvent* e)
{
    if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->shortcutId() == shortcutId_) {
        // The caption's accelerator focuses the box and toggles it without reporting a click.
        if (isEnabled()) {
            setFocus(Qt::ShortcutFocusReason);
            if (hasFocus())
                Toggle();
        }
        return true;
    }
    return TfxCustomControl::event(e);
}

void TfxCustomCheckBox::TextChanged()
{
    if (shortcutId_)
        releaseShortcut(shortcutId_);
    shortcutId_ = 0;
    const QKeySequence accel = QKeySequence::mnemonic(Caption());
    if (!accel.isEmpty())
        shortcutId_ = grabShortcut(accel);
    TfxCustomControl::TextChanged();
}

// ---- panel ----------------------------------------------------------------------------------------------------------

TfxPanel::TfxPanel(QObject* AOwner) : TPanel(AOwner)
{
    SetParentColor(true);
}

void TfxPanel::realign()
{
    AlignControls(this);
    update();
}

void TfxPanel::SetBevelEdges(TfxBorderEdges v) { bevelEdges_ = v; realign(); }
void TfxPanel::SetBorderEdges(TfxBorderEdges v) { borderEdges_ = v; realign(); }
void TfxPanel::SetBorderColor(TColor v) { borderColor_ = v; update(); }
void TfxPanel::SetVerticalAlignment(TVerticalAlignment v) { verticalAlignment_ = v; update(); }
void TfxPanel::SetBevelWidth(int v) { bevelWidth_ = qMax(1, v); realign(); }
void TfxPanel::SetBorderWidth(int v) { borderWidth_ = qMax(0, v); realign(); }

bool TfxPanel::IsPropStored(const QString& name) const
{
    if (name.compare(u"BevelEdges", Qt::CaseInsensitive) == 0)
        return BevelInner != bvNone || BevelOuter != bvNone;
    if (name.compare(u"BorderEdges", Qt::CaseInsensitive) == 0)
        return borderWidth_ != 0;
    return TPanel::IsPropStored(name);
}

void TfxPanel::AdjustClientRect(QRect& rect)
{
    TRect r(rect);
    const int bevel = (BevelOuter != bvNone ? bevelWidth_ : 0) + (BevelInner != bvNone ? bevelWidth_ : 0);
    InflateEdges(r, -bevel, -bevel, bevelEdges_);
    InflateEdges(r, -borderWidth_, -borderWidth_, borderEdges_);
    rect = r.ToQRect();
}

void TfxPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const TColor tl = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor br = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        DrawFrame3D(c, r, tl, br, bevelWidth_, bevelEdges_, true);
    };
    bevel(BevelOuter);
    bevel(BevelInner);
    if (borderWidth_ > 0)
        DrawFrame3D(c, r, BorderColor(), BorderColor(), borderWidth_, borderEdges_, true);
    const bool hasChildren = !findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
    if (!(ParentColor() && hasChildren)) {
        c->Brush.Color = Color();
        c->FillRect(r);
    }
    if (Caption().isEmpty())
        return;
    c->Font = font();
    c->FontColor = FromQColor(palette().color(QPalette::WindowText));
    const int h = Alignment == taLeftJustify ? Qt::AlignLeft : Alignment == taRightJustify ? Qt::AlignRight
                                                                                          : Qt::AlignHCenter;
    const QFontMetrics fm(font());
    int textHeight = fm.boundingRect(r.ToQRect(), h | Qt::TextWordWrap | Qt::TextExpandTabs, Caption()).height();
    bool ellipsis = false;
    if (textHeight > r.Height()) {
        const int line = fm.height();
        textHeight = qMax(1, r.Height() / line) * line;
        ellipsis = true;
    }
    TRect tr = r;
    if (verticalAlignment_ == vaCenter)
        tr.Top = (r.Top + r.Bottom - textHeight) / 2;
    else if (verticalAlignment_ == vaBottom)
        tr.Top = r.Bottom - textHeight - 1;
    tr.Bottom = tr.Top + textHeight;
    c->DrawText(tr, Caption(), h | Qt::TextWordWrap | Qt::TextExpandTabs, ellipsis);
}

// ---- group box ------------------------------------------------------------------------------------------------------

TfxGroupBox::TfxGroupBox(QObject* AOwner) : QGroupBox(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
}

void TfxGroupBox::SetBorderWidth(int v)
{
    borderWidth_ = qMax(0, v);
    AlignControls(this);
    update();
}

void TfxGroupBox::SetBorderEdges(TfxBorderEdges v)
{
    borderEdges_ = v;
    AlignControls(this);
    update();
}

void TfxGroupBox::SetStyle(TGroupBoxStyle v)
{
    style_ = v;
    update();
}

void TfxGroupBox::SetCtl3D(bool v)
{
    ctl3D_ = v;
    update();
}

bool TfxGroupBox::IsPropStored(const QString& name) const
{
    if (name.compare(u"BorderEdges", Qt::CaseInsensitive) == 0)
        return borderWidth_ != 0;
    return true;
}

void TfxGroupBox::AdjustClientRect(QRect& rect)
{
    rect = contentsRect();
    QStyleOptionGroupBox opt;
    initStyleOption(&opt);
    rect = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, this);
    TRect r(rect);
    InflateEdges(r, -borderWidth_, -borderWidth_, borderEdges_);
    rect = r.ToQRect();
}

void TfxGroupBox::resizeEvent(QResizeEvent* e)
{
    QGroupBox::resizeEvent(e);
    AlignControls(this);
}

void TfxGroupBox::paintEvent(QPaintEvent* e)
{
    if (style_ == gsFrame) {
        QGroupBox::paintEvent(e);
        return;
    }
    TCanvas c(static_cast<QPaintDevice*>(this));
    c.Font = font();
    const QFontMetrics fm(font());
    int textRight = 0;
    if (!title().isEmpty()) {
        const QString text = QString(title()).remove(u'&');
        const int w = fm.horizontalAdvance(text);
        c.Brush.Color = FromQColor(palette().color(QPalette::Window));
        TRect tr(0, 0, w, fm.height());
        c.FillRect(tr);
        c.FontColor = FromQColor(palette().color(QPalette::WindowText));
        c.DrawText(tr, text, Qt::AlignLeft | Qt::TextSingleLine);
        textRight = w + 4;
    }
    const int y = fm.height() / 2 - 1;
    if (ctl3D_) {
        c.Pen.Color = clBtnShadow;
        DrawLine(&c, QPoint(textRight, y), QPoint(width(), y));
        c.Pen.Color = clBtnHighlight;
        DrawLine(&c, QPoint(textRight, y + 1), QPoint(width(), y + 1));
    } else {
        c.Pen.Color = clWindowFrame;
        DrawLine(&c, QPoint(textRight, y), QPoint(width(), y));
    }
}

// ---- memo -----------------------------------------------------------------------------------------------------------

TfxMemo::TfxMemo(QObject* AOwner) : QPlainTextEdit(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    lab_ = new TfxEditLabel(this);
    setFrameStyle(QFrame::NoFrame);
    setViewportMargins(2, 2, 2, 2);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { SafeHandle([this] { OnChange(this); }); });
}

void TfxMemo::SetBorderStyle(TfxBorderStyle v)
{
    borderStyle_ = v;
    update();
}

QStringList TfxMemo::Lines() const
{
    const QString text = toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TfxMemo::SetLines(const QStringList& lines)
{
    setPlainText(lines.join(u'\n'));
}

void TfxMemo::SetScrollBars(TScrollStyle v)
{
    scrollBars_ = v;
    setHorizontalScrollBarPolicy(v == ssHorizontal || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v == ssVertical || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TfxMemo::SetAlignment(TAlignment v)
{
    alignment_ = v;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(v == taRightJustify ? Qt::AlignRight : v == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    document()->setDefaultTextOption(option);
}

int TfxMemo::roomLeft() const
{
    if (maxLength_ <= 0)
        return INT_MAX;
    const QTextCursor cursor = textCursor();
    const int length = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    return qMax(0, maxLength_ - length);
}

void TfxMemo::insertFromMimeData(const QMimeData* source)
{
    const int room = roomLeft();
    if (room == INT_MAX || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    textCursor().insertText(source->text().left(room));
}

void TfxMemo::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !WantReturns &&
        !(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    const bool typing = !e->text().isEmpty() && (e->text()[0].isPrint() || e->key() == Qt::Key_Return ||
                                                 e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab);
    if (typing && roomLeft() < e->text().size())
        return;
    QPlainTextEdit::keyPressEvent(e);
}

void TfxMemo::paintEvent(QPaintEvent* e)
{
    QPlainTextEdit::paintEvent(e);
}

bool TfxMemo::event(QEvent* e)
{
    const bool done = QPlainTextEdit::event(e);
    if (e->type() == QEvent::Paint) {
        // The frame around the viewport follows the application's border style.
        TCanvas c(static_cast<QPaintDevice*>(this));
        TRect r(0, 0, width(), height());
        GetDrawTheme(borderStyle_)
            ->DrawEditorBorderProc(&c, r, isEnabled(), isEnabled() && (hasFocus() || mouseOver_));
    }
    return done;
}

void TfxMemo::enterEvent(QEnterEvent* e)
{
    QPlainTextEdit::enterEvent(e);
    if (!mouseOver_ && isEnabled()) {
        mouseOver_ = true;
        update();
    }
}

void TfxMemo::leaveEvent(QEvent* e)
{
    QPlainTextEdit::leaveEvent(e);
    if (mouseOver_) {
        mouseOver_ = false;
        update();
    }
}

void TfxMemo::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    update();
}

void TfxMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    update();
}

// ---- combo box ------------------------------------------------------------------------------------------------------

namespace {
// Draws and measures the items of an owner-drawn list through the box's events.
class TfxComboItemDelegate : public QStyledItemDelegate {
public:
    explicit TfxComboItemDelegate(TfxCustomComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (combo_->IsOwnerDraw())
            size.setHeight(combo_->MeasureItem(index.row()));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!combo_->IsOwnerDraw() || !combo_->OnDrawItem.Assigned()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        TOwnerDrawState state;
        if (option.state & QStyle::State_Selected)
            state.Include(odSelected);
        if (!(option.state & QStyle::State_Enabled))
            state.Include(odDisabled);
        if (option.state & QStyle::State_HasFocus)
            state.Include(odFocused);
        // The item's background is the handler's to paint; the canvas starts with the list's colours.
        TCanvas canvas(painter);
        const bool selected = state.Contains(odSelected);
        canvas.Brush.Color = selected ? clHighlight : FromQColor(option.palette.color(QPalette::Base));
        canvas.FontColor = selected ? clHighlightText : FromQColor(option.palette.color(QPalette::Text));
        canvas.Font = combo_->font();
        SafeHandle([&] { combo_->OnDrawItem(combo_, index.row(), TRect(option.rect), state); });
    }

private:
    TfxCustomComboBox* combo_;
};
}  // namespace

TfxCustomComboBox::TfxCustomComboBox(QObject* AOwner) : QComboBox(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    lab_ = new TfxEditLabel(this);
    setMaxVisibleItems(8);
    setEditable(true);
    setItemDelegate(new TfxComboItemDelegate(this));
    // Only the user's selection reports a change: a selection made by code (filling the list, ItemIndex) becomes
    // the one later selections compare with.
    connect(this, &QComboBox::activated, this, [this](int) { SafeHandle([this] { userSelected(); }); });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!dropped_ && !userInput_)
            droppedIndex_ = index;
    });
    applyEditOptions();
}

void TfxCustomComboBox::userSelected()
{
    OnSelect(this);
    OnClick(this);
    OnChange(this);
    DoChanged();
}

void TfxCustomComboBox::applyEditOptions()
{
    QLineEdit* edit = lineEdit();
    if (!edit)
        return;
    edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    setCompleter(autoComplete_ ? new QCompleter(model(), this) : nullptr);
    if (completer())
        completer()->setCompletionMode(QCompleter::InlineCompletion);
    disconnect(edit, &QLineEdit::textEdited, this, nullptr);
    connect(edit, &QLineEdit::textEdited, this, [this] { SafeHandle([this] { OnChange(this); }); });
}

QStringList TfxCustomComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TfxCustomComboBox::SetItems(const QStringList& items)
{
    const QString text = isEditable() ? currentText() : QString();
    clear();
    addItems(items);
    if (sorted_)
        model()->sort(0);
    // A filled list selects nothing; an editable box keeps its text.
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(text);
}

void TfxCustomComboBox::SetText(const QString& text)
{
    const int index = findText(text);
    if (index >= 0 || !isEditable())
        setCurrentIndex(index);
    if (isEditable())
        setEditText(text);
}

void TfxCustomComboBox::SetSorted(bool v)
{
    sorted_ = v;
    if (v) {
        const QString text = currentText();
        model()->sort(0);
        setCurrentIndex(findText(text));
    }
}

void TfxCustomComboBox::SetAutoComplete(bool v)
{
    autoComplete_ = v;
    applyEditOptions();
}

void TfxCustomComboBox::SetMaxLength(int v)
{
    maxLength_ = qMax(0, v);
    applyEditOptions();
}

void TfxCustomComboBox::SetStyle(TComboBoxStyle v)
{
    if (style_ == v)
        return;
    style_ = v;
    // The drop-down kinds with a text field; a list-only box and the owner-drawn ones select from the list.
    setEditable(v == csDropDown || v == csSimple);
    applyEditOptions();
    autoItemHeight();
    view()->doItemsLayout();
}

void TfxCustomComboBox::SetItemHeight(int v)
{
    if (v <= 0 || v == itemHeight_)
        return;
    itemHeight_ = v;
    if (IsOwnerDraw())
        view()->doItemsLayout();
}

void TfxCustomComboBox::SetAutoSize(bool v)
{
    if (autoSize_ == v)
        return;
    autoSize_ = v;
    autoItemHeight();
}

void TfxCustomComboBox::autoItemHeight()
{
    if (autoSize_ && IsOwnerDraw() && !IsLoading(this))
        SetItemHeight(GetComboItemHeight());
}

int TfxCustomComboBox::MeasureItem(int index) const
{
    int h = itemHeight_;
    if (style_ == csOwnerDrawVariable && OnMeasureItem.Assigned())
        SafeHandle([&] { OnMeasureItem(const_cast<TfxCustomComboBox*>(this), index, h); });
    return h;
}

void TfxCustomComboBox::Loaded()
{
    TComponentHooks::Loaded();
    autoItemHeight();
    lab_->Update();
}

void TfxCustomComboBox::changeEvent(QEvent* e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        autoItemHeight();
}

void TfxCustomComboBox::SetBorderStyle(TfxBorderStyle v)
{
    borderStyle_ = v;
    update();
}

void TfxCustomComboBox::SetDropDownWidth(int v)
{
    dropDownWidth_ = v;
    if (view())
        view()->setMinimumWidth(v);
}

void TfxCustomComboBox::showPopup()
{
    // A variable list takes the height of its first item as the item height before it opens.
    if (style_ == csOwnerDrawVariable && count() > 0)
        SetItemHeight(MeasureItem(0));
    droppedIndex_ = currentIndex();
    OnDropDown(this);
    dropped_ = true;
    QComboBox::showPopup();
}

void TfxCustomComboBox::hidePopup()
{
    const bool wasDropped = dropped_;
    // The list reports the user's pick right after it closes: that selection is the user's too.
    userInput_ = true;
    QTimer::singleShot(0, this, [this] { userInput_ = false; });
    QComboBox::hidePopup();
    dropped_ = false;
    update();
    if (wasDropped)
        OnCloseUp(this);
    DoChanged();
}

void TfxCustomComboBox::DoChanged()
{
    if (dropped_)
        return;
    if (currentIndex() != droppedIndex_) {
        droppedIndex_ = currentIndex();
        Changed();
    }
}

void TfxCustomComboBox::Changed()
{
    if (OnChanged.Assigned())
        OnChanged(this);
}

void TfxCustomComboBox::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && AutoDropDown && !dropped_)
        return;
    const bool wasUserInput = userInput_;
    userInput_ = true;
    QComboBox::keyPressEvent(e);
    userInput_ = wasUserInput;
}

void TfxCustomComboBox::wheelEvent(QWheelEvent* e)
{
    const bool wasUserInput = userInput_;
    userInput_ = true;
    QComboBox::wheelEvent(e);
    userInput_ = wasUserInput;
}

void TfxCustomComboBox::paintEvent(QPaintEvent* e)
{
    QComboBox::paintEvent(e);
    TCanvas c(static_cast<QPaintDevice*>(this));
    const TColor color = isEnabled() ? FromQColor(palette().color(QPalette::Base)) : DrawTheme()->EditorColor(true);
    ComboPaintProc(borderStyle_, &c, this, color, isEnabled(), hasFocus() || mouseOver_ || dropped_);
}

void TfxCustomComboBox::enterEvent(QEnterEvent* e)
{
    QComboBox::enterEvent(e);
    mouseOver_ = true;
    update();
}

void TfxCustomComboBox::leaveEvent(QEvent* e)
{
    QComboBox::leaveEvent(e);
    mouseOver_ = false;
    update();
}

// ---- buttons --------------------------------------------------------------------------------------------------------

TfxCustomButton::TfxCustomButton(QObject* AOwner) : TButton(AOwner), popupLink_(new TfxPopupLink(this, true))
{
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The popup drops down after the click's own handlers (OnClick, the modal result) have run.
    connect(this, &QPushButton::clicked, this, [this] {
        if (mode_ == xbmPopup)
            SafeHandle([this] { popupLink_->Execute(); });
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { updateEmphasis(); });
}

TfxCustomButton::~TfxCustomButton()
{
    delete popupLink_;
}

void TfxCustomButton::SetCaption(const QString& value)
{
    if (value == text())
        return;
    setText(value);
    if (autoWidth_)
        AdjustBounds();
    update();
}

template <class T>
void TfxCustomButton::change(T& field, T value, bool sizes)
{
    if (field == value)
        return;
    field = value;
    if (sizes)
        AdjustBounds();
    update();
}

void TfxCustomButton::SetAutoWidth(bool value) { change(autoWidth_, value, true); }
void TfxCustomButton::SetAutoHeight(bool value) { change(autoHeight_, value, true); }
void TfxCustomButton::SetGroupIndex(int value) { change(groupIndex_, value, false); }
void TfxCustomButton::SetMode(TfxButtonMode value) { change(mode_, value, true); }
void TfxCustomButton::SetCheckBox(bool value) { change(checkBox_, value, true); }
void TfxCustomButton::SetChecked(bool value) { change(checked_, value, false); }
void TfxCustomButton::SetBorderStyle(TfxBorderStyle value) { change(borderStyle_, value, false); }
void TfxCustomButton::SetButtonStyle(bool isDefault) { change(emphasis_, isDefault, false); }

void TfxCustomButton::SetDown(bool value)
{
    if (IsLoading(this)) {
        down_ = value;  // the group's rule applies once the whole form is read
        return;
    }
    const bool v = groupIndex_ != 0 && value;
    if (v == down_)
        return;
    if (down_ && !AllowAllUp && groupIndex_ != 0 && !groupRelease_)
        return;  // the down button of such a group goes up only when another one goes down
    down_ = v;
    if (down_ && parentWidget())
        for (QObject* child : parentWidget()->children())
            if (auto* button = qobject_cast<TfxCustomButton*>(child))
                button->CMButtonPressed(groupIndex_, this);
    update();
}

void TfxCustomButton::CMButtonPressed(int groupIndex, QObject* sender)
{
    auto* other = qobject_cast<TfxCustomButton*>(sender);
    if (groupIndex_ == 0 || groupIndex_ != groupIndex || !other || other == this || !other->Down())
        return;
    groupRelease_ = true;
    SetDown(false);
    groupRelease_ = false;
}

void TfxCustomButton::updateEmphasis()
{
    const QWidget* focused = window()->focusWidget();
    SetButtonStyle(focused == this || (Default() && !qobject_cast<const TButton*>(focused)));
}

QSize TfxCustomButton::CalcTextSize() const
{
    return QFontMetrics(font()).size(Qt::TextShowMnemonic, text());
}

int TfxCustomButton::CalcAutoWidth() const
{
    return CalcTextSize().width() + 16 + (mode_ == xbmPopup ? 9 : 0) + (checkBox_ ? 14 : 0);
}

int TfxCustomButton::CalcAutoHeight() const
{
    return Font_tmHeight(font()) + 8;
}

void TfxCustomButton::AdjustBounds()
{
    if (IsLoading(this))
        return;
    resize(autoWidth_ ? CalcAutoWidth() : width(), autoHeight_ ? CalcAutoHeight() : height());
}

void TfxCustomButton::Loaded()
{
    TComponentHooks::Loaded();
    AdjustBounds();
    updateEmphasis();
    if (down_) {
        down_ = false;
        SetDown(true);
    }
}

void TfxCustomButton::nextCheckState()
{
    SetDown(!down_);
}

HRESULT TfxCustomButton::QueryInterface(const GUID& iid, void** obj)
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

void TfxCustomButton::DoPopupInit(TRect& rect)
{
    if (OnPopupInit.Assigned())
        OnPopupInit(this, rect);
}

void TfxCustomButton::DoPopupClose(bool accept)
{
    if (OnPopupClose.Assigned())
        OnPopupClose(this, accept);
}

TColor TfxCustomButton::FaceColor() const
{
    return DrawTheme()->BtnFaceColor(down_);
}

TColor TfxCustomButton::TextColor() const
{
    return clBtnText;
}

void TfxCustomButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    canvas.Font = font();
    SafeHandle([&] { DrawItem(&canvas); });
}

void TfxCustomButton::DrawItem(TCanvas* canvas)
{
    const bool focused = hasFocus();
    const bool pressed = isDown();
    const TRect r(0, 0, width(), height());
    canvas->Brush.Color = FaceColor();
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(r);
    TRect textRect = r;
    textRect.Inflate(-2, -2);
    if (pressed)
        textRect.Offset(1, 1);
    DrawButtonText(canvas, textRect, TextColor());
    GetDrawTheme(borderStyle_)->DrawButtonBorder(canvas, r, pressed || down_, focused || emphasis_, isEnabled(),
                                                 mouseOver_);
    if (emphasis_ && focused) {
        // A dotted frame, every other pixel in the window-frame colour over the button face.
        TRect fr = r;
        fr.Inflate(-FocusInset(), -FocusInset());
        QPainter* p = canvas->Painter();
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(ToQColor(clWindowFrame), 0);
        pen.setDashPattern({1, 1});
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->setBackground(ToQColor(clBtnFace));
        p->setBackgroundMode(Qt::OpaqueMode);
        p->drawRect(fr.Left, fr.Top, fr.Width() - 1, fr.Height() - 1);
        p->restore();
    }
}

void TfxCustomButton::DrawButtonText(TCanvas* canvas, TRect r, TColor color)
{
    const bool enabled = isEnabled();
    if (mode_ == xbmPopup) {
        DrawArrow(canvas, r.Right - 11, r.Bottom - 9, 3, enabled ? clBtnText : clBtnShadow, xdDown);
        r.Right -= 13;
    }
    const QSize size = CalcTextSize();
    int x = r.Left + (r.Width() - size.width()) / 2;
    const int y = r.Top + (r.Height() - size.height()) / 2;
    if (checkBox_) {
        const int top = r.Top + (r.Height() - 9) / 2;
        const TRect box(x - 7, top, x + 2, top + 9);
        canvas->Brush.Color = clWindow;
        canvas->Brush.Style = bsSolid;
        canvas->FillRect(box);
        if (GetChecked())
            DrawCheckMark(canvas, box, enabled ? clBlack : clBtnShadow);
        x += 7;
    }
    canvas->Brush.Style = bsClear;
    canvas->Font = font();
    const TRect tr(x, y, x + size.width(), y + size.height());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    if (!enabled) {
        if (XBorderStyle(borderStyle_, false) == xbs3D) {
            TRect shifted = tr;
            shifted.Offset(1, 1);
            canvas->FontColor = clWindow;
            canvas->DrawText(shifted, text(), flags);
        }
        color = clBtnShadow;
    }
    canvas->FontColor = color;
    canvas->DrawText(tr, text(), flags);
}

void TfxCustomButton::enterEvent(QEnterEvent* e)
{
    TButton::enterEvent(e);
    if (mouseOver_ || !isEnabled() || QWidget::mouseGrabber())
        return;
    mouseOver_ = true;
    repaint();
}

void TfxCustomButton::leaveEvent(QEvent* e)
{
    TButton::leaveEvent(e);
    mouseOver_ = false;
    update();
}

void TfxCustomButton::changeEvent(QEvent* e)
{
    TButton::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        AdjustBounds();
    if (e->type() == QEvent::FontChange || e->type() == QEvent::EnabledChange)
        update();
}

void TfxCustomButton::showEvent(QShowEvent* e)
{
    TButton::showEvent(e);
    updateEmphasis();
}

TfxTabButton::TfxTabButton(QObject* AOwner) : TfxCustomButton(AOwner)
{
    SetGroupIndex(1);
    SetAutoWidth(true);
    SetAutoHeight(true);
}

int TfxTabButton::CalcAutoHeight() const
{
    return Font_tmHeight(font()) + 6;
}

TColor TfxTabButton::FaceColor() const
{
    return GetDrawTheme(BorderStyle())->TabBtnFaceColor(Down());
}

TColor TfxTabButton::TextColor() const
{
    return GetDrawTheme(BorderStyle())->TabBtnTextColor(Down());
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxCheckBox, TfxPanel, TfxGroupBox, TfxMemo, TfxComboBox, TfxButton, TfxTabButton>();
    return true;
}();
}  // namespace
