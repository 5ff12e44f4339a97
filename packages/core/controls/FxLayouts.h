#pragma once
// The layout grid: a tree of panels (rows, columns, groups with a frame line and caption, leaves holding one control)
// from which the grid places its controls. Every gap comes from the grid's font; auto-sized panels share the extra
// space; controls get their tab order in layout order; scroll bars show when the content is larger than the grid.
// The grid also paints the frame lines and captions, lets the user drag the edge of a resizable control and marks the
// scrolled edges. Form resources keep the tree under "Layout" with its "Panels" and a "ver_sign".
#include "FormResource.h"
#include "fxStdCtrls.h"

#include <QPointer>
#include <QVector>

FX_ENUM(TfxLayoutBlockMode, xbmDefault, xbmRows, xbmCols)
FX_ENUM(TfxLayoutResizeMode, xrmNone, xrmHorizontal, xrmVertical, xrmBoth)
FX_ENUM(TfxLayoutHAlign, xhaInherit, xhaLeft, xhaRight, xhaCenter)
FX_ENUM(TfxLayoutVAlign, xvaInherit, xvaTop, xvaBottom, xvaCenter)
FX_ENUM(TfxLayoutStyle, ltsFX)

class TfxLayoutPanel;
class TfxLayoutPanels;
class TfxLayoutGrid;
class TfxLayoutSplitter;
class TfxLayoutEdge;
class TfxLayoutCustomDesigner;
class TfxControlScrollBar;

class PKG_CORE_EXPORT TfxLayoutAttributes : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TfxLayoutHAlign HAlign READ HAlign WRITE SetHAlign)
    Q_PROPERTY(TfxLayoutVAlign VAlign READ VAlign WRITE SetVAlign)
    Q_PROPERTY(bool AutoWidth READ AutoWidth WRITE SetAutoWidth STORED false)
    Q_PROPERTY(bool AutoHeight READ AutoHeight WRITE SetAutoHeight STORED false)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent STORED false)
public:
    explicit TfxLayoutAttributes(TfxLayoutPanel* panel);
    void Assign(const TfxLayoutAttributes* source);
    TfxLayoutHAlign HAlign() const { return hAlign_; }
    void SetHAlign(TfxLayoutHAlign value);
    TfxLayoutVAlign VAlign() const { return vAlign_; }
    void SetVAlign(TfxLayoutVAlign value);
    // Write-only settings of the owning panel, kept for older form resources.
    bool AutoWidth() const;
    void SetAutoWidth(bool value);
    bool AutoHeight() const;
    void SetAutoHeight(bool value);
    int Indent() const;
    void SetIndent(int value);
    bool IsPropStored(const QString& name) const override;

private:
    friend class TfxLayoutPanel;
    TfxLayoutPanel* panel_;
    TfxLayoutHAlign hAlign_ = xhaInherit;
    TfxLayoutVAlign vAlign_ = xvaInherit;
};

