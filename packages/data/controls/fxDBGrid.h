#pragma once
// The data grid of every list form: the data-aware grid with the system's editing rules (which columns may be edited,
// tab stops, Enter and Tab, append on Down and cancel on Up), its own multi-selection with an anchor, colours that
// tell editable cells from read-only ones, check-box columns from field annotations, a footer of summary rows, column
// dragging by the title, a cell editor with lookup and pick lists, and an incremental search edit over a title. The
// routines below turn a selection into a list of row identities and back.
#include "DBGrids.h"
#include "DBIntf.h"
#include "FxForms.h"
#include "FxGrids.h"
#include "pkg_data_global.h"

#include <QLineEdit>
#include <QPointer>

class TfxDBGrid;
class TfxDBGridInplaceEdit;
class TfxDBGridSearchEdit;
class QTimer;

FX_ENUM(TfxDBGridEditOption, dgAllowInsert, dgAllowDelete, dgPostOnEnter, dgEnterAsTab)
FX_SET(TfxDBGridEditOptions, TfxDBGridEditOption)

FX_EVENT(TfxDBGridCellCanEditEvent, QObject*, TDataSet*, int, TColumn*, bool&)
FX_EVENT(TfxDBGridCellEditShowEvent, QObject*, TDataSet*, int, TColumn*, TfxDBGridInplaceEdit*)
FX_EVENT(TfxDBGridCellUpdateDataEvent, QObject*, TDataSet*, TField*)
FX_EVENT(TfxDBGridTitleButtonClickEvent, QObject*, int, int, int, TColumn*)
FX_EVENT(TfxDBGridDrawCellEvent, QObject*, TCanvas*, TRect, TDataSet*, int, TColumn*, TGridDrawState, bool&)
FX_EVENT(TfxDBGridDrawTitleCellEvent, QObject*, TCanvas*, TRect, int, TColumn*, bool&)
FX_EVENT(TfxDBGridDrawFooterCellEvent, QObject*, TCanvas*, TRect, TDataSet*, int, int, TColumn*, bool&)
FX_EVENT(TfxDBGridDrawFooterEvent, QObject*, TCanvas*, TRect, TDataSet*, int)

// The selection of a grid as IBookmarkList: adding and removing mark and unmark rows.
class PKG_DATA_EXPORT TDBGridBookmarkList : public Implements<TInterfacedObject, IBookmarkList> {
public:
    explicit TDBGridBookmarkList(TfxDBGrid* grid) : grid_(grid) {}
    int GetCount() override;
    TBookmark GetItem(int index) override;
    int IndexOf(const TBookmark& bookmark) override;
    int Add(const TBookmark& bookmark) override;
    void Remove(const TBookmark& bookmark) override;
    void Delete(int index) override;
    void Clear() override;

private:
    void Mark(const TBookmark& bookmark, bool on);
    QPointer<TfxDBGrid> grid_;
};

// A bookmark list of its own, independent of any grid.
class PKG_DATA_EXPORT TBookmarkListIntf : public Implements<TInterfacedObject, IBookmarkList> {
public:
    int GetCount() override { return int(items_.size()); }
    TBookmark GetItem(int index) override { return items_.value(index); }
    int IndexOf(const TBookmark& bookmark) override { return int(items_.indexOf(bookmark)); }
    int Add(const TBookmark& bookmark) override;
    void Remove(const TBookmark& bookmark) override { items_.removeOne(bookmark); }
    void Delete(int index) override;
    void Clear() override { items_.clear(); }

private:
    QList<TBookmark> items_;
};

// The footer: summary rows below the data, painted by the grid's footer events.
class PKG_DATA_EXPORT TfxDBGridFooter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
public:
    explicit TfxDBGridFooter(TfxDBGrid* grid);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int value);
    void Assign(const TfxDBGridFooter* other);

private:
    TfxDBGrid* grid_;
    bool visible_ = false;
    int rowCount_ = 1;
};

// The grid's link: a failing OnCellUpdateData puts the typed text back.
class PKG_DATA_EXPORT TfxDBGridDataLink : public TGridDataLink {
public:
    explicit TfxDBGridDataLink(TfxDBGrid* grid);
    bool Restoring() const { return restoring_; }

protected:
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    TfxDBGrid* fxGrid_;
    bool restoring_ = false;
};

