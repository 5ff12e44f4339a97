#include "fxEdits.h"

#include "Format.h"
#include "Forms.h"
#include "Messages.h"
#include "SysNum.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStyle>
#include <QValidator>
#include <cmath>
#include <utility>

namespace {

// Refuses an edit whose text holds a character the outer edit does not admit (pasted or dropped text).
class TfxCharValidator : public QValidator {
public:
    explicit TfxCharValidator(TfxCustomEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int&) const override
    {
        for (QChar c : input)
            if (!edit_->IsValidChar(c))
                return Invalid;
        // The character case applies to whatever enters the text: typed, pasted or set.
        if (edit_->GetCharCase() == ecUpperCase)
            input = input.toUpper();
        else if (edit_->GetCharCase() == ecLowerCase)
            input = input.toLower();
        return Acceptable;
    }

private:
    TfxCustomEdit* edit_;
};
}  // namespace

namespace {
// The mask's fields, split at the separators that are not escaped.
QStringList maskFields(const QString& mask)
{
    QStringList fields{QString()};
    bool escaped = false;
    for (QChar c : mask) {
        if (!escaped && c == u';') {
            fields.append(QString());
            continue;
        }
        escaped = !escaped && c == u'\\';
        fields.last() += c;
    }
    return fields;
}

// A literal of the class-library mask as the line editor needs it: its own mask characters escaped.
void addLiteral(QString& out, QChar c)
{
    if (QStringLiteral("AaNnXx90DdHhBb#<>!\\[]{};").contains(c))
        out += u'\\';
    out += c;
}
}  // namespace

QString ConvertEditMask(const QString& mask, bool* saveLiterals)
{
    if (saveLiterals)
        *saveLiterals = true;
    if (mask.isEmpty())
        return {};
    const QStringList fields = maskFields(mask);
    const QString body = fields[0];
    // Second field: "0" keeps the literals out of the text. Third: the blank character, "_" when not given.
    if (fields.size() > 1 && saveLiterals)
        *saveLiterals = !fields[1].startsWith(u'0');
    const QChar blank = fields.size() > 2 && !fields[2].isEmpty() ? fields[2][0] : QChar(u'_');
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < body.size())
                addLiteral(out, body[++i]);
            break;
        case '0': out += u'9'; break;  // digit required
        case '9': out += u'0'; break;  // digit optional
        case '#': out += u'#'; break;  // digit or sign, optional
        case 'L': out += u'A'; break;  // letter required
        case 'l': out += u'a'; break;
        case 'A': out += u'N'; break;  // letter or digit required
        case 'a': out += u'n'; break;
        case 'C': out += u'X'; break;  // any character required
        case 'c': out += u'x'; break;
        case '>': out += u'>'; break;  // upper case from here
        case '<':
            // "<>" switches case conversion off; "<" alone lowers.
            if (i + 1 < body.size() && body[i + 1] == u'>') {
                out += u'!';
                ++i;
            } else {
                out += u'<';
            }
            break;
        case '!': break;  // optional characters as leading blanks: the line editor has no such placement
        case '_': out += u' '; break;  // a blank in the text
        case '/': addLiteral(out, FormatSettings.DateSeparator); break;
        case ':': addLiteral(out, FormatSettings.TimeSeparator); break;
        default: addLiteral(out, c);
        }
    }
    return out + u';' + blank;
}

// ---- buttons --------------------------------------------------------------------------------------------------------

TfxCustomEditButton::TfxCustomEditButton(TfxCustomEdit* edit) : QObject(edit), edit_(edit)
{
    edit_->AddEditButton(this);
}

TfxCustomEditButton::~TfxCustomEditButton()
{
    if (edit_)
        edit_->RemoveEditButton(this);
}

void TfxCustomEditButton::Assign(const TfxCustomEditButton* source)
{
    if (!source)
        return;
    Hint = source->Hint;
    SetVisible(source->visible_);
    OnClick = source->OnClick;
}

int TfxCustomEditButton::CalcWidth(int) const
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TfxCustomEditButton::SetVisible(bool value)
{
    if (visible_ == value)
        return;
    visible_ = value;
    edit_->UpdateLayout();
}

void TfxCustomEditButton::SetEnabled(bool value)
{
    if (enabled_ == value)
        return;
    enabled_ = value;
    Redraw();
}

int TfxCustomEditButton::GetIndex() const
{
    return edit_->buttons_.indexOf(const_cast<TfxCustomEditButton*>(this));
}

void TfxCustomEditButton::SetIndex(int index)
{
    const int from = GetIndex();
    index = qBound(0, index, int(edit_->buttons_.size()) - 1);
    if (from >= 0 && from != index) {
        edit_->buttons_.move(from, index);
        edit_->UpdateLayout();
    }
}

bool TfxCustomEditButton::OverButton(int x, int y) const
{
    return ButtonVisible() && x >= rect_.Left && x < rect_.Right && y >= rect_.Top && y < rect_.Bottom;
}

bool TfxCustomEditButton::CanClick() const
{
    return enabled_ && edit_->CanButtonClick();
}

void TfxCustomEditButton::Click()
{
    if (OnClick.Assigned())
        OnClick(edit_);
}

void TfxCustomEditButton::StartTracking(int x, int y)
{
    if (!OverButton(x, y) || !CanClick())
        return;
    down_ = true;
    Redraw();
    edit_->grabMouse();
    tracking_ = true;
    TrackButton(x, y);
}

void TfxCustomEditButton::TrackButton(int x, int y)
{
    const bool down = OverButton(x, y);
    if (down != down_) {
        down_ = down;
        Redraw();
    }
}

