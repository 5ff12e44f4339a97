#pragma once
// The data-aware grid: one row per record of a data source's data set, one column per TColumn (by default one per
// visible field), an indicator column for the current record, titles, an in-place editor that writes through the
// fields, and a list of selected rows kept in the data set's bookmark order. Rows are painted from the data set with
// ReadRow, so painting never moves the cursor and a page costs the same wherever it lies.
#include "DB.h"
#include "Grids.h"
#include "platform_dbctrls_global.h"

#include <QListWidget>
#include <vector>

class TCustomDBGrid;
class TDBGridColumns;

// The message a control answers with its data link (a TDataLink*), so that code can reach the data behind a control.
enum : int { CM_GETDATALINK = 0xB000 + 78 };

FX_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
        dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect)
FX_SET(TDBGridOptions, TDBGridOption)
FX_ENUM(TColumnButtonStyle, cbsAuto, cbsEllipsis, cbsNone)
FX_ENUM(TColumnValue, cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption,
        cvTitleAlignment, cvTitleFont, cvImeMode, cvImeName)
FX_SET(TColumnValues, TColumnValue)
FX_ENUM(TDBGridColumnsState, csDefault, csCustomized)

class TColumn;
FX_EVENT(TDrawColumnCellEvent, QObject*, TRect, int, TColumn*, TGridDrawState)
FX_EVENT(TDBGridClickEvent, TColumn*)

// The title of a column: caption (the field's display label unless assigned) and alignment.
class DBCTRLS_EXPORT TColumnTitle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    explicit TColumnTitle(TColumn* column);
    QString Caption() const;
    void SetCaption(const QString& value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

private:
    TColumn* column_;
    QString caption_;
    TAlignment alignment_ = taLeftJustify;
};

// One column of the grid: the field it shows and how it shows it. Values the grid would take from the field (width,
// alignment, read-only, title caption) count as assigned once set, and only assigned values are stored.
class DBCTRLS_EXPORT TColumn : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TColumnButtonStyle ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
    Q_PROPERTY(QStringList PickList READ PickList WRITE SetPickList)
    Q_PROPERTY(int DropDownRows READ DropDownRows WRITE SetDropDownRows)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColumnTitle* Title READ Title)
public:
    explicit TColumn(TCollection* collection);
    ~TColumn() override;
    TCustomDBGrid* Grid() const;
    TDBGridColumns* Columns() const;

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& value);
    // The field of that name in the grid's data set (nullptr when none or the link is inactive).
    TField* Field() const;
    int Width() const;
    void SetWidth(int value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    // Read-only when set on the column, on the grid, or on the field.
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(TColumnButtonStyle value);
    QStringList PickList() const { return pickList_; }
    void SetPickList(const QStringList& value) { pickList_ = value; }
    int DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(int value) { dropDownRows_ = qMax(1, value); }
    TColor Color() const { return assigned_.Contains(cvColor) ? color_ : clWindow; }
    void SetColor(TColor value);
    TColumnTitle* Title() const { return title_; }
    // The values set on the column itself rather than taken from the field.
    TColumnValues AssignedValues() const { return assigned_; }
    // Whether the column belongs to the grid's own (customised) set and so is written with the grid.
    bool Stored() const { return stored_; }
    void SetStored(bool value) { stored_ = value; }
    // Width, alignment and the rest back to the field's.
    void RestoreDefaults();
    bool Showing() const;

private:
    friend class TColumnTitle;
    friend class TDBGridColumns;
    void Changed();
    QString fieldName_;
    int width_ = 64;
    bool visible_ = true;
    bool readOnly_ = false;
    TAlignment alignment_ = taLeftJustify;
    TColumnButtonStyle buttonStyle_ = cbsAuto;
    QStringList pickList_;
    int dropDownRows_ = 7;
    TColor color_ = clWindow;
    TColumnTitle* title_;
    TColumnValues assigned_;
    bool stored_ = true;
};

// The grid's columns. In the default state they follow the data set's fields (rebuilt whenever its layout changes);
// customised, they are the grid's own.
class DBCTRLS_EXPORT TDBGridColumns : public TCollection {
    Q_OBJECT
public:
    explicit TDBGridColumns(TCustomDBGrid* grid);
    TCustomDBGrid* Grid() const { return grid_; }
    TColumn* Items(int index) const { return static_cast<TColumn*>(TCollection::Items(index)); }
    TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
    TDBGridColumnsState State() const { return state_; }
    void SetState(TDBGridColumnsState value);
    // One column for every visible field of the data set.
    void RebuildColumns();
    void RestoreDefaults();

protected:
    void Update(TCollectionItem* item) override;

private:
    friend class TCustomDBGrid;
    friend class TColumn;
    TCustomDBGrid* grid_;
    TDBGridColumnsState state_ = csDefault;
};

