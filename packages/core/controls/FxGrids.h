#pragma once
// Grids with the application's border look: a drawn grid whose cells an event paints, and a string grid whose cells
// are edited in place (plain, ellipsis or pick list) with per-cell events and type-ahead completion in the editor.
#include "Grids.h"
#include "fxDraw.h"

class QTimer;
class TfxGridInplaceEdit;

FX_EVENT(TfxGridDrawCellEvent, QObject*, int, int, TCanvas*, TRect, TGridDrawState, bool&)
FX_EVENT(TfxGridCompleteScanEvent, TCustomGrid*, QString, QStringList&)
FX_EVENT(TfxSGridCellCanEditEvent, QObject*, int, int, bool&)
FX_EVENT(TfxSGridCellEditShowEvent, QObject*, int, int, TfxGridInplaceEdit*)
FX_EVENT(TfxSGridCellEditDropDownEvent, QObject*, int, int, TfxGridInplaceEdit*)
FX_EVENT(TfxSGridCellEditCloseUpEvent, QObject*, int, int, bool, TfxGridInplaceEdit*)

// Draws Text in a cell of a string grid for OnDrawCell handlers: a fixed cell gets a raised frame first; the rectangle
// is filled with the canvas brush and shrunk (1 more for a fixed cell, 2 for others) before the text goes in with the
// Qt alignment flags.
PKG_CORE_EXPORT void StringGrid_DrawText(TStringGrid* Sender, TCanvas* canvas, const QString& Text, int ACol, int ARow,
                                         TRect& Rect, int Format);
PKG_CORE_EXPORT void StringGrid_DefaultDrawCell(TStringGrid* Sender, TCanvas* canvas, int ACol, int ARow, TRect Rect,
                                                int Format);

// The border look shared by both grids: the theme's frame round the cells.
class PKG_CORE_EXPORT TfxGridLook {
public:
    static QMargins Margins();
    static void Paint(QWidget* grid);
    // The cell painting of both grids around the cell event; DefaultDraw comes back from the event.
    static void DrawCell(TCustomGrid* grid, TCanvas* canvas, int ACol, int ARow, TRect rect, TGridDrawState state,
                         const std::function<void(TRect&, bool&)>& event, bool drawText, const QString& text);
};

class PKG_CORE_EXPORT TfxCustomGrid : public TCustomGrid {
    Q_OBJECT
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle STORED false)
public:
    explicit TfxCustomGrid(QObject* AOwner = nullptr);
    TfxBorderStyle BorderStyle() const { return xbsDefault; }
    void SetBorderStyle(TfxBorderStyle) {}
    TfxGridDrawCellEvent OnDrawCell;

protected:
    void DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state) override;
    virtual void DrawCellProc(int ACol, int ARow, TRect& rect, TGridDrawState state, bool& defaultDraw);
    bool event(QEvent* e) override;
};

class PKG_CORE_EXPORT TfxGrid : public TfxCustomGrid {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(TGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TfxGridDrawCellEvent OnDrawCell MEMBER OnDrawCell)
public:
    explicit TfxGrid(QObject* AOwner = nullptr) : TfxCustomGrid(AOwner) {}
};

// The string grid's editor: a drop-down of 8 rows, F4 for the ellipsis button, and type-ahead completion half a
// second after the last typed character while AutoComplete is set.
class PKG_CORE_EXPORT TfxGridInplaceEdit : public TInplaceEditList {
    Q_OBJECT
public:
    explicit TfxGridInplaceEdit(TCustomGrid* grid);
    ~TfxGridInplaceEdit() override;
    TEditStyle GetEditStyle() const { return EditStyle(); }
    void SetEditStyle(TEditStyle value) override;
    virtual QStringList PickItems() const;
    void SetEditText(const QString& value) override;
    bool AutoComplete = false;
    TfxGridCompleteScanEvent OnCompleteScan;
    // Runs the completion now (what the timer does).
    void DoCompleteText();

protected:
    virtual bool CanAutoComplete() const { return AutoComplete; }
    virtual void DoCompleteScan(const QString& filter, QStringList& list);
    void StartCompleteTimer();
    void OnCompleteTimer();
    void KeyDown(QKeyEvent* e) override;
    void KeyPress(QKeyEvent* e) override;

private:
    QTimer* completeTimer_ = nullptr;
    QStringList* completeList_ = nullptr;
};