void TfxCustomEditButton::DoTracking(int x, int y)
{
    if (tracking_)
        TrackButton(x, y);
}

void TfxCustomEditButton::StopTracking()
{
    TrackButton(-1, -1);
    if (tracking_) {
        tracking_ = false;
        edit_->releaseMouse();
    }
}

void TfxCustomEditButton::Redraw()
{
    if (ButtonVisible())
        edit_->update(rect_.ToQRect());
}

TfxEditButton::TfxEditButton(TfxCustomEdit* edit) : TfxCustomEditButton(edit) {}

void TfxEditButton::Assign(const TfxCustomEditButton* source)
{
    TfxCustomEditButton::Assign(source);
    if (auto* b = qobject_cast<const TfxEditButton*>(source))
        SetKind(b->kind_);
}

void TfxEditButton::SetKind(TfxEditButtonKind value)
{
    if (kind_ == value)
        return;
    kind_ = value;
    edit_->UpdateLayout();
}

void TfxEditButton::Draw(TCanvas* canvas)
{
    DrawEditorButton(edit_->BorderStyle(), canvas, rect_, edit_->GetEditColor(), down_, CanClick(),
                     edit_->HotTracked(), kind_);
}

TfxPublishedEditButton::TfxPublishedEditButton(TfxCustomEdit* edit) : TfxEditButton(edit)
{
    kind_ = xbkNone;
}

// ---- spin buttons ---------------------------------------------------------------------------------------------------

TfxEditUpDown::TfxEditUpDown(TfxCustomEdit* edit) : TfxCustomEditButton(edit), timer_(new QTimer(this))
{
    connect(timer_, &QTimer::timeout, this, [this] { timerTick(); });
}

void TfxEditUpDown::Assign(const TfxCustomEditButton* source)
{
    TfxCustomEditButton::Assign(source);
    if (auto* u = qobject_cast<const TfxEditUpDown*>(source)) {
        Increment = u->Increment;
        MinValue = u->MinValue;
        MinCheck = u->MinCheck;
        MaxValue = u->MaxValue;
        MaxCheck = u->MaxCheck;
    }
}

TRect TfxEditUpDown::UpDnRect(bool up) const
{
    TRect r = rect_;
    const int half = r.Top + r.Height() / 2;
    if (up)
        r.Bottom = half;
    else
        r.Top = half;
    return r;
}

void TfxEditUpDown::Draw(TCanvas* canvas)
{
    const bool enabled = enabled_ && CanClick();
    for (bool up : {true, false}) {
        const TRect r = UpDnRect(up);
        const bool pressed = down_ && up_ == up;
        canvas->Brush.Color = clBtnFace;
        canvas->FillRect(r);
        GetDrawTheme(edit_->BorderStyle())
            ->DrawEditorButtonBorder(canvas, r, edit_->GetEditColor(), pressed, enabled, edit_->HotTracked());
        int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
        if (pressed) {
            ++cx;
            ++cy;
        }
        const TColor color = enabled ? clBlack : clBtnShadow;
        canvas->Pen.Color = color;
        canvas->Brush.Color = color;
        if (up)
            canvas->Polygon({QPoint(cx - 2, cy + 1), QPoint(cx + 2, cy + 1), QPoint(cx, cy - 1)});
        else
            canvas->Polygon({QPoint(cx - 2, cy - 1), QPoint(cx + 2, cy - 1), QPoint(cx, cy + 1)});
    }
}

void TfxEditUpDown::StartTracking(int x, int y)
{
    if (!OverButton(x, y))
        return;
    up_ = y < UpDnRect(true).Bottom;
    timer_->setInterval(400);
    TfxCustomEditButton::StartTracking(x, y);
    if (tracking_)
        UpDown(up_);
}

void TfxEditUpDown::TrackButton(int x, int y)
{
    const TRect r = UpDnRect(up_);
    const bool down = ButtonVisible() && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    if (down != down_) {
        down_ = down;
        Redraw();
    }
    if (down_ && !timer_->isActive())
        timer_->start();
    else if (!down_)
        timer_->stop();
}

void TfxEditUpDown::timerTick()
{
    timer_->setInterval(100);
    UpDown(up_);
}

void TfxEditUpDown::UpDown(bool up)
{
    if (edit_->ReadOnly())
        return;
    try {
        double value = 0;
        bool allow = false;
        if (edit_->IsEmpty()) {
            value = MinValue;
            allow = true;
        } else if (TryStrToFloat(edit_->GetText(), value)) {
            value = RoundF(up ? value + Increment : value - Increment, 8);
            if ((up && MaxCheck && cmpf(value, MaxValue, 8) > 0) || (!up && MinCheck && cmpf(value, MinValue, 8) < 0))
                return;
            allow = true;
        } else {
            value = 0;
        }
        edit_->DoUpDown(value, allow, up);
        if (allow)
            edit_->SetAsFloat(value);
        edit_->SelectAll(true);
    } catch (...) {
        // A failed step leaves the text as it was.
    }
}

TfxPublishedEditUpDown::TfxPublishedEditUpDown(TfxCustomEdit* edit) : TfxEditUpDown(edit)
{
    visible_ = false;
}

// ---- caption label --------------------------------------------------------------------------------------------------

TfxEditLabel::TfxEditLabel(QWidget* control) : QObject(control), control_(control)
{
    if (control)
        control->installEventFilter(this);
}

TfxEditLabel::~TfxEditLabel()
{
    delete label_.data();
}

void TfxEditLabel::Assign(const TfxEditLabel* source)
{
    if (!source || source == this)
        return;
    caption_ = source->caption_;
    style_ = source->style_;
    position_ = source->position_;
    spacing_ = source->spacing_;
    visible_ = source->visible_;
    Update();
}

