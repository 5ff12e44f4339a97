#include "Calendarf.h"
#include "Exceptions.h"
#include "Format.h"
#include "Forms.h"
#include "FxForms.h"
#include "Menus.h"
#include "SysDates.h"

#include <QKeyEvent>

QWidget* GetPopupDateEditor(QObject* owner)
{
    return new TfrCalendar(owner);
}

TfrCalendar::TfrCalendar(QObject* AOwner) : TFrame(AOwner)
{
    setObjectName(QStringLiteral("frCalendar"));
    layData = new TfxLayoutGrid(this);
    layData->setObjectName(QStringLiteral("layData"));
    layData->setParent(this);
    SetControlAlign(layData, alClient);
    layData->SetBorderWidth(4);
    TfxLayoutPanel* root = layData->Layout();
    root->SetBlockMode(xbmRows);

    edtMonth = new TfxComboBox(this);
    edtMonth->setObjectName(QStringLiteral("edtMonth"));
    edtMonth->SetStyle(csDropDownList);
    edtMonth->SetBorderStyle(xbsNone);
    edtMonth->setMaxVisibleItems(12);
    edtYear = new TfxEdit(this);
    edtYear->setObjectName(QStringLiteral("edtYear"));
    edtYear->SetAlignment(taCenter);
    edtYear->SetBorderStyle(xbsNone);
    edtYear->SetEditType(etInteger);
    edtYear->UpDown()->SetVisible(true);
    edtYear->UpDown()->MinValue = 1;
    edtYear->UpDown()->MinCheck = true;
    // The last year a date can hold.
    edtYear->UpDown()->MaxValue = 9999;
    edtYear->UpDown()->MaxCheck = true;
    edtYear->SetEditing(false);
    edtYear->resize(70, edtYear->height());
    btnToday = new TfxButton(this);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setText(QStringLiteral("Сегодня"));
    btnToday->SetAutoWidth(true);
    btnToday->setFocusPolicy(Qt::NoFocus);
    grdCalendar = new TfxCalendarGrid(this);
    grdCalendar->setObjectName(QStringLiteral("grdCalendar"));

    TfxLayoutPanel* top = root->Panels()->Add();
    top->SetBlockMode(xbmCols);
    for (QWidget* c : {static_cast<QWidget*>(edtMonth), static_cast<QWidget*>(edtYear),
                       static_cast<QWidget*>(btnToday)})
        top->Panels()->Add()->SetControl(c);
    TfxLayoutPanel* grid = root->Panels()->Add();
    grid->SetControl(grdCalendar);
    grid->SetAutoWidth(true);
    grid->SetAutoHeight(true);

    mnuPopup = new TPopupMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    const auto item = [this](const QString& caption, std::function<void()> action) {
        auto* mi = new TMenuItem(this);
        mi->SetCaption(caption);
        if (action)
            mi->OnClick = [action](QObject*) { action(); };
        mnuPopup->Items()->Add(mi);
    };
    item(QStringLiteral("&Следующий месяц"), [this] { grdCalendar->NextMonth(); });
    item(QStringLiteral("&Предыдущий месяц"), [this] { grdCalendar->PrevMonth(); });
    item(QStringLiteral("-"), nullptr);
    item(QStringLiteral("С&ледующий год"), [this] { grdCalendar->NextYear(); });
    item(QStringLiteral("П&редыдущий год"), [this] { grdCalendar->PrevYear(); });
    item(QStringLiteral("-"), nullptr);
    item(QStringLiteral("Перейти &на сегодня"), [this] { SetDate(::Date()); });
    SetPopupMenu(mnuPopup);

    edtMonth->SetItems(FormatSettings.LongMonthNames.mid(0, 12));
    QFont bold = edtMonth->font();
    bold.setBold(true);
    edtMonth->setFont(bold);
    bold = edtYear->font();
    bold.setBold(true);
    edtYear->setFont(bold);

    grdCalendar->OnChange = [this](QObject*) {
        UpdateYM();
        if (onChange_.Assigned())
            onChange_(this);
    };
    grdCalendar->OnDblClick = [this](QObject*) { ModalOk(); };
    edtMonth->OnChanged = [this](QObject*) {
        if (!updating_)
            Encode_DT(0, edtMonth->ItemIndex() + 1);
    };
    edtYear->OnChange = [this](QObject*) {
        if (!updating_)
            Encode_DT(StrToIntDef(edtYear->GetText(), 0), 0);
    };
    btnToday->OnClick = [this](QObject*) { SetDate(::Date()); };
    int monthWidth = 0;
    for (const QString& name : edtMonth->Items())
        monthWidth = std::max(monthWidth, edtMonth->fontMetrics().horizontalAdvance(name));
    edtMonth->resize(monthWidth + 36, edtMonth->height());
    UpdateYM();
    // The frame is as large as its layout wants.
    layData->EnsureLayout();
    resize(std::max(layData->NaturalWidth(), 200), std::max(layData->NaturalHeight(), 150));
}

HRESULT TfrCalendar::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IUnknown::IID || iid == IfxPopupEditor::IID) {
        *obj = static_cast<IfxPopupEditor*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

void TfrCalendar::SetDate(TDateTime value)
{
    grdCalendar->SetDate(value);
    UpdateYM();
}

void TfrCalendar::UpdateYM()
{
    const bool saved = std::exchange(updating_, true);
    edtMonth->SetItemIndex(grdCalendar->GetDateElement(2) - 1);
    edtYear->SetAsInteger(grdCalendar->GetDateElement(1));
    updating_ = saved;
}

void TfrCalendar::Encode_DT(int year, int month)
{
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    if (year > 0 && year <= 9999)
        y = year;
    if (month > 0 && month <= 12)
        m = month;
    d = std::min(d, DaysPerMonth(y, m));
    SetDate(EncodeDate(y, m, d));
}

void TfrCalendar::ModalOk()
{
    if (TForm* form = GetParentForm(this))
        form->SetModalResult(mrOk);
}

void TfrCalendar::keyPressEvent(QKeyEvent* e)
{
    const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        SafeHandle([this] { ModalOk(); });
        e->accept();
        return;
    }
    TFrame::keyPressEvent(e);
}