// The cell editor with lookup lists (a lookup field's rows) and the column's pick list.
class PKG_DATA_EXPORT TfxDBGridInplaceEdit : public TfxGridInplaceEdit {
    Q_OBJECT
public:
    explicit TfxDBGridInplaceEdit(TfxDBGrid* grid);
    ~TfxDBGridInplaceEdit() override;
    void UpdateContents() override;
    void CloseUp(bool accept) override;
    QStringList PickItems() const override;
    bool UseLookup() const { return useLookup_; }
    void SetUseLookup(bool value) { useLookup_ = value; }
    TPopupDataList* LookupList() const { return lookupList_; }

protected:
    void DoEditButtonClick() override;
    void DoGetPickListItems() override;

private:
    TfxDBGrid* fxGrid_;
    std::unique_ptr<TDataSource> source_;
    TPopupDataList* lookupList_ = nullptr;
    bool useLookup_ = false;
};

// The search edit laid over a column title.
class PKG_DATA_EXPORT TfxDBGridSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TfxDBGridSearchEdit(TfxDBGrid* grid);
    TColumn* Column() const { return column_; }
    bool Showing() const { return showing_; }
    bool Incremental() const { return incremental_; }
    // Runs the search for the edit's text (what Enter and, in incremental mode, each character do).
    void Search();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    friend class TfxDBGrid;
    TfxDBGrid* grid_;
    QPointer<TColumn> column_;
    bool showing_ = false;
    bool incremental_ = false;
    bool changed_ = true;
};

class PKG_DATA_EXPORT TfxDBGrid : public TDBGrid {
    Q_OBJECT
    Q_PROPERTY(TDBGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TfxDBGridEditOptions EditOptions READ EditOptions WRITE SetEditOptions)
    Q_PROPERTY(QString EditFields READ EditFields WRITE SetEditFields)
    Q_PROPERTY(bool AutoColor READ AutoColor WRITE SetAutoColor)
    Q_PROPERTY(bool AutoCustomized MEMBER AutoCustomized)
    Q_PROPERTY(TColor SelectColor MEMBER SelectColor STORED false)
    Q_PROPERTY(bool ResetSelection READ ResetSelection WRITE SetResetSelection)
    Q_PROPERTY(int FixedCols READ DataFixedCols WRITE SetDataFixedCols)
    Q_PROPERTY(bool DefaultDrawing MEMBER FxDefaultDrawing)
    Q_PROPERTY(bool AutoWidth READ AutoWidth WRITE SetAutoWidth)
    Q_PROPERTY(bool TitleButtons MEMBER TitleButtons)
    Q_PROPERTY(TfxDBGridFooter* Footer READ Footer WRITE SetFooter)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle STORED false)
    Q_PROPERTY(bool Ctl3D MEMBER Ctl3D STORED false)
    Q_PROPERTY(TfxDBGridCellCanEditEvent OnCellCanEdit MEMBER OnCellCanEdit)
    Q_PROPERTY(TfxDBGridCellEditShowEvent OnCellEditShow MEMBER OnCellEditShow)
    Q_PROPERTY(TfxDBGridCellUpdateDataEvent OnCellUpdateData MEMBER OnCellUpdateData)
    Q_PROPERTY(TfxDBGridTitleButtonClickEvent OnTitleButtonClick MEMBER OnTitleButtonClick)
    Q_PROPERTY(TfxDBGridDrawCellEvent OnDrawDataCell MEMBER OnDrawDataCell)
    Q_PROPERTY(TfxDBGridDrawTitleCellEvent OnDrawTitleCell MEMBER OnDrawTitleCell)
    Q_PROPERTY(TfxDBGridDrawFooterEvent OnDrawFooter MEMBER OnDrawFooter)
    Q_PROPERTY(TfxDBGridDrawFooterCellEvent OnDrawFooterCell MEMBER OnDrawFooterCell)
    Q_PROPERTY(TNotifyEvent OnSelectionChanged MEMBER OnSelectionChanged)
    Q_PROPERTY(TMouseEvent OnMouseDown MEMBER OnMouseDown)
    Q_PROPERTY(TMouseEvent OnMouseUp MEMBER OnMouseUp)
