#pragma once
// The period frame: the kind of a date period chosen by check boxes, its bounds by two date edits, the period's name
// with stepping and a calendar to go to a date, and the "all dates" and "today" shortcuts. The period edit shows it in
// its popup; date dialogs of the modules place it as their body.
#include "FxLayouts.h"
#include "fxExtCtrls.h"

class PKG_CORE_EXPORT TfrDatePeriod : public TFrame, public IfxDatePeriodEditor {
    Q_OBJECT
public:
    explicit TfrDatePeriod(QObject* AOwner = nullptr);
    // The frame as the period edit makes it: translated and in the application's style.
    TfrDatePeriod(QObject* AOwner, int);

    // A kind outside the known ones becomes the month.
    void Init(int interval, TDateTime dateLo, TDateTime dateHi);
    void SetPeriod(int interval, TDateTime dateLo, TDateTime dateHi);
    void GotoDate(TDateTime date);
    int Kind() const { return kind_; }

    TfxLayoutPanels* GetIntervalPanels() const;
    TfxCheckBox* GetIntervalCheckBox(TfxLayoutPanels* panels, int index) const;
    int GetCheckedInterval() const;
    void SetCheckedInterval(int kind);
    void DoOk();
    void cmbIntervalChanged(QObject* sender);

    // IfxDatePeriodEditor; not reference-counted: the frame is a component freed by its owner.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    int get_Interval() override { return kind_; }
    TDateTime get_DateLo() override { return edtDTLo->GetDate(); }
    TDateTime get_DateHi() override { return edtDTHi->GetDate(); }
    void InitEditor(int interval, TDateTime dateLo, TDateTime dateHi) override { Init(interval, dateLo, dateHi); }

    TfxLayoutGrid* layData;
    TfxCheckBox* chkInterval[9];
    TfxEdit* edtInterval;
    TfxDateEdit* edtDTLo;
    TfxDateEdit* edtDTHi;
    TfxButton* btnAll;
    TfxButton* btnToday;
    TfxButton* btnOk;
    TfxButton* btnCancel;
    TfxPopupLink* popGotoDate;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void DoUpdateLayout();
    void DoUpdateIntervalText();
    void DoPopupDateChanged(QObject* sender);
    void boundChanged(TfxDateEdit* edit);
    int kind_ = dtiMonth;
    bool updating_ = false;
    QWidget* calendar_ = nullptr;
};