void TfxEditLabel::SetCaption(const QString& value)
{
    if (caption_ != value) {
        caption_ = value;
        Update();
    }
}

void TfxEditLabel::SetStyle(TfxLabelStyle value)
{
    if (style_ != value) {
        style_ = value;
        Update();
    }
}

void TfxEditLabel::SetVisible(bool value)
{
    if (visible_ != value) {
        visible_ = value;
        Update();
    }
}

void TfxEditLabel::SetPosition(TLabelPosition value)
{
    if (position_ != value) {
        position_ = value;
        SetBounds();
    }
}

void TfxEditLabel::SetSpacing(int value)
{
    if (spacing_ != value) {
        spacing_ = value;
        SetBounds();
    }
}

int TfxEditLabel::GetSpacing() const
{
    if (spacing_ >= 0)
        return spacing_;
    switch (position_) {
    case lpLeft: return 8;
    case lpRight: return 4;
    default: return 3;
    }
}

void TfxEditLabel::Update()
{
    if (!visible_ || !control_) {
        delete label_.data();
        return;
    }
    if (!label_) {
        label_ = new TLabel(nullptr);
        SetOwner(label_, control_);
        label_->SetFocusControl(control_);
    }
    label_->setText(caption_);
    label_->setParent(control_->parentWidget());
    QFont f = control_->parentWidget() ? control_->parentWidget()->font() : control_->font();
    f.setBold(style_ == lsBold);
    label_->setFont(f);
    label_->adjustSize();
    label_->setVisible(ControlVisible(control_));
    SetBounds();
}

void TfxEditLabel::SetBounds()
{
    if (!label_ || !control_)
        return;
    const int s = GetSpacing();
    const QRect c = control_->geometry();
    switch (position_) {
    case lpAbove: label_->move(c.x(), c.y() - label_->height() - s); break;
    case lpBelow: label_->move(c.x(), c.y() + c.height() + s); break;
    case lpLeft: label_->move(c.x() - label_->width() - s, c.y() + 4); break;
    case lpRight: label_->move(c.x() + c.width() + s, c.y() + 4); break;
    }
}

bool TfxEditLabel::GetBoundsRect(TRect& r) const
{
    if (label_ && visible_) {
        r = label_->geometry();
        return true;
    }
    r = TRect();
    return false;
}

bool TfxEditLabel::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == control_) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize: SetBounds(); break;
        case QEvent::ParentChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent: Update(); break;
        default: break;
        }
    }
    return false;
}

// ---- inner editor ---------------------------------------------------------------------------------------------------

TfxInplaceEdit::TfxInplaceEdit(TfxCustomEdit* edit) : QLineEdit(edit), edit_(edit)
{
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    hide();
}

// Forgets the key once the editor took it: only an ignored key travels on to the outer edit.
struct TfxInplaceEdit::KeyPassGuard {
    TfxCustomEdit* edit;
    QKeyEvent* e;
    ~KeyPassGuard()
    {
        if (e->isAccepted() && edit->passedKey_ == e)
            edit->passedKey_ = nullptr;
    }
};

void TfxInplaceEdit::keyPressEvent(QKeyEvent* e)
{
    // A key the line editor leaves goes on to the outer edit, whose handlers have already had it.
    edit_->passedKey_ = e;
    const KeyPassGuard guard{edit_, e};
    int key = e->key();
    edit_->KeyDown(key, ShiftStateOf(e->modifiers()));
    if (key == 0)
        return;
    if (e->matches(QKeySequence::Paste) && edit_->EditType() != etText) {
        const QString pasted = QApplication::clipboard()->text();
        for (QChar c : pasted)
            if (!edit_->IsValidChar(c)) {
                QApplication::beep();
                return;
            }
    }
    const QString text = e->text();
    if (text.size() == 1 && text.at(0).unicode() >= 32 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar ch = text.at(0);
        edit_->KeyPress(ch);
        if (ch.isNull())
            return;
        if (ch != text.at(0)) {
            QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString(ch));
            QLineEdit::keyPressEvent(&changed);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TfxInplaceEdit::keyReleaseEvent(QKeyEvent* e)
{
    edit_->passedKey_ = e;
    const KeyPassGuard guard{edit_, e};
    int key = e->key();
    edit_->KeyUp(key, ShiftStateOf(e->modifiers()));
    if (key)
        QLineEdit::keyReleaseEvent(e);
}

bool TfxInplaceEdit::focusNextPrevChild(bool next)
{
    // A cell editor asks for every key: Tab is its owner's to handle.
    if (edit_->CellEditor)
        return false;
    // Tab order is the outer edit's: the chain continues from the edit itself, skipping its own parts.
    QWidget* w = edit_;
    while (true) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == edit_)
            return false;
        if (edit_->isAncestorOf(w) || w->window() != edit_->window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void TfxInplaceEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (QApplication::focusWidget() != edit_)
        edit_->CloseLookupList(false);
    // Another window taking the activation is no exit from the edit: the editor stays for the return.
    if (e->reason() != Qt::ActiveWindowFocusReason)
        edit_->innerFocusLost(QApplication::focusWidget());
}

void TfxInplaceEdit::mousePressEvent(QMouseEvent* e)
{
    // The first press went to the outer edit, which opened this editor: a second one soon after is a double click.
    if (e->button() == Qt::LeftButton && lastPress_.isValid() &&
        lastPress_.elapsed() < QApplication::doubleClickInterval()) {
        lastPress_.invalidate();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, e->position(), e->globalPosition(), e->button(), e->buttons(),
                        e->modifiers());
        mouseDoubleClickEvent(&dbl);
        return;
    }
    lastPress_.invalidate();
    QLineEdit::mousePressEvent(e);
}

void TfxInplaceEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && edit_->OnClick.Assigned())
        SafeHandle([this] { edit_->OnClick(edit_); });
}

void TfxInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    if (edit_->OnDblClick.Assigned())
        edit_->OnDblClick(edit_);
}

// ---- the edit -------------------------------------------------------------------------------------------------------

TfxCustomEdit::TfxCustomEdit(QObject* AOwner) : TCustomControl(AOwner)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    SetColor(clWindow);
    inner_ = new TfxInplaceEdit(this);
    inner_->setValidator(new TfxCharValidator(this));
    connect(inner_, &QLineEdit::textChanged, this, [this] { SafeHandle([this] { DoOnChange(); }); });
    lab_ = new TfxEditLabel(this);
    button_ = new TfxPublishedEditButton(this);
    button_->OnClick = [this](QObject*) { ButtonClick(); };
    upDown_ = new TfxPublishedEditUpDown(this);
    popupLink_ = new TfxPopupLink(this, true);
    resize(145, height());
    AdjustHeight();
}

TfxCustomEdit::~TfxCustomEdit()
{
    destroying_ = true;
    for (TfxCustomEditButton* b : buttons_)
        b->edit_ = nullptr;
    qDeleteAll(QList<TfxCustomEditButton*>(buttons_));
    buttons_.clear();
    delete lab_;
    delete popupLink_;
    delete lookupList_;
}

void TfxCustomEdit::Loaded()
{
    TCustomControl::Loaded();
    applyImeMode();
    AdjustHeight();
    UpdateClearButton();
    lab_->Update();
}

void TfxCustomEdit::ChangeScale(int M, int D)
{
    TCustomControl::ChangeScale(M, D);
    if (IsLoading(this) || M == D || D == 0)
        return;
    TfxPopupStyle* s = PopupStyle();
    const auto mulDiv = [M, D](int v) { return int(qRound64(double(v) * M / D)); };
    s->Height = mulDiv(s->Height);
    s->Width = mulDiv(s->Width);
    s->SetMinHeight(mulDiv(s->MinHeight()));
    s->SetMinWidth(mulDiv(s->MinWidth()));
}

void TfxCustomEdit::SetImeMode(TImeMode value)
{
    imeMode_ = value;
    if (!IsLoading(this))
        applyImeMode();
}

void TfxCustomEdit::applyImeMode()
{
    inner_->setAttribute(Qt::WA_InputMethodEnabled, imeMode_ != imDisable);
    inner_->setInputMethodHints(imeMode_ == imAlpha || imeMode_ == imSAlpha ? Qt::ImhLatinOnly : Qt::ImhNone);
}

QString TfxCustomEdit::GetText() const
{
    if (editMask_.isEmpty() || saveLiterals_)
        return inner_->text();
    // Without saved literals the text is what the user filled in, blanks included.
    const QString shown = inner_->displayText();
    const QString mask = inner_->inputMask().section(u';', 0, 0);
    const QString blanks = inner_->inputMask().section(u';', 1);
    const QChar blank = blanks.isEmpty() ? QChar(u' ') : blanks[0];
    QString out;
    int pos = 0;
    bool escaped = false;
    for (QChar m : mask) {
        if (!escaped && (m == u'>' || m == u'<' || m == u'!'))
            continue;
        if (!escaped && m == u'\\') {
            escaped = true;
            continue;
        }
        const bool literal = escaped || !QStringLiteral("AaNnXx90Dd#HhBb").contains(m);
        escaped = false;
        if (pos >= shown.size())
            break;
        if (!literal)
            out += shown[pos] == blank ? QChar(u' ') : shown[pos];
        ++pos;
    }
    return out.trimmed().isEmpty() ? QString() : out;
}

void TfxCustomEdit::SetText(const QString& value)
{
    if (value != inner_->text()) {
        inner_->setText(value);
        if (inner_->hasFocus())
            inner_->selectAll();
    }
    update();
}

int TfxCustomEdit::GetAsInteger() const
{
    const QString text = GetText();
    return text.isEmpty() ? 0 : StrToInt(text);
}

void TfxCustomEdit::SetAsInteger(int value)
{
    SetText(IntToStr(value));
}

double TfxCustomEdit::GetAsFloat() const
{
    const QString text = GetText();
    return text.isEmpty() ? 0 : StrToFloat(text);
}

void TfxCustomEdit::SetAsFloat(double value)
{
    SetText(FloatToStr(value));
}

double TfxCustomEdit::GetAsCurrency() const
{
    const QString text = GetText();
    if (text.isEmpty())
        return 0;
    Currency c;
    if (!TryStrToCurr(text, c))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return c.ToDouble();
}

void TfxCustomEdit::SetAsCurrency(double value)
{
    SetText(CurrToStr(Currency::FromDouble(value)));
}

bool TfxCustomEdit::IsEmpty() const
{
    return GetText().trimmed().isEmpty();
}

void TfxCustomEdit::CheckText()
{
    if (!GetText().trimmed().isEmpty())
        return;
    QString name = lab_->Caption().isEmpty() ? objectName() : lab_->Caption();
    name.remove(u'&');
    ShowError(Format(QStringLiteral("Нет данных в поле \"%s\""), {name}));
}

void TfxCustomEdit::ShowError(const QString& message)
{
    SetControlVisible(this, true);
    if (isVisible() && isEnabled())
        setFocus();
    throw Exception(message);
}

void TfxCustomEdit::Clear()
{
    if (OnClear.Assigned())
        OnClear(this);
    else
        DoClear();
}