public:
    explicit TfxDBGrid(QObject* AOwner = nullptr);
    ~TfxDBGrid() override;
    void Loaded() override;

    // The multi-select member belongs to this grid; the inherited grid never sees it.
    TDBGridOptions Options() const;
    void SetOptions(TDBGridOptions value) override;
    TfxDBGridEditOptions EditOptions() const { return editOptions_; }
    void SetEditOptions(TfxDBGridEditOptions value);
    QString EditFields() const { return editFields_; }
    void SetEditFields(const QString& value);
    bool AutoColor() const { return autoColor_; }
    void SetAutoColor(bool value);
    bool ResetSelection() const { return resetSelection_; }
    void SetResetSelection(bool value);
    int DataFixedCols() const { return dataFixedCols_; }
    void SetDataFixedCols(int value);
    bool AutoWidth() const { return autoWidth_; }
    void SetAutoWidth(bool value);
    TfxDBGridFooter* Footer() const { return footer_; }
    void SetFooter(TfxDBGridFooter* value) { footer_->Assign(value); }
    // The grid draws its border itself: the border style reads as none and setting it does nothing.
    TfxBorderStyle BorderStyle() const { return xbsNone; }
    void SetBorderStyle(TfxBorderStyle) {}
    bool Ctl3D = true;
    bool AutoCustomized = true;
    bool TitleButtons = false;
    bool FxDefaultDrawing = true;
    TColor SelectColor;

    // ---- editing rules
    TDataSet* GetDataSet() const { return DataLink()->DataSet(); }
    TColumn* GetSelectedColumn() const { return ColumnOfRaw(Col()); }
    TColumn* ColumnByFieldName(const QString& name) const;
    bool ColumnCanEdit(TColumn* column);
    bool FieldCanEdit(const QString& name, TField*& field);
    bool AllowEditing() const { return !ReadOnly() && Options().Contains(dgEditing); }
    bool AllowInsert() const { return AllowEditing() && editOptions_.Contains(dgAllowInsert); }
    bool AllowDelete() const { return !ReadOnly() && editOptions_.Contains(dgAllowDelete); }
    bool AllowEditorMode();
    void PostOnEnter();
    bool FindEditCell(bool activate);
    bool SelectEditColumn() { return FindEditCell(false); }
    void UpdateColumnsTabStops();
    bool ColumnTabStop(int dataCol) const;
    bool CopyToClipboard(int unused = 0);
    void LockRedraw();
    void UnlockRedraw();
    int GetTitleOffset() const { return TitleOffset(); }
    int GetFixedOffset() const { return IndicatorOffset() + dataFixedCols_; }
    int CalcLeftColumn() const;
    void DoAutoWidth();
    void DoNextRow(bool extend);
    void DoPriorRow(bool extend);
    void DoTab(bool forward, bool clearSelection);
    bool GetColumnsIsCustomized() const { return Columns()->State() == csCustomized; }
    void SetColumnsIsCustomized(bool value);
    TfxDBGridInplaceEdit* GetInplaceEditor();
    TEditStyle GetEditStyle(int ACol, int ARow) override;
    void EditButtonClick() override;

    // ---- selection
    bool HasSelection() const { return SelectedRows()->Count() > 0; }
    bool ActiveRowIsSelected() const;
    bool GetCurrentRowSelected() const { return SelectedRows()->CurrentRowSelected(); }
    void SetCurrenctRowSelected(bool value) { SelectedRows()->SetCurrentRowSelected(value); }
    void SelectAll();
    void UnselectAll();
    void ToggleRowSelection();
    void ClearSelections(bool notify);
    void DoSelection(bool extend, int distance);
    IPtr<IBookmarkList> GetBookmarkListIntf();

    // ---- drawing and footer
    void InvalidateFooter();
    int GetFooterHeight() const;
    void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    void DoDrawFooter();

    // ---- search
    bool GetSearchMode() const;
    void SetSearchMode(bool on);
    TfxDBGridSearchEdit* GetSearchEdit();
    void ShowSearchEdit();
    void HideSearchEdit();
    bool LocateText(TColumn* column, const QString& text, bool contains, bool findNext);
    void DoCellEditShow(TColumn* column, TfxDBGridInplaceEdit* editor);
    void DoCellUpdateData(TField* field);

    TfxDBGridCellCanEditEvent OnCellCanEdit;
    TfxDBGridCellEditShowEvent OnCellEditShow;
    TfxDBGridCellUpdateDataEvent OnCellUpdateData;
    TfxDBGridTitleButtonClickEvent OnTitleButtonClick;
    TfxDBGridDrawCellEvent OnDrawDataCell;
    TfxDBGridDrawTitleCellEvent OnDrawTitleCell;
    TfxDBGridDrawFooterEvent OnDrawFooter;
    TfxDBGridDrawFooterCellEvent OnDrawFooterCell;
    TNotifyEvent OnSelectionChanged;
    TMouseEvent OnMouseDown, OnMouseUp;

