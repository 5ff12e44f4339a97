#pragma once
// Grids of cells painted one by one (DrawCell) with fixed rows and columns that stay in place while the rest scrolls,
// a current cell moved by keys and the mouse, and an in-place editor over the current cell: a plain line, or one with
// an ellipsis button or a drop-down pick list. The string grid keeps a text per cell.
#include "Graphics.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>

class QListWidget;
class TCustomGrid;

FX_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
        goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor,
        goThumbTracking)
FX_SET(TGridOptions, TGridOption)
FX_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
FX_SET(TGridDrawState, TGridDrawStateItem)
FX_ENUM(TEditStyle, esSimple, esEllipsis, esPickList)
FX_EVENT(TDrawCellEvent, QObject*, int, int, TRect, TGridDrawState)
FX_EVENT(TSelectCellEvent, QObject*, int, int, bool&)
FX_EVENT(TGetEditEvent, QObject*, int, int, QString&)
FX_EVENT(TSetEditEvent, QObject*, int, int, QString)
FX_EVENT(TMovedEvent, QObject*, int, int)
FX_EVENT(TOnGetPickListItems, int, int, QStringList&)

// The cells from Left,Top to Right,Bottom inclusive.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The editor over the grid's current cell. It takes the cell's text when shown and writes each change back; keys that
// move between cells go to the grid.
class UI_EXPORT TInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TInplaceEdit(TCustomGrid* grid);
    TCustomGrid* Grid() const { return grid_; }
    // Loads the current cell's text and selects it.
    virtual void UpdateContents();
    // Places the editor over the rectangle (viewport co-ordinates) and shows it.
    void Move(const TRect& r);
    void Hide();
    // Text put in from code: written to the cell as the user's typing would.
    virtual void SetEditText(const QString& value);

protected:
    virtual void KeyDown(QKeyEvent* e);
    virtual void KeyPress(QKeyEvent* e);
    virtual void BoundsChanged() {}
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    TCustomGrid* grid_;
    bool loading_ = false;
};

// An in-place editor with an edit style: esEllipsis adds a button (DoEditButtonClick), esPickList a button that drops
// down a list of values (DoGetPickListItems fills it; CloseUp takes the picked one when accepted).
class UI_EXPORT TInplaceEditList : public TInplaceEdit {
    Q_OBJECT
public:
    explicit TInplaceEditList(TCustomGrid* grid);
    ~TInplaceEditList() override;
    TEditStyle EditStyle() const { return editStyle_; }
    virtual void SetEditStyle(TEditStyle value);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int value);
    int DropDownRows = 7;
    QListWidget* PickList() const;
    // The list that drops down (the pick list in esPickList, none otherwise).
    QListWidget* ActiveList() const { return activeList_; }
    bool ListVisible() const;
    void DropDown();
    virtual void CloseUp(bool accept);
    TNotifyEvent OnEditButtonClick;
    TOnGetPickListItems OnGetPickListItems;

protected:
    void SetActiveList(QListWidget* list) { activeList_ = list; }
    virtual void DoEditButtonClick();
    virtual void DoGetPickListItems();
    TRect ButtonRect() const;
    void KeyDown(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyButton();
    TEditStyle editStyle_ = esSimple;
    int buttonWidth_ = 16;
    mutable QListWidget* pickList_ = nullptr;
    QListWidget* activeList_ = nullptr;
    bool pressed_ = false;
    bool listShown_ = false;
};

// The grid engine: sizes, fixed cells, scrolling, the current cell and the editor.
class UI_EXPORT TCustomGrid : public QAbstractScrollArea, public TComponentHooks {
    Q_OBJECT
public:
    explicit TCustomGrid(QObject* AOwner = nullptr);
    ~TCustomGrid() override;