QString TfxCustomEdit::GetEditText() const
{
    return inner_->displayText();
}

void TfxCustomEdit::SetEditText(const QString& value)
{
    if (value != inner_->displayText()) {
        inner_->setText(value);
        if (inner_->hasFocus())
            inner_->selectAll();
    }
}

QString TfxCustomEdit::GetInplaceText() const
{
    return inner_->text();
}

void TfxCustomEdit::SetInplaceText(const QString& value)
{
    inner_->setText(value);
}

bool TfxCustomEdit::IsTextStored() const
{
    if (!editMask_.isEmpty()) {
        QLineEdit probe;
        probe.setInputMask(inner_->inputMask());
        return inner_->text() != probe.text();
    }
    return !GetText().isEmpty();
}

bool TfxCustomEdit::GetModified() const { return inner_->isModified(); }
void TfxCustomEdit::SetModified(bool value) { inner_->setModified(value); }
int TfxCustomEdit::GetSelStart() const { return inner_->hasSelectedText() ? inner_->selectionStart() : inner_->cursorPosition(); }
void TfxCustomEdit::SetSelStart(int value) { inner_->setCursorPosition(value); }
int TfxCustomEdit::GetSelLength() const { return inner_->selectionLength(); }
void TfxCustomEdit::SetSelLength(int value) { inner_->setSelection(GetSelStart(), value); }
void TfxCustomEdit::CopyToClipboard() { inner_->copy(); }
void TfxCustomEdit::CutToClipboard() { inner_->cut(); }

void TfxCustomEdit::SetCharCase(TEditCharCase value)
{
    if (charCase_ == value)
        return;
    charCase_ = value;
    // The text present takes the new case as well.
    if (value != ecNormal && inner_->inputMask().isEmpty()) {
        const QString text = value == ecUpperCase ? inner_->text().toUpper() : inner_->text().toLower();
        if (text != inner_->text())
            inner_->setText(text);
    }
    update();
}

void TfxCustomEdit::SetPasswordChar(QChar value)
{
    passwordChar_ = value;
    inner_->setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    // The editor shows the edit's own password character.
    inner_->setStyleSheet(value.isNull() ? QString()
                                         : QStringLiteral("QLineEdit { lineedit-password-character: %1 }")
                                               .arg(value.unicode()));
    update();
}

void TfxCustomEdit::SetMaxLength(int value)
{
    if (value < 0)
        return;
    maxLength_ = value;
    inner_->setMaxLength(value == 0 ? 32767 : value);
}

void TfxCustomEdit::SetEditMask(const QString& value)
{
    if (value == editMask_)
        return;
    editMask_ = value;
    inner_->setInputMask(ConvertEditMask(value, &saveLiterals_));
}

void TfxCustomEdit::SelectAll(bool onlyFocused)
{
    if (!onlyFocused || inner_->hasFocus())
        inner_->selectAll();
}

void TfxCustomEdit::DoDisplayText(QString& text, bool& accept)
{
    accept = true;
    if (OnGetDisplayText.Assigned())
        OnGetDisplayText(this, text, accept);
    else
        accept = false;
}

QString TfxCustomEdit::GetDisplayText()
{
    const QString raw = GetEditText();
    QString text = raw;
    bool accept = false;
    try {
        DoDisplayText(text, accept);
        if (accept)
            return text;
        text = raw;
        if (GetText().isEmpty())
            return text;
        switch (editType_) {
        case etFloat: return FToStr(GetAsFloat(), 0, 15, false);
        case etInteger: return IntToStr(GetAsInteger());
        case etCurrency: return CrcToStr(GetAsFloat(), false);
        case etPercent: return Format(QStringLiteral("%g%%"), {GetAsFloat()});
        case etText: return text;
        }
    } catch (const std::exception&) {
        return raw;
    }
    return text;
}

bool TfxCustomEdit::Focused() const
{
    return hasFocus() || inner_->hasFocus();
}

bool TfxCustomEdit::IsFocused() const
{
    QWidget* w = window();
    if (auto* form = qobject_cast<TForm*>(w))
        return form->ActiveControl() == this || form->ActiveControl() == inner_;
    QWidget* focus = w ? w->focusWidget() : nullptr;
    return focus == this || focus == inner_;
}

bool TfxCustomEdit::HotTracked() const
{
    return isEnabled() && (IsFocused() || mouseInside_);
}

bool TfxCustomEdit::CanInput() const
{
    return ControlVisible(this) && isEnabled() && !readOnly_;
}

bool TfxCustomEdit::CanButtonClick() const
{
    return isEnabled() && CanModify();
}

bool TfxCustomEdit::IsValidChar(QChar c) const
{
    if (editType_ == etText)
        return true;
    if (c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))
        return true;
    return editType_ != etInteger && c == FormatSettings.DecimalSeparator;
}

TColor TfxCustomEdit::GetEditColor() const
{
    if (isEnabled())
        return inner_->isReadOnly() ? DrawTheme()->InfoColor() : Color();
    return DrawTheme()->EditorColor(true);
}

void TfxCustomEdit::SetAlignment(TAlignment value)
{
    alignment_ = value;
    update();
}

void TfxCustomEdit::SetBorderStyle(TfxBorderStyle value)
{
    borderStyle_ = value;
    UpdateLayout();
}

void TfxCustomEdit::SetReadOnly(bool value)
{
    readOnly_ = value;
    inner_->setReadOnly(!CanModify());
    update();
}

void TfxCustomEdit::SetCanClear(bool value)
{
    if (canClear_ != value) {
        canClear_ = value;
        UpdateClearButton();
    }
}

