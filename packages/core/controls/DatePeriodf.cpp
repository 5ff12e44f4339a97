#include "DatePeriodf.h"
#include "Exceptions.h"
#include "Format.h"
#include "Forms.h"
#include "FxForms.h"
#include "LcLib.h"
#include "SysServ.h"

#include <QMouseEvent>
#include <QTimer>

namespace {
const char* const kIntervalCaptions[9] = {"День", "Неделя", "Месяц", "Квартал", "Полгода", "Год",
                                          "Заданный", "С заданной даты", "До заданной даты"};

// An empty text for a disabled edit.
void blankWhenDisabled(QObject* sender, QString& text, bool& accept)
{
    auto* w = qobject_cast<QWidget*>(sender);
    accept = w && !w->isEnabled();
    if (accept)
        text.clear();
}

bool sameDay(TDateTime a, TDateTime b)
{
    return DateOf(a) == DateOf(b);
}
}  // namespace

TfrDatePeriod::TfrDatePeriod(QObject* AOwner) : TFrame(AOwner)
{
    setObjectName(QStringLiteral("frDatePeriod"));
    layData = new TfxLayoutGrid(this);
    layData->setObjectName(QStringLiteral("layData"));
    layData->setParent(this);
    SetControlAlign(layData, alClient);
    layData->SetBorderWidth(4);
    TfxLayoutPanel* root = layData->Layout();
    root->SetBlockMode(xbmRows);

    TfxLayoutPanel* row1 = root->Panels()->Add();
    row1->SetBlockMode(xbmCols);
    row1->SetGrouping(true);
    TfxLayoutPanel* intervals = row1->Panels()->Add();
    intervals->SetCaption(QStringLiteral("&Интервал"));
    intervals->SetName(QStringLiteral("INTERVAL"));
    intervals->SetBlockMode(xbmRows);
    intervals->SetGrouping(true);
    for (int i = 0; i < 9; ++i) {
        auto* box = new TfxCheckBox(this);
        box->setObjectName(QStringLiteral("chkInterval%1").arg(i + 1));
        box->SetCaption(QString::fromUtf8(kIntervalCaptions[i]));
        box->SetGroupIndex(1);
        box->OnClick = [this, box](QObject*) {
            TfxLayoutPanel* panel = nullptr;
            if (!layData->Layout()->FindControl(box, panel))
                BUG(QStringLiteral("TfrDatePeriod: the check box is outside the layout"));
            const int kind = panel->Index();
            if (box->Checked() && !updating_)
                SetPeriod(kind, edtDTLo->DateDef(::Date()), edtDTHi->DateDef(::Date()));
        };
        box->installEventFilter(this);
        chkInterval[i] = box;
        TfxLayoutPanel* p = intervals->Panels()->Add();
        p->SetControl(box);
        if (i < 8)
            p->SetPadding({xbeLeft, xbeTop, xbeRight});
    }
    chkInterval[1]->SetChecked(true);

    TfxLayoutPanel* block = row1->Panels()->Add();
    block->SetBlockMode(xbmRows);
    TfxLayoutPanel* period = block->Panels()->Add();
    period->SetCaption(QStringLiteral("&Период"));
    period->SetBlockMode(xbmRows);
    period->SetGrouping(true);
    period->SetIndent(6);

    edtInterval = new TfxEdit(this);
    edtInterval->setObjectName(QStringLiteral("edtInterval"));
    edtInterval->Button()->SetKind(xbkPlay);
    edtInterval->Button()->SetVisible(true);
    edtInterval->Button()->Hint = QStringLiteral("Перейти на дату");
    edtInterval->UpDown()->SetVisible(true);
    edtInterval->SetEditing(false);
    edtInterval->resize(180, edtInterval->height());
    TfxLayoutPanel* pInterval = period->Panels()->Add();
    pInterval->SetControl(edtInterval);
    pInterval->SetIndent(0);
    pInterval->SetAutoWidth(true);

    const auto dateEdit = [&](const QString& name, const QString& label) {
        auto* e = new TfxDateEdit(this);
        e->setObjectName(name);
        e->SetFourDigitYear(true);
        e->SetDefaultToday(false);
        e->Lab()->SetCaption(label);
        e->Lab()->SetPosition(lpLeft);
        e->Lab()->SetVisible(true);
        e->OnGetDisplayText = blankWhenDisabled;
        e->OnChange = [this, e](QObject*) { boundChanged(e); };
        e->resize(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 30, e->height());
        period->Panels()->Add()->SetControl(e);
        return e;
    };
    edtDTLo = dateEdit(QStringLiteral("edtDTLo"), QStringLiteral("с"));
    edtDTHi = dateEdit(QStringLiteral("edtDTHi"), QStringLiteral("по"));

    TfxLayoutPanel* shortcuts = block->Panels()->Add();
    shortcuts->SetBlockMode(xbmCols);
    shortcuts->SetGrouping(true);
    shortcuts->Attributes()->SetHAlign(xhaCenter);
    btnAll = new TfxButton(this);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    btnAll->setText(QStringLiteral("Все"));
    btnToday = new TfxButton(this);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setText(QStringLiteral("Сегодня"));
    shortcuts->Panels()->Add()->SetControl(btnAll);
    shortcuts->Panels()->Add()->SetControl(btnToday);

    TfxLayoutPanel* row2 = root->Panels()->Add();
    row2->SetBlockMode(xbmCols);
    row2->Attributes()->SetHAlign(xhaRight);
    btnOk = new TfxButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setText(QStringLiteral("OK"));
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnCancel = new TfxButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("Отмена"));
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    row2->Panels()->Add()->SetControl(btnOk);
    row2->Panels()->Add()->SetControl(btnCancel);

    popGotoDate = new TfxPopupLink(this);
    popGotoDate->setObjectName(QStringLiteral("popGotoDate"));
    popGotoDate->SetControl(edtInterval);

    edtInterval->OnGetDisplayText = blankWhenDisabled;
    edtInterval->OnUpDown = [this](QObject*, double&, bool& allow, bool up) {
        TDateTime lo, hi;
        TfxDateIntervalPr::IncPeriod(kind_, up ? 1 : -1, get_DateLo(), get_DateHi(), lo, hi);
        SetPeriod(kind_, lo, hi);
        allow = false;
    };
    edtInterval->OnButtonClick = [this](QObject*) { popGotoDate->Execute(); };
    popGotoDate->OnPopupInit = [this](QObject*, TRect&) {
        if (!calendar_) {
            calendar_ = GetPopupDateEditor(edtInterval);
            if (AppStyle)
                AppStyle->ApplyStyle(calendar_);
            if (auto* editor = dynamic_cast<IfxPopupEditor*>(calendar_))
                editor->InitEditor([this](QObject* sender) { DoPopupDateChanged(sender); });
            popGotoDate->SetPopupControl(calendar_);
        }
        if (auto* editor = dynamic_cast<IfxPopupEditor*>(calendar_))
            editor->set_EditValue(Variant(kind_ == dtiDateHi || kind_ == dtiCustom ? get_DateHi() : get_DateLo()));
    };
    btnAll->OnClick = [this](QObject*) {
        SetPeriod(dtiAll, edtDTLo->DateDef(MinDate()), edtDTHi->DateDef(MaxDate()));
        DoOk();
    };
    btnToday->OnClick = [this](QObject*) {
        SetPeriod(dtiDay, ::Date(), ::Date());
        DoOk();
    };
    Init(dtiMonth, ::Date(), ::Date());
    layData->EnsureLayout();
    resize(std::max(layData->NaturalWidth(), 200), std::max(layData->NaturalHeight(), 150));
}