class PKG_CORE_EXPORT TfxLayoutPanel : public TCollectionItem, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QWidget* Control READ Control WRITE SetControl)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TfxLayoutBlockMode BlockMode READ BlockMode WRITE SetBlockMode)
    Q_PROPERTY(bool Grouping READ Grouping WRITE SetGrouping)
    Q_PROPERTY(int Indent READ Indent WRITE SetIndent)
    Q_PROPERTY(bool AutoWidth READ AutoWidth WRITE SetAutoWidth)
    Q_PROPERTY(bool AutoHeight READ AutoHeight WRITE SetAutoHeight)
    Q_PROPERTY(TfxBorderEdges Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(TfxLayoutAttributes* Attributes READ Attributes WRITE SetAttributes)
    Q_PROPERTY(TfxLayoutResizeMode ResizeMode READ ResizeMode WRITE SetResizeMode)
    Q_PROPERTY(TfxLayoutPanels* Panels READ Panels WRITE SetPanels)
    Q_PROPERTY(bool IsGroup READ Grouping WRITE SetGrouping STORED false)
public:
    explicit TfxLayoutPanel(TCollection* collection);
    ~TfxLayoutPanel() override;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& value);
    QWidget* Control() const { return control_; }
    void SetControl(QWidget* value);
    QString Name() const { return name_; }
    void SetName(const QString& value) { name_ = value; }
    TfxLayoutBlockMode BlockMode() const { return blockMode_; }
    void SetBlockMode(TfxLayoutBlockMode value);
    bool Grouping() const { return grouping_; }
    void SetGrouping(bool value);
    int Indent() const { return indent_; }
    void SetIndent(int value);
    bool AutoWidth() const { return autoWidth_; }
    void SetAutoWidth(bool value) { autoWidth_ = value; }
    bool AutoHeight() const { return autoHeight_; }
    void SetAutoHeight(bool value) { autoHeight_ = value; }
    TfxBorderEdges Padding() const { return padding_; }
    void SetPadding(TfxBorderEdges value);
    TfxLayoutAttributes* Attributes() const { return attributes_; }
    void SetAttributes(TfxLayoutAttributes* value) { attributes_->Assign(value); }
    TfxLayoutResizeMode ResizeMode() const { return resizeMode_; }
    void SetResizeMode(TfxLayoutResizeMode value) { resizeMode_ = value; }
    TfxLayoutPanels* Panels() const { return panels_; }
    void SetPanels(TfxLayoutPanels* value);

    virtual void Assign(const TfxLayoutPanel* source);
    virtual TfxLayoutGrid* GetGrid() const;
    bool IsPropStored(const QString& name) const override;

    // Lookups: depth first, the panel before its children; names compared without regard to case.
    bool FindControl(const QWidget* control, TfxLayoutPanel*& panel);
    bool FindControlByName(const QString& name, TfxLayoutPanel*& panel);
    bool FindByName(const QString& name, TfxLayoutPanel*& panel);
    // Raises "Layout: panel "%s" not found" when no panel of the subtree has the name.
    TfxLayoutPanel* FindByName(const QString& name);
    bool RemoveControl(const QWidget* control);
    void ShowControls(bool visible);
    // The panel that owns the collection (nullptr for the root). Moving a panel under another keeps its subtree; the
    // panel itself is re-created in the new collection, and the new item is returned.
    TfxLayoutPanel* Parent() const;
    TfxLayoutPanel* SetParent(TfxLayoutPanel* parent);
    void DoChanged(bool resetCaches);
    void Invalidate();

    // Queries of the last layout and its caches.
    bool Showing();
    bool IsRow();
    bool InGroup() const;
    bool IsParent(const TfxLayoutPanel* p) const;
    int ChildCount() const;
    TfxLayoutPanel* Child(int index) const;
    TfxLayoutPanel* GetNextVisible();
    TfxLayoutPanel* GetPrevVisible();
    bool IsFirst();
    bool IsLast();
    TfxLayoutPanel* GetFirstChild(bool onlyVisible);
    TfxLayoutPanel* GetLastChild(bool onlyVisible);
    TfxLayoutPanel* GetNextByEdge(TfxBorderEdge edge);
    TfxLayoutPanel* GetAdjacentByEdge(TfxLayoutPanel* limit, TfxBorderEdge edge);
    bool IsOutmost(TfxLayoutPanel* limit, TfxBorderEdge edge) { return !GetAdjacentByEdge(limit, edge); }
    TfxLayoutBlockMode GetRt_BlockMode();
    TfxLayoutHAlign GetRt_HAlign();
    TfxLayoutVAlign GetRt_VAlign();
    int GetRt_Indent();
    int GetRt_Indent_X();
    bool HasBorder();
    TfxBorderEdges BorderEdges();
    bool CanResizeEdge(TfxBorderEdge edge) const;
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect GetBoundsRect() const { return Bounds(left_, top_, width_, height_); }
    TRect GetClientRect() const;
    int GetClientWidth() const { return width_ - Padding_W(); }
    int GetClientHeight() const { return height_ - Padding_H(); }
    int PaddingSize(TfxBorderEdge edge) const { return pad_[edge]; }
    int Padding_W() const { return pad_[xbeLeft] + pad_[xbeRight]; }
    int Padding_H() const { return pad_[xbeTop] + pad_[xbeBottom]; }
    int Caption_H() const;
    int DesignWidth() const { return designW_; }
    int DesignHeight() const { return designH_; }
    void Reset();

