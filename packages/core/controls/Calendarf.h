#pragma once
// The calendar frame: month and year selectors, a "today" button and the month grid. The date edit shows it in its
// popup; module dialogs read and write its date directly.
#include "FxLayouts.h"
#include "fxExtCtrls.h"

class TPopupMenu;

class PKG_CORE_EXPORT TfrCalendar : public TFrame, public IfxPopupEditor {
    Q_OBJECT
public:
    explicit TfrCalendar(QObject* AOwner = nullptr);

    TDateTime Date() const { return grdCalendar->Date(); }
    void SetDate(TDateTime value);
    void UpdateYM();
    // A part of 0 or less keeps the current one; the day is cut to the target month.
    void Encode_DT(int year, int month);
    void ModalOk();

    // IfxPopupEditor; not reference-counted: the frame is a component freed by its owner.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    Variant get_EditValue() override { return Variant(Date()); }
    void set_EditValue(const Variant& value) override { SetDate(TDateTime(value.ToDouble())); }
    void InitEditor(TNotifyEvent onChange) override { onChange_ = std::move(onChange); }

    TfxLayoutGrid* layData;
    TfxComboBox* edtMonth;
    TfxEdit* edtYear;
    TfxButton* btnToday;
    TfxCalendarGrid* grdCalendar;
    TPopupMenu* mnuPopup;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TNotifyEvent onChange_;
    bool updating_ = false;
};