void TfxCustomEdit::SetCanClearButton(bool value)
{
    if (canClearButton_ != value) {
        canClearButton_ = value;
        UpdateClearButton();
    }
}

void TfxCustomEdit::UpdateClearButton()
{
    if (IsLoading(this))
        return;
    if (!clearButton_) {
        for (TfxCustomEditButton* b : buttons_)
            if (auto* eb = qobject_cast<TfxEditButton*>(b); eb && eb->Kind() == xbkDelete)
                return;
    }
    if (canClearButton_ || clearButton_) {
        if (canClear_ && canClearButton_) {
            if (!clearButton_) {
                clearButton_ = new TfxEditButton(this);
                clearButton_->SetKind(xbkDelete);
                clearButton_->OnClick = [this](QObject*) { Clear(); };
            }
            clearButton_->SetVisible(true);
        } else if (clearButton_) {
            clearButton_->SetVisible(false);
        }
    }
}

void TfxCustomEdit::SetEditing(bool value)
{
    editing_ = value;
    if (IsLoading(this))
        return;
    if (value && Focused())
        ShowEditor();
    else
        HideEditor();
}

void TfxCustomEdit::SetEditType(TfxEditType value)
{
    editType_ = value;
    update();
}

QWidget* TfxCustomEdit::PopupControl() const { return popupLink_->PopupControl(); }
void TfxCustomEdit::SetPopupControl(QWidget* value) { popupLink_->SetPopupControl(value); }
TfxPopupStyle* TfxCustomEdit::PopupStyle() const { return popupLink_->PopupStyle(); }
void TfxCustomEdit::SetPopupStyle(TfxPopupStyle* value) { popupLink_->SetPopupStyle(value); }

bool TfxCustomEdit::GetDroppedDown() const
{
    return popupLink_->GetPopupVisible();
}

void TfxCustomEdit::SetDroppedDown(bool value)
{
    if (value)
        DropDown();
    else
        CloseUp(false);
}

void TfxCustomEdit::DropDown()
{
    if (GetDroppedDown() || !CanModify())
        return;
    DoDropDown();
}

void TfxCustomEdit::DoDropDown()
{
    if (editMode_ == xemPopup)
        DropDownPopupForm();
}

void TfxCustomEdit::DropDownPopupForm()
{
    setFocus();
    // Got the focus in its window (the window itself may still be waiting for its activation).
    QWidget* focus = window()->focusWidget();
    if (focus != this && focus != inner_)
        return;
    popupLink_->Execute();
}

void TfxCustomEdit::CloseUp(bool accept)
{
    if (editMode_ == xemPopup && GetDroppedDown())
        popupLink_->CloseUp(accept);
}

HRESULT TfxCustomEdit::QueryInterface(const GUID& iid, void** obj)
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

QWidget* TfxCustomEdit::GetPopupControl()
{
    return popupLink_->PopupControl();
}

void TfxCustomEdit::DoPopupInit(TRect& rect)
{
    if (OnPopupInit.Assigned())
        OnPopupInit(this, rect);
}

void TfxCustomEdit::DoPopupClose(bool accept)
{
    if (OnPopupClose.Assigned())
        OnPopupClose(this, accept);
}

void TfxCustomEdit::AddEditButton(TfxCustomEditButton* button)
{
    if (buttons_.contains(button))
        return;
    buttons_.append(button);
    if (upDown_ && buttons_.removeAll(upDown_))
        buttons_.append(upDown_);
    UpdateLayout();
}

void TfxCustomEdit::RemoveEditButton(TfxCustomEditButton* button)
{
    buttons_.removeAll(button);
    if (button == clearButton_)
        clearButton_ = nullptr;
    if (!destroying_)
        UpdateLayout();
}

TfxCustomEditButton* TfxCustomEdit::GetEditButtonAt(int x, int y) const
{
    for (TfxCustomEditButton* b : buttons_)
        if (b->OverButton(x, y))
            return b;
    return nullptr;
}

void TfxCustomEdit::DoUpDown(double& newValue, bool& allowChange, bool up)
{
    if (OnUpDown.Assigned())
        OnUpDown(this, newValue, allowChange, up);
}

TRect TfxCustomEdit::InnerClientRect() const
{
    TRect r(0, 0, width(), height());
    if (!CellEditor)
        GetDrawTheme(borderStyle_)->NCCalcSize(r);
    return r;
}

void TfxCustomEdit::CalcEditBounds()
{
    const TRect client = InnerClientRect();
    const int h = Font_tmHeight(font());
    const int left = CellEditor ? 2 : 1;
    editRect_.Top = client.Top + client.Height() / 2 - (h + 2) / 2;
    editRect_.Bottom = editRect_.Top + h + 2;
    editRect_.Left = client.Left + left;
    editRect_.Right = client.Right - left;
    int right = client.Right;
    int total = 0;
    for (int i = int(buttons_.size()) - 1; i >= 0; --i) {
        TfxCustomEditButton* b = buttons_[i];
        if (b->ButtonVisible()) {
            const int w = b->CalcWidth(client.Height());
            b->SetBoundsRect(TRect(right - w, client.Top, right, client.Bottom));
            right -= w;
            total += w;
        } else {
            b->SetBoundsRect(TRect());
        }
    }
    if (total)
        editRect_.Right -= total + 1;
}

void TfxCustomEdit::UpdateLayout()
{
    if (destroying_ || IsLoading(this))
        return;
    CalcEditBounds();
    if (inner_->shown_)
        inner_->setGeometry(editRect_.Left + 1, editRect_.Top, editRect_.Width() - 1, editRect_.Height());
    update();
}