protected:
    TfxLayoutPanel(TCollection* collection, TfxLayoutGrid* grid);

    friend class TfxLayoutGrid;
    friend class TfxLayoutSplitter;
    friend class TfxLayoutPanels;
    void init();
    bool findPanel(const std::function<bool(const TfxLayoutPanel*)>& match, TfxLayoutPanel*& panel);
    void updateRtAttrs();
    void calcBorderEdges();
    void calcPaddingSizes();
    void ctrlInitSize(int& w, int& h);
    void ctrlCalcSize(int& w, int& h) const;
    int ctrlIndentW() const;
    int ctrlIndentH() const;
    bool ctrlSetBounds();
    bool ctrlBoundsChanged() const;
    void calcBaseSize();
    void calcAutoSize(int w, int h);
    void calcAdjust(int x, int y);
    bool adjustSize(QList<QWidget*>& tabOrder);
    void paint(TCanvas* canvas);
    bool leftToAncestor(TfxBorderEdge edge);
    TRect borderRect();

    TfxLayoutGrid* grid_ = nullptr;  // the root's grid
    QString caption_;
    QPointer<QWidget> control_;
    QString name_;
    TfxLayoutBlockMode blockMode_ = xbmDefault;
    bool grouping_ = false;
    int indent_ = -1;
    bool autoWidth_ = false;
    bool autoHeight_ = false;
    TfxBorderEdges padding_ = xbeAll;
    TfxLayoutAttributes* attributes_ = nullptr;
    TfxLayoutResizeMode resizeMode_ = xrmNone;
    TfxLayoutPanels* panels_ = nullptr;

    int designW_ = 0, designH_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int pad_[4] = {0, 0, 0, 0};
    int ctrlIndent_ = 0, labelPos_ = 2, extraW_ = 0, extraH_ = 0;
    QRect ctrlBounds_;
    bool retry_ = false;
    signed char showing_ = -1;
    signed char hasBorder_ = -1;
    TfxBorderEdges edges_;
    bool rtValid_ = false;
    TfxLayoutBlockMode rtBlock_ = xbmRows;
    TfxLayoutHAlign rtHAlign_ = xhaLeft;
    TfxLayoutVAlign rtVAlign_ = xvaTop;
    int rtIndent_ = 0;
    bool hasAutoW_ = false, hasAutoH_ = false;
};

// The root panel of a grid: it keeps its children in a defined "Panels" value of the form resource.
class PKG_CORE_EXPORT TfxLayoutRoot : public TfxLayoutPanel, public TDefinedProperties {
    friend class TfxLayoutGrid;
    Q_OBJECT
public:
    explicit TfxLayoutRoot(TfxLayoutGrid* grid);
    TfxLayoutGrid* GetGrid() const override { return grid_; }
    void DefineProperties(TFiler& filer) override;
    bool IsPropStored(const QString& name) const override;
};

class PKG_CORE_EXPORT TfxLayoutPanels : public TCollection {
    Q_OBJECT
public:
    explicit TfxLayoutPanels(TfxLayoutPanel* owner);
    TfxLayoutPanel* Owner() const { return owner_; }
    TfxLayoutPanel* Items(int index) const;
    TfxLayoutPanel* Add() { return Insert(Count()); }
    // Creates a panel, moves it to index and reports the change; when that fails the panel is freed.
    TfxLayoutPanel* Insert(int index);
    void Assign(const TfxLayoutPanels* source);

protected:
    void Update(TCollectionItem* item) override;

private:
    friend class TfxLayoutPanel;
    TfxLayoutPanel* owner_;
};

