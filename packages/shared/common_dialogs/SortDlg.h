#pragma once
// The sort set-up of a sorted query: the offered fields on the left, the chosen sort fields in order on the right,
// each ascending or descending.
#include "FxForms.h"
#include "SortSQL.h"

#include <QFrame>
#include <QListWidget>
#include <QPointer>
#include <functional>

class QAction;
class QDropEvent;
class QMimeData;
class TLabel;
class QToolButton;

// A field the dialog offers and a sort entry.
struct TSortField {
    QString Name;
    QString Caption;
    bool Ascending = true;
};

// A list of the frame that drags its focused entry and hands drops to the frame.
class TSortList : public QListWidget {
    Q_OBJECT
public:
    explicit TSortList(QWidget* parent = nullptr);
    // The mime type that names the list a drag comes from.
    static QString MimeType();
    std::function<void(QDropEvent*, const QString& source)> OnDrop;
    std::function<bool(const QString& source)> OnAccept;

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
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
    TSortList* lstFields;
    TSortList* lstSort;
    QAction *actRt, *actLt, *actUp, *actDown, *actSortAsc, *actClearAll;

    void AddField();
    void RemoveEntry();
    void MoveEntry(int delta);
    void ToggleAsc();
    void ClearAll();
    void SetActions();
    // A drop: a field onto the sort list goes before or after the entry under the point; an entry within the sort
    // list moves there; an entry onto the field list goes back.
    void Drop(QListWidget* target, const QString& source, const QPoint& pos);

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
