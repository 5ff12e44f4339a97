#pragma once
// The sort set-up of a sorted query: the offered fields on the left, the chosen sort fields in order on the right,
// each ascending or descending.
#include "FxForms.h"
#include "SortSQL.h"

#include <QFrame>
#include <QPointer>

class QAction;
class QListWidget;
class QListWidgetItem;
class TLabel;
class QToolButton;

// A field the dialog offers and a sort entry.
struct TSortField {
    QString Name;
    QString Caption;
    bool Ascending = true;
};

class TfrSort : public QFrame {
    Q_OBJECT
public:
    explicit TfrSort(QWidget* parent = nullptr);
    // The offered fields, and the order as (name, descending) pairs: names not offered are dropped.
    void Load(const std::vector<TSortField>& fields, const std::vector<std::pair<QString, bool>>& order);
    // The chosen entries in order.
    std::vector<TSortField> SortEntries() const;

    TLabel* labFields;
    TLabel* labSort;
    QListWidget* lstFields;
    QListWidget* lstSort;
    QAction *actRt, *actLt, *actUp, *actDown, *actSortAsc, *actClearAll;

    void AddField();
    void RemoveEntry();
    void MoveEntry(int delta);
    void ToggleAsc();
    void ClearAll();
    void SetActions();

private:
    QListWidgetItem* fieldOf(const QListWidgetItem* entry) const;
    void paintEntry(QListWidgetItem* entry);
    QListWidgetItem* appendEntry(QListWidgetItem* field, int row);
    std::vector<TSortField> fields_;
};

class TfmSortDlg : public TfxForm {
    Q_OBJECT
public:
    explicit TfmSortDlg(QObject* AOwner = nullptr);
    void Setup(TSortSQL* sort);
    // The order text of the chosen entries: names joined by ", ", " desc" behind the descending ones.
    QString OrderText() const;
    TfrSort* frSort;
    TButton* btnOk;
    TButton* btnCancel;

protected:
    void DoClose(TCloseAction& action) override;

private:
    QPointer<TSortSQL> sort_;
};

bool ExecSortDlg(TSortSQL* sort);