class PKG_CORE_EXPORT TfxLayoutGrid : public TCustomControl, public TDefinedProperties {
    Q_OBJECT
    Q_PROPERTY(TfxLayoutStyle Style READ Style WRITE SetStyle STORED false)
    Q_PROPERTY(TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(TfxLayoutPanel* Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(TfxLayoutPanels* Panels READ Panels WRITE SetPanels STORED false)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(TNotifyEvent OnLayoutChanged MEMBER OnLayoutChanged)
public:
    explicit TfxLayoutGrid(QObject* AOwner = nullptr);
    ~TfxLayoutGrid() override;

    TfxLayoutStyle Style() const { return ltsFX; }
    void SetStyle(TfxLayoutStyle) { LayoutChanged(); }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    TfxLayoutPanel* Layout() const { return root_; }
    void SetLayout(TfxLayoutPanel* value);
    TfxLayoutPanels* Panels() const;
    void SetPanels(TfxLayoutPanels* value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    TNotifyEvent OnLayoutChanged;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    void Clear();
    void LayoutChanged();
    void UpdateLayout() { LayoutChanged(); }
    void MakeVisible(QWidget* control);
    static bool Ctrl_IsLayout(QWidget* control, TfxLayoutGrid*& grid);

    int GetGapX(int kind);
    int GetGapY(int kind);
    int GetCW();
    int GetCH();
    int GetCX();
    int GetCY();
    int NaturalWidth() const { return naturalW_; }
    int NaturalHeight() const { return naturalH_; }
    // The layout runs once now when it never ran (or a change is waiting).
    void EnsureLayout();
    bool CanAutoSize(int& newWidth, int& newHeight);
    // Re-runs the layout when the control is not in the layout or has other bounds or visibility than it gave it.
    void AlignControls(QWidget* control);
    // Focus to the first focusable control of the group whose caption has the accelerator; true when one took it.
    bool DialogChar(QChar ch);
    TfxControlScrollBar* HorzScrollBar() const { return hsb_; }
    TfxControlScrollBar* VertScrollBar() const { return vsb_; }
    TfxLayoutSplitter* Splitter() const { return splitter_; }
    TfxLayoutEdge* Edge(TfxBorderEdge side) const { return edges_[side]; }
    TfxLayoutCustomDesigner* Designer() const { return designer_; }
    // The area of the scrolled content (AdjustClientRect).
    void AdjustClientRect(QRect& rect) override;
    int ClientWidth() const;
    int ClientHeight() const;

    void DefineProperties(TFiler& filer) override;
    void Loaded() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class TfxLayoutPanel;
    friend class TfxLayoutRoot;
    friend class TfxLayoutPanels;
    friend class TfxLayoutCustomDesigner;
    void internalLayout(bool repaint);
    void calcFontMetrics();
    void updateScrollBars();
    void watch(QWidget* control);
    void unwatch(QWidget* control);
    void updateAccelerators();

    TfxLayoutRoot* root_ = nullptr;
    TfxControlScrollBar* hsb_ = nullptr;
    TfxControlScrollBar* vsb_ = nullptr;
    TfxLayoutSplitter* splitter_ = nullptr;
    TfxLayoutEdge* edges_[4] = {nullptr, nullptr, nullptr, nullptr};
    TfxLayoutCustomDesigner* designer_ = nullptr;
    TScrollStyle scrollBars_ = ssBoth;
    bool autoSize_ = false;
    int borderWidth_ = 0;
    int updateCount_ = 0;
    bool inLayout_ = false;
    bool inScrollUpdate_ = false;
    bool dirty_ = true;
    int cw_ = 0, ch_ = 0, cx_ = 0, cy_ = 0;
    int naturalW_ = 0, naturalH_ = 0;
    QVector<QPointer<QWidget>> tabOrder_;
    QList<QPointer<TfxLayoutPanels>> replaced_;  // panels a form resource replaced, freed once the read completes
    QStringList mnemonics_;
    QList<int> shortcuts_;
};

// The drag of a control's edge: a line follows the mouse over the grid, and on release the control takes the change.
class PKG_CORE_EXPORT TfxLayoutSplitter {
public:
    explicit TfxLayoutSplitter(TfxLayoutGrid* grid);
    ~TfxLayoutSplitter();
    bool Active() const { return line_ != nullptr; }
    bool Vert() const { return edge_ == xbeTop || edge_ == xbeBottom; }
    TfxLayoutPanel* Target() const { return target_; }
    TfxBorderEdge Edge() const { return edge_; }
    bool CanResize(QPoint p);
    TRect CalcLineRect(TfxLayoutPanel* panel, TfxBorderEdge edge) const;
    void DoDown(QPoint p);
    void DoMove(QPoint p);
    void DoUp();
    int SplitSize() const { return splitSize_; }

private:
    bool search(TfxLayoutPanel* panel, QPoint p);
    void drawLine();
    TfxLayoutGrid* grid_;
    QPointer<TfxLayoutPanel> target_;
    TfxBorderEdge edge_ = xbeLeft;
    TRect lineRect_;
    QWidget* line_ = nullptr;
    bool lineDrawn_ = false;
    int splitSize_ = 0;
    QPoint start_;
};

// A dotted line along one side of the grid that shows while content lies beyond that side.
class PKG_CORE_EXPORT TfxLayoutEdge : public TCustomControl {
    Q_OBJECT
public:
    TfxLayoutEdge(TfxLayoutGrid* grid, TfxBorderEdge side);
    TfxBorderEdge Side() const { return side_; }
    void DoUpdate();

protected:
    void Paint() override;

private:
    TfxLayoutGrid* grid_;
    TfxBorderEdge side_;
};

// A design-time hook told after every completed layout run.
class PKG_CORE_EXPORT TfxLayoutCustomDesigner {
public:
    explicit TfxLayoutCustomDesigner(TfxLayoutGrid* grid);
    virtual ~TfxLayoutCustomDesigner();
    virtual void LayoutChanged() {}
    TfxLayoutGrid* Grid() const { return grid_; }

private:
    friend class TfxLayoutGrid;
    TfxLayoutGrid* grid_;
};