protected:
    friend class TfxDBGridInplaceEdit;
    friend class TfxDBGridDataLink;
    friend class TfxDBGridFooter;
    friend class TfxDBGridSearchEdit;
    friend class TDBGridBookmarkList;
    TInplaceEdit* CreateDBEditor() override;
    bool CanEditShow() override;
    bool CanEditModify() override;
    void ColEnter() override;
    void ColExit() override;
    void DoExit() override;
    void LayoutChanged() override;
    void SetColumnAttributes() override;
    bool KeyDown(QKeyEvent* e) override;
    void KeyPress(QKeyEvent* e) override;
    void DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state) override;
    void DrawTitleCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state) override;
    virtual void DoDrawTitleCell(TCanvas* canvas, const TRect& rect, int dataCol, TColumn* column, bool& defaultDraw);
    bool WantRowBookmarks() const override { return HasSelection(); }
    void Scroll(int distance) override;
    void notifySelection();
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // The frame round the cells is the theme's grid frame (as on the other grids of the control library).
    bool event(QEvent* e) override;

private:
    void applyFooter();
    void deleteRecords();
    bool multiSelect_ = true;
    bool anchorSet_ = false;
    TBookmark anchor_;
    bool prevCtrl_ = false;
    bool resetSelection_ = false;
    TfxDBGridEditOptions editOptions_{dgPostOnEnter};
    QString editFields_;
    bool autoColor_ = true;
    int dataFixedCols_ = 0;
    bool autoWidth_ = false;
    int redrawLock_ = 0;
    std::vector<bool> tabStops_;
    TfxDBGridFooter* footer_;
    QWidget* footerArea_ = nullptr;
    TfxDBGridSearchEdit* searchEdit_ = nullptr;
    bool enterResent_ = false;
    // Title buttons and column dragging.
    int pressedCol_ = -1;
    QPoint pressPoint_;
    bool titlePressed_ = false;
    bool dragging_ = false;
    int dragFrom_ = -1;
    QPoint dragPos_;
    QPoint lastDragPos_;
    QPixmap dragImage_;
    QTimer* dragTimer_ = nullptr;
    void dragScroll();
};

PKG_DATA_EXPORT IPtr<IBookmarkList> GetBookmarkListIntf();
PKG_DATA_EXPORT bool DBGrid_LoadIDs(TfxDBGrid* grid, const QString& fieldName, IPtr<IfxIDList>& ids,
                                    bool currentWhenNone);
PKG_DATA_EXPORT bool DBGrid_LoadIDs(TfxDBGrid* grid, IPtr<IfxIDList>& ids, bool currentWhenNone);
PKG_DATA_EXPORT bool DBGrid_SelectIDs(TfxDBGrid* grid, const QString& fieldName, IfxIDList* ids);
PKG_DATA_EXPORT bool DBGrid_SelectIDs(TfxDBGrid* grid, IfxIDList* ids);
PKG_DATA_EXPORT void DBGrid_UnSelectIDs(TfxDBGrid* grid, const QString& fieldName, IfxIDList* ids);
PKG_DATA_EXPORT void DBGrid_UnSelectIDs(TfxDBGrid* grid, IfxIDList* ids);
PKG_DATA_EXPORT void DBGrid_SetOption(TfxDBGrid* grid, TDBGridOption option, bool on);

// The error link that brings a grid back to the row it was made on.
class PKG_DATA_EXPORT TELGrid : public TELCtrl {
public:
    explicit TELGrid(TfxDBGrid* grid);
    bool Click() override;
    TfxDBGrid* get_Grid() const { return grid_; }
    TDataSet* get_DS() const { return grid_ ? grid_->GetDataSet() : nullptr; }

private:
    QPointer<TfxDBGrid> grid_;
    TBookmark bookmark_;
};
PKG_DATA_EXPORT IPtr<IfxErrLink> ELGrid(TfxDBGrid* grid);

// Drawing routines shared by the grids.
PKG_DATA_EXPORT void DrawCellText(TCanvas* canvas, const TRect& rect, const QString& text, TAlignment alignment,
                                  bool rightToLeft);
PKG_DATA_EXPORT void DrawCellFocusRect(TCustomDBGrid* grid, const TRect& rect, TGridDrawState state);
// Fills the cell and draws the column's field text in the grid's row being painted, then the focus rectangle when asked.
PKG_DATA_EXPORT void DrawColumnCellEx(TCustomDBGrid* grid, const TRect& rect, int dataCol, TColumn* column,
                                      TGridDrawState state, bool focus);
PKG_DATA_EXPORT void DBGrid_DrawCheck(TCanvas* canvas, const TRect& rect, bool fill, bool checked, bool greyed,
                                      bool redMark);
