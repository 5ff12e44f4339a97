#pragma once
// The data filter dialog: one row per filterable field of a data set with the condition typed for it. The host
// installs it as the dialog of the data package's filter action.
#include "DB.h"
#include "FxForms.h"
#include "client_host_global.h"

#include <QPointer>
#include <QStringList>
#include <vector>

class TStringGrid;
class TfxPanel;
class TfxCheckBox;

class CLIENT_HOST_EXPORT TfmDSFilterDlg : public TfxForm {
    Q_OBJECT
public:
    explicit TfmDSFilterDlg(QObject* AOwner = nullptr);
    // Rows for the fields whose Tag has bit 4, with the conditions of the "FIELD=condition" lines.
    void Fill(TDataSet* dataSet, const QStringList& conditions);
    // "FIELD=condition" for every row with a condition, in row order.
    QStringList Conditions() const;
    // The field of a data row (row 1 is the first).
    TField* RowField(int row) const;

    TfxPanel* panData;
    TStringGrid* grdData;
    TfxPanel* panButtons;
    TButton* btnClearAll;
    TfxCheckBox* chkActive;
    TButton* btnOk;
    TButton* btnCancel;

    static constexpr int MaxVisibleRows = 11;

protected:
    void DoShow() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeControls();
    std::vector<QPointer<TField>> fields_;
};

// The routine the filter action calls: true when the user confirmed; the lines and the active flag are then
// rewritten, else left alone.
CLIENT_HOST_EXPORT bool ExecDSFilterDlg(TDataSet* dataSet, QStringList& conditions, bool& active);