    int ColCount() const { return colCount_; }
    void SetColCount(int value);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor value);
    // With it the grid fills each cell before DrawCell and draws the focus rectangle after.
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value);

    int Col() const { return col_; }
    void SetCol(int value) { FocusCell(value, row_); }
    int Row() const { return row_; }
    void SetRow(int value) { FocusCell(col_, value); }
    int TopRow() const { return topRow_; }
    void SetTopRow(int value);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int value);
    int VisibleRowCount() const;
    int VisibleColCount() const;
    TGridRect Selection() const;

    // The cell's rectangle in the viewport; empty when the cell is not shown.
    TRect CellRect(int ACol, int ARow) const;
    // The cell under the viewport point; -1, -1 outside the cells.
    void MouseToCell(int x, int y, int& ACol, int& ARow) const;
    // Makes the cell current when SelectCell allows it; false when it was refused.
    bool FocusCell(int ACol, int ARow);
    void InvalidateCell(int ACol, int ARow);
    void InvalidateGrid() { viewport()->update(); }

    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    TInplaceEdit* InplaceEditor() const { return editor_; }
    void ShowEditor();
    void HideEditor();
    // The canvas while the cells are painted (nullptr otherwise).
    TCanvas* Canvas() const { return canvas_; }

    virtual QString GetEditText(int ACol, int ARow) { return QString(); }
    virtual void SetEditText(int ACol, int ARow, const QString& value) {}
    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);

protected:
    virtual void DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state) {}
    virtual bool SelectCell(int ACol, int ARow) { return true; }
    virtual bool CanEditShow();
    virtual TInplaceEdit* CreateEditor();
    virtual void ColumnMoved(int fromIndex, int toIndex) {}
    virtual void RowMoved(int fromIndex, int toIndex) {}
    virtual void SizeChanged(int oldColCount, int oldRowCount) {}
    void DeleteColumn(int ACol);
    void DeleteRow(int ARow);
    // Keys that reach the grid (also those the editor passes on); true when handled.
    virtual bool KeyDown(QKeyEvent* e);
    void UpdateEditor();

    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TInplaceEdit;
    int colX(int col) const;
    int rowY(int row) const;
    void updateScrollBars();
    void clampCurrent();
    void scrollInView(int col, int row);
    QList<int> colWidths_, rowHeights_;
    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24, gridLineWidth_ = 1;
    int col_ = 1, row_ = 1, topRow_ = 1, leftCol_ = 1;
    TGridOptions options_ = TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor color_ = clWindow, fixedColor_ = clBtnFace;
    bool defaultDrawing_ = true;
    bool editorMode_ = false;
    bool updatingScroll_ = false;
    TInplaceEdit* editor_ = nullptr;
    TCanvas* canvas_ = nullptr;
};

// A grid whose cells an event paints.
class UI_EXPORT TDrawGrid : public TCustomGrid {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)
    Q_PROPERTY(TGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(TSelectCellEvent OnSelectCell MEMBER OnSelectCell)
    Q_PROPERTY(TGetEditEvent OnGetEditText MEMBER OnGetEditText)
    Q_PROPERTY(TSetEditEvent OnSetEditText MEMBER OnSetEditText)
    Q_PROPERTY(TMovedEvent OnColumnMoved MEMBER OnColumnMoved)
    Q_PROPERTY(TMovedEvent OnRowMoved MEMBER OnRowMoved)
public:
    explicit TDrawGrid(QObject* AOwner = nullptr);
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString& value) override;
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved, OnRowMoved;

protected:
    void DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int ACol, int ARow) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
};

// A grid that keeps a text per cell and edits it in place.
class UI_EXPORT TStringGrid : public TDrawGrid {
    Q_OBJECT
public:
    explicit TStringGrid(QObject* AOwner = nullptr);
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& value);
    QStringList Cols(int index) const;
    void SetCols(int index, const QStringList& values);
    QStringList Rows(int index) const;
    void SetRows(int index, const QStringList& values);
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString& value) override;

protected:
    // Fills the cell and draws its text (with DefaultDrawing), then OnDrawCell.
    void DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    QList<QStringList> rows_;  // rows_[row][col], only as far as texts were set
};