// The link through which the grid follows its data set.
class DBCTRLS_EXPORT TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TCustomDBGrid* grid) : grid_(grid) {}
    ~TGridDataLink() override;
    TCustomDBGrid* Grid() const { return grid_; }
    bool Modified() const { return modified_; }
    void Modified(bool value) { modified_ = value; }
    void Reset();

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;
    void FocusControl(TField* field) override;

private:
    TCustomDBGrid* grid_;
    bool modified_ = false;
};

// The grid's selected rows: bookmarks kept sorted in the data set's bookmark order.
class DBCTRLS_EXPORT TBookmarkList {
public:
    explicit TBookmarkList(TCustomDBGrid* grid) : grid_(grid) {}
    int Count() const { return int(items_.size()); }
    const TBookmark& Items(int index) const { return items_.at(size_t(index)); }
    // The place of the bookmark in the list (false with the insertion point when absent).
    bool Find(const TBookmark& bookmark, int& index) const;
    int IndexOf(const TBookmark& bookmark) const;
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    void Clear();
    // Deletes the records of all selected rows from the data set, then clears the list.
    void Delete();
    // Drops bookmarks that no longer name a record; true when any went.
    bool Refresh();
    void Insert(const TBookmark& bookmark);
    void Remove(const TBookmark& bookmark);

private:
    int Compare(const TBookmark& a, const TBookmark& b) const;
    TCustomDBGrid* grid_;
    std::vector<TBookmark> items_;
};

// A drop-down list of a lookup data set: the ListField of each row shown, its KeyField kept as the item's key.
class DBCTRLS_EXPORT TPopupDataList : public QListWidget {
    Q_OBJECT
public:
    explicit TPopupDataList(QWidget* parent = nullptr);
    ~TPopupDataList() override;
    TDataSource* ListSource() const { return listSource_; }
    void SetListSource(TDataSource* source) { listSource_ = source; }
    QString KeyField;
    QString ListField;
    // The key of the current item (Null when none); setting it makes the item with that key current.
    Variant KeyValue() const;
    void SetKeyValue(const Variant& value);
    // Reads the rows of the list source's data set (without moving its cursor).
    void Fill();
    void Clear();

private:
    TDataSource* listSource_ = nullptr;
    std::vector<Variant> keys_;
};

// The grid itself.
class DBCTRLS_EXPORT TCustomDBGrid : public TCustomGrid {
    Q_OBJECT
public:
    explicit TCustomDBGrid(QObject* AOwner = nullptr);
    ~TCustomDBGrid() override;
    void BeforeDestruction() override;

    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    void SetDataSource(TDataSource* source);
    TGridDataLink* DataLink() const { return dataLink_; }
    TDBGridColumns* Columns() const { return columns_; }
    TBookmarkList* SelectedRows() const { return selectedRows_.get(); }
    TDBGridOptions Options() const { return options_; }
    virtual void SetOptions(TDBGridOptions value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    QFont TitleFont() const { return titleFont_; }
    void SetTitleFont(const QFont& value);

    // The column with the focus and its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int value);
    TField* SelectedField() const;
    // The visible columns: grid column = indicator offset + index of the visible column.
    int FieldCount() const { return int(visibleColumns_.size()); }
    TField* Fields(int index) const;
    TColumn* ColumnOfRaw(int rawCol) const;
    int RawToDataColumn(int rawCol) const { return rawCol - IndicatorOffset(); }
    int DataToRawColumn(int dataCol) const { return dataCol + IndicatorOffset(); }
    int IndicatorOffset() const { return options_.Contains(dgIndicator) ? 1 : 0; }
    int TitleOffset() const { return options_.Contains(dgTitles) ? 1 : 0; }
    // The record row (0-based, in the data set's order) a grid row shows; -1 for titles and rows past the data.
    int RecordOfRow(int row) const;
    // The grid row of the current record.
    int CurrentGridRow() const;
    int VisibleDataRowCount() const { return qMax(1, VisibleRowCount()); }
    bool ValidFieldIndex(int index) const { return index >= 0 && index < FieldCount(); }

    // Counted; while above 0 the grid does not follow the data set (EndUpdate catches up).
    void BeginUpdate() { ++updateLock_; }
    void EndUpdate();
    int UpdateLock() const { return updateLock_; }
    bool LayoutLocked() const { return layoutLock_ > 0; }
    void BeginLayout() { ++layoutLock_; }
    void EndLayout();

    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString& value) override;
    // The text typed into the editor and not yet written to the field.
    QString PendingText() const { return editText_; }
    // The editor's style in a cell, and its button's press.
    virtual TEditStyle GetEditStyle(int ACol, int ARow);
    virtual void EditButtonClick();
    // The display text and value of a visible column in the row DrawCell is painting.
    QString CellText(int dataCol) const;
    Variant CellValue(int dataCol) const;
    // The bookmark of that row (only while WantRowBookmarks answers true).
    TBookmark CellBookmark() const { return cachedBookmark_; }