void TfxCustomEdit::AdjustHeight()
{
    const int h = Font_tmHeight(font()) + (CellEditor ? 2 : 8);
    if (height() != h)
        resize(width(), h);
    UpdateLayout();
}

void TfxCustomEdit::ShowEditor()
{
    if (!editing_)
        return;
    CalcEditBounds();
    QPalette pal = inner_->palette();
    pal.setColor(QPalette::Base, ToQColor(GetEditColor()));
    inner_->setPalette(pal);
    inner_->setFont(font());
    inner_->setAlignment(alignment_ == taRightJustify ? Qt::AlignRight
                         : alignment_ == taCenter      ? Qt::AlignHCenter
                                                       : Qt::AlignLeft);
    inner_->setGeometry(editRect_.Left + 1, editRect_.Top, editRect_.Width() - 1, editRect_.Height());
    inner_->shown_ = true;
    inner_->show();
    if (hasFocus())
        inner_->setFocus(Qt::OtherFocusReason);
    if (wasHidden_) {
        inner_->selectAll();
        wasHidden_ = false;
    }
    update();
}

void TfxCustomEdit::HideEditor()
{
    const bool hadFocus = inner_->hasFocus();
    inner_->shown_ = false;
    wasHidden_ = true;
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    inner_->hide();
    update();
}

void TfxCustomEdit::innerFocusLost(QWidget* newFocus)
{
    if (newFocus == this || destroying_)
        return;
    if (OnExit.Assigned() && !hasFocus())
        OnExit(this);
    HideEditor();
}

void TfxCustomEdit::focusInEvent(QFocusEvent* e)
{
    TCustomControl::focusInEvent(e);
    if (e->reason() != Qt::OtherFocusReason || !inner_->shown_) {
        if (!inner_->shown_ && OnEnter.Assigned())
            OnEnter(this);
    }
    if (editing_)
        ShowEditor();
    update();
}

void TfxCustomEdit::focusOutEvent(QFocusEvent* e)
{
    TCustomControl::focusOutEvent(e);
    if (QApplication::focusWidget() != inner_)
        CloseLookupList(false);
    if (QApplication::focusWidget() != inner_ && e->reason() != Qt::ActiveWindowFocusReason) {
        if (OnExit.Assigned())
            OnExit(this);
        HideEditor();
    }
    update();
}

void TfxCustomEdit::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TfxCustomEdit::DoOnChange()
{
    if (!SuppressChange)
        Change();
    LookupListTextChanged();
    if (!inner_->shown_)
        update();
}

void TfxCustomEdit::ButtonClick()
{
    if (OnButtonClick.Assigned())
        OnButtonClick(this);
}

void TfxCustomEdit::KeyDown(int& key, TShiftState shift)
{
    keyDown_ = true;
    if (OnKeyDown.Assigned())
        OnKeyDown(this, key, shift);
    if (!key)
        return;
    const bool alt = shift.Contains(ssAlt);
    if (((key == Qt::Key_Down || key == Qt::Key_Up) && alt) || (key == Qt::Key_F4 && !alt)) {
        SetDroppedDown(true);
        if (CanButtonClick())
            ButtonClick();
        key = 0;
    } else if (key == Qt::Key_Delete && !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !alt && canClear_ &&
               !inner_->shown_) {
        Clear();
        key = 0;
    } else if (LookupListKey(key))
        key = 0;
}

void TfxCustomEdit::KeyUp(int& key, TShiftState shift)
{
    keyDown_ = false;
    if (OnKeyUp.Assigned())
        OnKeyUp(this, key, shift);
}

void TfxCustomEdit::KeyPress(QChar& key)
{
    if (OnKeyPress.Assigned())
        OnKeyPress(this, key);
    if (!key.isNull() && key.unicode() >= 32 && !IsValidChar(key)) {
        key = QChar();
        QApplication::beep();
    }
}

void TfxCustomEdit::keyPressEvent(QKeyEvent* e)
{
    if (std::exchange(passedKey_, nullptr) == e) {
        TCustomControl::keyPressEvent(e);
        return;
    }
    // Keys that reach the frame itself (display mode): the same handlers as the inner editor's.
    int key = e->key();
    KeyDown(key, ShiftStateOf(e->modifiers()));
    if (key)
        TCustomControl::keyPressEvent(e);
}

void TfxCustomEdit::keyReleaseEvent(QKeyEvent* e)
{
    if (std::exchange(passedKey_, nullptr) == e) {
        TCustomControl::keyReleaseEvent(e);
        return;
    }
    int key = e->key();
    KeyUp(key, ShiftStateOf(e->modifiers()));
    if (key)
        TCustomControl::keyReleaseEvent(e);
}

void TfxCustomEdit::mousePressEvent(QMouseEvent* e)
{
    TCustomControl::mousePressEvent(e);
    // A press in the text of an edit that edits goes on to the inner editor, which places the caret there; its time
    // makes a second press a double click.
    const QPoint p = e->position().toPoint();
    const bool inEdit = editRect_.ToQRect().contains(p);
    if (editing_ && inner_->shown_ && inEdit && e->button() != Qt::NoButton && !forwarding_) {
        forwarding_ = true;
        const QPointF local = inner_->mapFrom(this, e->position());
        QMouseEvent press(QEvent::MouseButtonPress, local, e->globalPosition(), e->button(), e->buttons(),
                          e->modifiers());
        QApplication::sendEvent(inner_, &press);
        inner_->lastPress_.start();
    }
}