TfrDatePeriod::TfrDatePeriod(QObject* AOwner, int) : TfrDatePeriod(AOwner)
{
    LcLib()->TranslateComponent(this, QString());
    if (AppStyle)
        AppStyle->ApplyStyle(this);
}

HRESULT TfrDatePeriod::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IUnknown::IID || iid == IfxDatePeriodEditor::IID) {
        *obj = static_cast<IfxDatePeriodEditor*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

void TfrDatePeriod::Init(int interval, TDateTime dateLo, TDateTime dateHi)
{
    if (interval < dtiDay || interval > dtiAll)
        interval = dtiMonth;
    kind_ = interval;
    SetPeriod(interval, dateLo, dateHi);
}

void TfrDatePeriod::SetPeriod(int interval, TDateTime dateLo, TDateTime dateHi)
{
    if (!(interval == dtiCustom && kind_ == dtiCustom)) {
        if (interval == dtiCustom && (kind_ == dtiDateLo || kind_ == dtiDateHi || kind_ == dtiAll)) {
            if (sameDay(dateLo, MinDate()))
                dateLo = ::Date();
            if (sameDay(dateHi, MaxDate()))
                dateHi = ::Date();
        }
        TfxDateIntervalPr::CheckPeriod(interval, kind_, dateLo, dateHi);
    }
    kind_ = interval;
    const bool saved = std::exchange(updating_, true);
    edtDTLo->SetDate(dateLo);
    edtDTHi->SetDate(dateHi);
    SetCheckedInterval(kind_);
    updating_ = saved;
    DoUpdateLayout();
    DoUpdateIntervalText();
}

void TfrDatePeriod::GotoDate(TDateTime date)
{
    if (kind_ <= dtiYear)
        SetPeriod(kind_, date, date);
    else
        SetPeriod(kind_, std::min(get_DateLo(), date), std::max(get_DateHi(), date));
}

TfxLayoutPanels* TfrDatePeriod::GetIntervalPanels() const
{
    TfxLayoutPanel* panel = layData->Layout()->FindByName(QStringLiteral("INTERVAL"));
    if (!panel)
        BUG(QStringLiteral("TfrDatePeriod: the panel INTERVAL is missing"));
    return panel->Panels();
}

TfxCheckBox* TfrDatePeriod::GetIntervalCheckBox(TfxLayoutPanels* panels, int index) const
{
    auto* box = qobject_cast<TfxCheckBox*>(panels->Items(index)->Control());
    if (!box)
        BUG(QStringLiteral("TfrDatePeriod: panel %1 of INTERVAL holds no check box").arg(index));
    return box;
}

int TfrDatePeriod::GetCheckedInterval() const
{
    TfxLayoutPanels* panels = GetIntervalPanels();
    for (int i = 0; i < panels->Count(); ++i)
        if (GetIntervalCheckBox(panels, i)->Checked())
            return i;
    return dtiAll;
}

void TfrDatePeriod::SetCheckedInterval(int kind)
{
    TfxLayoutPanels* panels = GetIntervalPanels();
    if (kind >= 0 && kind < panels->Count()) {
        GetIntervalCheckBox(panels, kind)->SetChecked(true);
        return;
    }
    const int checked = GetCheckedInterval();
    if (checked < panels->Count())
        GetIntervalCheckBox(panels, checked)->SetChecked(false);
}

void TfrDatePeriod::cmbIntervalChanged(QObject*)
{
    edtDTLo->setEnabled(kind_ != dtiDateHi && kind_ != dtiAll);
    edtDTHi->setEnabled(kind_ != dtiDateLo && kind_ != dtiAll);
    edtInterval->setEnabled(kind_ != dtiDateLo && kind_ != dtiDateHi && kind_ != dtiAll);
}

void TfrDatePeriod::DoUpdateLayout()
{
    cmbIntervalChanged(this);
    edtDTLo->SetReadOnly(!(kind_ == dtiCustom || kind_ == dtiDateLo));
    edtDTHi->SetReadOnly(!(kind_ == dtiCustom || kind_ == dtiDateHi));
    QFont f = btnToday->font();
    f.setBold(kind_ == dtiAll);
    btnAll->setFont(f);
}

void TfrDatePeriod::DoUpdateIntervalText()
{
    edtInterval->SetText(DatePeriodInfoStr(kind_, edtDTLo->DateDef(::Date()), edtDTHi->DateDef(::Date()), false));
    edtInterval->update();
}

void TfrDatePeriod::DoPopupDateChanged(QObject* sender)
{
    if (auto* editor = dynamic_cast<IfxPopupEditor*>(sender))
        GotoDate(DateOf(TDateTime(editor->get_EditValue().ToDouble())));
}

void TfrDatePeriod::boundChanged(TfxDateEdit* edit)
{
    // Only the user's typing counts, and a date typed halfway changes nothing.
    if (updating_ || !edit->IsFocused())
        return;
    const bool saved = std::exchange(updating_, true);
    try {
        SetPeriod(kind_, edtDTLo->GetDate(), edtDTHi->GetDate());
    } catch (const std::exception&) {
    }
    updating_ = saved;
}

void TfrDatePeriod::DoOk()
{
    TForm* form = GetParentForm(this);
    if (!form)
        throw Exception(Format(QStringLiteral("Control '%s' has no parent window"), {objectName()}));
    form->SetModalResult(mrOk);
}

bool TfrDatePeriod::eventFilter(QObject* watched, QEvent* e)
{
    // A double click on a kind closes the frame with OK once the box has taken the click.
    if (e->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        qobject_cast<TfxCheckBox*>(watched))
        QTimer::singleShot(0, this, [this] { SafeHandle([this] { DoOk(); }); });
    return TFrame::eventFilter(watched, e);
}