    TDrawColumnCellEvent OnDrawColumnCell;
    TNotifyEvent OnColEnter, OnColExit, OnDblClick, OnEditButtonClick;
    TDBGridClickEvent OnCellClick, OnTitleClick;
    TMovedEvent OnColumnMoved;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    friend class TGridDataLink;
    friend class TColumn;
    friend class TDBGridColumns;
    friend class TBookmarkList;
    // Replaces the data link (a descendant's own link class); the old one goes.
    void SetDataLink(TGridDataLink* link);

    // Hooks of the data link.
    virtual void LinkActive(bool value);
    virtual void DataChanged();
    virtual void Scroll(int distance);
    virtual void RecordChanged(TField* field);
    virtual void EditingChanged();
    virtual void LayoutChanged();
    virtual void UpdateData();
    virtual void ColumnsChanged();
    // Column attributes (widths and the editor's style) after the layout was rebuilt.
    virtual void SetColumnAttributes();

    void DrawCell(int ACol, int ARow, const TRect& rect, TGridDrawState state) override;
    // A data cell of a visible column; the default draws the field's display text.
    virtual void DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    virtual void DrawTitleCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    virtual void DrawIndicatorCell(const TRect& rect, int row);
    virtual bool WantRowBookmarks() const { return options_.Contains(dgMultiSelect); }
    // True while DrawCell paints the row of the data set's current record.
    bool DrawingCurrentRow() const { return drawingCurrent_; }
    bool SelectCell(int ACol, int ARow) override;
    bool CanEditShow() override;
    // The editor: CreateDBEditor makes it, the grid then takes the keys that leave the cell (so that a value the
    // field refuses is reported, not thrown through the editor).
    TInplaceEdit* CreateEditor() final;
    virtual TInplaceEdit* CreateDBEditor();
    bool eventFilter(QObject* watched, QEvent* e) override;
    virtual bool CanEditModify();
    virtual void ColEnter();
    virtual void ColExit();
    void ColumnMoved(int fromIndex, int toIndex) override;
    virtual void DoExit();
    bool KeyDown(QKeyEvent* e) override;
    virtual void KeyPress(QKeyEvent* e);
    // Moves the data set so that the grid row becomes current.
    void MoveToRow(int row);
    virtual void TitleClick(TColumn* column);
    virtual void CellClick(TColumn* column);
    void InvalidateRow(int row);
    void UpdateRowCount();
    bool event(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void rebuildLayout();
    void syncCurrent();
    void readRowCache(int record);
    bool selfMoving_ = false;
    TGridDataLink* dataLink_;
    TDBGridColumns* columns_;
    std::unique_ptr<TBookmarkList> selectedRows_;
    std::vector<TColumn*> visibleColumns_;
    TDBGridOptions options_;
    QFont titleFont_;
    bool readOnly_ = false;
    int updateLock_ = 0;
    int layoutLock_ = 0;
    bool drawingCurrent_ = false;
    QString editText_;
    bool editModified_ = false;
    bool settingText_ = false;
    // The record whose display texts DrawCell has at hand (a row is read once per paint of its cells).
    int cachedRecord_ = -2;
    std::vector<QString> cachedTexts_;
    std::vector<Variant> cachedValues_;
    TBookmark cachedBookmark_;
    bool destroying_ = false;
};

// The grid with its properties published.
class DBCTRLS_EXPORT TDBGrid : public TCustomDBGrid {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TDBGridColumns* Columns READ Columns)
    Q_PROPERTY(TDBGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(TDrawColumnCellEvent OnDrawColumnCell MEMBER OnDrawColumnCell)
    Q_PROPERTY(TNotifyEvent OnColEnter MEMBER OnColEnter)
    Q_PROPERTY(TNotifyEvent OnColExit MEMBER OnColExit)
    Q_PROPERTY(TNotifyEvent OnDblClick MEMBER OnDblClick)
    Q_PROPERTY(TNotifyEvent OnEditButtonClick MEMBER OnEditButtonClick)
    Q_PROPERTY(TDBGridClickEvent OnCellClick MEMBER OnCellClick)
    Q_PROPERTY(TDBGridClickEvent OnTitleClick MEMBER OnTitleClick)
    Q_PROPERTY(TMovedEvent OnColumnMoved MEMBER OnColumnMoved)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
public:
    explicit TDBGrid(QObject* AOwner = nullptr);
    // The columns are written only when they are the grid's own.
    bool IsPropStored(const QString& name) const override;
};