void TfxCustomEdit::mouseReleaseEvent(QMouseEvent* e)
{
    TCustomControl::mouseReleaseEvent(e);
    if (forwarding_) {
        forwarding_ = false;
        QMouseEvent release(QEvent::MouseButtonRelease, inner_->mapFrom(this, e->position()), e->globalPosition(),
                            e->button(), e->buttons(), e->modifiers());
        QApplication::sendEvent(inner_, &release);
    }
}

void TfxCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    setFocus(Qt::MouseFocusReason);
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    for (TfxCustomEditButton* b : QList<TfxCustomEditButton*>(buttons_))
        b->StartTracking(x, y);
    const bool inEdit = x >= editRect_.Left && x < editRect_.Right && y >= editRect_.Top && y < editRect_.Bottom;
    if (button_->OverButton(x, y) || (inEdit && !editing_))
        DropDown();
}

void TfxCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TfxCustomEditButton* clicked = nullptr;
    for (TfxCustomEditButton* b : QList<TfxCustomEditButton*>(buttons_)) {
        b->DoTracking(x, y);
        if (b->Tracking() && b->Down())
            clicked = b;
        b->StopTracking();
    }
    if (auto* u = qobject_cast<TfxEditUpDown*>(clicked))
        u->Timer()->stop();
    else if (clicked && button == mbLeft && !shift.Contains(ssShift) && !shift.Contains(ssCtrl) &&
             !shift.Contains(ssAlt))
        clicked->Click();
    TCustomControl::MouseUp(button, shift, x, y);
}

void TfxCustomEdit::MouseMove(TShiftState shift, int x, int y)
{
    for (TfxCustomEditButton* b : buttons_)
        b->DoTracking(x, y);
    const bool inEdit = x >= editRect_.Left && x < editRect_.Right && y >= editRect_.Top && y < editRect_.Bottom;
    setCursor(inEdit && editing_ && !inner_->shown_ ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (TfxCustomEditButton* b = GetEditButtonAt(x, y))
        setToolTip(b->Hint);
    else
        setToolTip(QString());
    TCustomControl::MouseMove(shift, x, y);
}

void TfxCustomEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (GetEditButtonAt(p.x(), p.y()))
        mousePressEvent(e);
    else
        TCustomControl::mouseDoubleClickEvent(e);
}

void TfxCustomEdit::Paint()
{
    TCanvas* c = Canvas();
    TRect all(0, 0, width(), height());
    c->Brush.Color = GetEditColor();
    c->FillRect(all);
    if (!CellEditor) {
        TRect r = all;
        GetDrawTheme(borderStyle_)->DrawEditorBorder(c, r, isEnabled(), HotTracked() || GetListVisible());
    }
    for (TfxCustomEditButton* b : buttons_)
        if (b->ButtonVisible())
            b->Draw(c);
    if (inner_->shown_)
        return;
    const bool active = IsFocused();
    TColor textColor;
    if (active) {
        c->Brush.Color = clHighlight;
        textColor = clHighlightText;
    } else {
        c->Brush.Color = GetEditColor();
        textColor = isEnabled() ? FromQColor(palette().color(QPalette::WindowText)) : DrawTheme()->EditorDisabledTextColor();
    }
    QString text = GetDisplayText();
    if (charCase_ == ecUpperCase)
        text = text.toUpper();
    else if (charCase_ == ecLowerCase)
        text = text.toLower();
    if (!passwordChar_.isNull())
        text = QString(text.size(), passwordChar_);
    c->Font = font();
    c->FontColor = textColor;
    const int tw = c->TextWidth(text);
    int x = editRect_.Left + 1;
    if (alignment_ == taRightJustify)
        x = editRect_.Right - tw - 2;
    else if (alignment_ == taCenter)
        x = editRect_.Left + (editRect_.Width() - tw) / 2;
    c->TextRect(editRect_, x, editRect_.Top + 1, text);
    if (!editing_ && Focused()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = editRect_.ToQRect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, c->Painter(), this);
    }
}

void TfxCustomEdit::resizeEvent(QResizeEvent* e)
{
    TCustomControl::resizeEvent(e);
    UpdateLayout();
}

void TfxCustomEdit::changeEvent(QEvent* e)
{
    TCustomControl::changeEvent(e);
    switch (e->type()) {
    case QEvent::FontChange:
        inner_->setFont(font());
        if (!IsLoading(this))
            AdjustHeight();
        break;
    case QEvent::EnabledChange:
    case QEvent::PaletteChange: update(); break;
    default: break;
    }
}

void TfxCustomEdit::enterEvent(QEnterEvent* e)
{
    TCustomControl::enterEvent(e);
    mouseInside_ = true;
    update();
}

void TfxCustomEdit::leaveEvent(QEvent* e)
{
    TCustomControl::leaveEvent(e);
    mouseInside_ = false;
    update();
}

void TfxCustomEdit::moveEvent(QMoveEvent* e)
{
    TCustomControl::moveEvent(e);
    lab_->SetBounds();
}

void TfxCustomEdit::showEvent(QShowEvent* e)
{
    TCustomControl::showEvent(e);
    lab_->Update();
}

void TfxCustomEdit::hideEvent(QHideEvent* e)
{
    TCustomControl::hideEvent(e);
}

bool TfxCustomEdit::event(QEvent* e)
{
    if (int(e->type()) == CM_EDITDROPDOWN) {
        SafeHandle([this] {
            QCoreApplication::processEvents();
            DropDown();
        });
        return true;
    }
    return TCustomControl::event(e);
}

bool TfxEdit::IsPropStored(const QString& name) const
{
    if (name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
        return IsTextStored();
    if (name.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0)
        return false;
    return TfxCustomEdit::IsPropStored(name);
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxEdit, TfxPopupLink>();
    return true;
}();
}  // namespace