class TfxStringGrid;

class PKG_CORE_EXPORT TfxStringGridInplaceEdit : public TfxGridInplaceEdit {
    Q_OBJECT
public:
    explicit TfxStringGridInplaceEdit(TfxStringGrid* grid);
    void UpdateContents() override;
    void CloseUp(bool accept) override;

protected:
    void DoEditButtonClick() override;
    void DoGetPickListItems() override;

private:
    TfxStringGrid* grid_;
};

class PKG_CORE_EXPORT TfxStringGrid : public TStringGrid {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(TGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool Ctl3D MEMBER Ctl3D STORED false)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle STORED false)
    Q_PROPERTY(bool DefaultDrawing MEMBER FxDefaultDrawing)
    Q_PROPERTY(TfxGridDrawCellEvent OnDrawCell MEMBER OnFxDrawCell)
    Q_PROPERTY(TfxSGridCellCanEditEvent OnCellCanEdit MEMBER OnCellCanEdit)
    Q_PROPERTY(TfxSGridCellEditShowEvent OnCellEditShow MEMBER OnCellEditShow)
    Q_PROPERTY(TfxSGridCellEditDropDownEvent OnCellEditDropDown MEMBER OnCellEditDropDown)
    Q_PROPERTY(TfxSGridCellEditCloseUpEvent OnCellEditCloseUp MEMBER OnCellEditCloseUp)
    Q_PROPERTY(TNotifyEvent OnEditButtonClick MEMBER OnEditButtonClick)
public:
    explicit TfxStringGrid(QObject* AOwner = nullptr);
    TfxBorderStyle BorderStyle() const { return xbsDefault; }
    void SetBorderStyle(TfxBorderStyle) {}
    // In editor mode the editor's list closes first (not accepted); then the row or the column moves.
    void MoveCells(int fromIndex, int toIndex, bool isRow);
    // Hides the editor and deletes the row or column; the current one becomes Index while it is inside the grid.
    void DeleteCells(int index, bool isRow);
    // The grid's editor, or a new one (not kept) when it has none yet.
    TfxGridInplaceEdit* GetInplaceEditor();

    bool Ctl3D = true;
    bool FxDefaultDrawing = true;
    TfxGridDrawCellEvent OnFxDrawCell;
    TfxSGridCellCanEditEvent OnCellCanEdit;
    TfxSGridCellEditShowEvent OnCellEditShow;
    TfxSGridCellEditDropDownEvent OnCellEditDropDown;
    TfxSGridCellEditCloseUpEvent OnCellEditCloseUp;
    TNotifyEvent OnEditButtonClick;

protected:
    friend class TfxStringGridInplaceEdit;
    TInplaceEdit* CreateEditor() override;
    bool CanEditShow() override;
    void DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int ACol, int ARow) override;
    virtual void DoDrawCell(int ACol, int ARow, TRect& rect, TGridDrawState state, bool& defaultDraw);
    virtual void DoCellCanEdit(int ACol, int ARow, bool& allowEdit);
    virtual void DoCellEditShow(int ACol, int ARow, TfxGridInplaceEdit* editor);
    virtual void DoCellEditDropDown(int ACol, int ARow, TfxGridInplaceEdit* editor);
    virtual void DoCellEditCloseUp(int ACol, int ARow, bool accept, TfxGridInplaceEdit* editor);
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    virtual void EditButtonClick();
    bool event(QEvent* e) override;

private:
    bool selecting_ = false;
};
