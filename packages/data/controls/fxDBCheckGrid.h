#pragma once
// A one-column list with a check box in front of every row. The marks are the grid's own selection of rows, or,
// with OwnerMark, the form's, read and written through two events.
#include "DBGrids.h"
#include "pkg_data_global.h"

// (Sender, var Checked), (Sender, Checked)
FX_EVENT(TGetRowCheckedEvent, QObject*, bool&)
FX_EVENT(TSetRowCheckedEvent, QObject*, bool)

class PKG_DATA_EXPORT TfxDBCheckGrid : public TCustomDBGrid {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool OwnerMark READ OwnerMark WRITE SetOwnerMark)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(TGetRowCheckedEvent OnGetRowChecked MEMBER OnGetRowChecked)
    Q_PROPERTY(TSetRowCheckedEvent OnSetRowChecked MEMBER OnSetRowChecked)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER OnDblClick)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
public:
    explicit TfxDBCheckGrid(QObject* AOwner = nullptr);
    ~TfxDBCheckGrid() override;

    bool OwnerMark() const { return ownerMark_; }
    // Going over to the form's marks drops the grid's own.
    void SetOwnerMark(bool value);
    QString DataField() const { return dataField_; }
    void SetDataField(const QString& value);
    TField* GetField() const;
    TDataSet* GetDataSet() const { return DataLink()->DataSet(); }

    bool GetRowChecked();
    void SetRowChecked(bool checked);
    void ToggleRowChecked() { SetRowChecked(!GetRowChecked()); }
    void MarkAll(bool checked);
    bool HasMark();
    bool AllMarked();
    // The text of the field in every marked row, joined with the separator.
    QString GetSelFldValues(const QString& fieldName, const QString& separator);

    TGetRowCheckedEvent OnGetRowChecked;
    TSetRowCheckedEvent OnSetRowChecked;

protected:
    bool WantRowBookmarks() const override { return !ownerMark_; }
    void LayoutChanged() override;
    void SetColumnAttributes() override;
    void DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state) override;
    void DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void mapColumn();
    void fitColumn();
    bool paintedRowChecked();
    bool ownerMark_ = false;
    QString dataField_;
    int paintRow_ = -1;
};
