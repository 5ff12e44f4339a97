#pragma once
// The column set-up of a data grid: a checked list of the grid's columns and of the data set's offered fields that no
// column shows; the order and the checks go to a working copy of the columns, which OK and "Применить" give the grid.
#include "DBGrids.h"
#include "FxForms.h"

#include <QPointer>

class QListWidget;
class QListWidgetItem;

class TfmColumnsDlg : public TfxForm {
    Q_OBJECT
public:
    explicit TfmColumnsDlg(QObject* AOwner = nullptr);
    // Raises "Нет данных для настройки" when the grid has no data source or data set.
    void Setup(TCustomDBGrid* grid);

    QListWidget* lstData;
    TButton* btnUp;
    TButton* btnDown;
    TButton* btnDefault;
    TButton* btnOk;
    TButton* btnCancel;
    TButton* btnApply;

    void FillList();
    void Apply();
    // The working column of a list row (the rows and the working columns keep one order).
    TColumn* WorkColumn(int row) const;

protected:
    void DoClose(TCloseAction& action) override;
    bool event(QEvent* e) override;

private:
    void setUpDown();
    void moveItem(int delta);
    void lstDataChanged(QListWidgetItem* item);
    void btnDefaultClick();
    void btnOkClick();
    QPointer<TCustomDBGrid> grid_;
    TDBGrid* work_ = nullptr;  // never shown; its columns are the working copy
    TDataSet* dataSet_ = nullptr;
    bool building_ = false;
};

// Copies what the source column carries into the target: the field, the visibility and every assigned value.
void AssignColumn(TColumn* target, const TColumn* source);

void ExecColumnsDlg(TCustomDBGrid* grid);
