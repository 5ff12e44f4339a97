#include "fxComCtrls.h"

#include "AppServ.h"
#include "CommCtrlUtils.h"
#include "Forms.h"
#include "SysServ.h"
#include "SysStr.h"
#include "fxActions.h"
#include "fxStdCtrls.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QTabBar>

// ---- page control ---------------------------------------------------------------------------------------------------
TfxPageControl::TfxPageControl(QObject* AOwner) : TPageControl(AOwner)
{
    SetStyle(tsButtons);
}

void TfxPageControl::SetActivePage(TTabSheet* page)
{
    if (page == ActivePage())
        return;
    const bool loading = IsLoading(this);
    TTabSheet* previous = ActivePage();
    if (!loading)
        PageChanging(page);
    ChangeActivePage(page);
    if (!loading && ActivePage() != previous)
        PageChange(previous);
}

void TfxPageControl::PageChanging(TTabSheet*& newPage)
{
    OnPageChanging(this, newPage);
}

void TfxPageControl::PageChange(TTabSheet* prevPage)
{
    OnPageChange(this, prevPage);
}

void TfxPageControl::ShowControl(QWidget* control)
{
    if (auto* page = qobject_cast<TTabSheet*>(control); page && page->PageControl() == this)
        SetActivePage(page);
    TPageControl::ShowControl(control);
}

void TfxPageControl::ShowTabs(const QList<TTabSheet*>& pages)
{
    for (int i = 0; i < pages.size(); ++i) {
        pages[i]->SetPageIndex(i);
        pages[i]->SetTabVisible(true);
    }
    for (int i = int(pages.size()); i < PageCount(); ++i)
        Pages(i)->SetTabVisible(false);
    if (!ActivePage() && pages.isEmpty() && PageCount() > 0)
        SetActivePage(Pages(0));
}

bool TfxPageControl::HasVisibleTabs() const
{
    for (int i = 0; i < PageCount(); ++i)
        if (Pages(i)->TabVisible())
            return true;
    return false;
}

void TfxPageControl::CalcBorderWidth()
{
    if (!autoBorder_)
        return;
    QWidget* parent = parentWidget();
    const bool topForm = qobject_cast<TForm*>(parent) && ControlAlign(this) == alClient && parent->isWindow();
    SetBorderWidth(topForm ? 8 : 0);
}

void TfxPageControl::SetAutoBorder(bool value)
{
    autoBorder_ = value;
    CalcBorderWidth();
}

void TfxPageControl::AdjustClientRect(QRect& rect)
{
    rect = QRect(0, 0, width(), height());
    if (Style() == tsTabs)
        rect.adjust(2, 2, -2, -2);
    if (!HasVisibleTabs())
        return;
    QRect strip;
    TabCtrl_AdjustRect(this, true, strip);
    const int less = Style() == tsTabs ? 2 : 0;
    switch (TabPosition()) {
    case tpTop: rect.setTop(rect.top() - strip.top() - less); break;
    case tpBottom: rect.setBottom(rect.bottom() - (strip.bottom() - less)); break;
    case tpLeft: rect.setLeft(rect.left() - strip.left() - less); break;
    case tpRight: rect.setRight(rect.right() - (strip.right() - less)); break;
    }
}

void TfxPageControl::Loaded()
{
    if (HideTabs)
        ShowTabs({});
}

void TfxPageControl::ChangeScale(int M, int D)
{
    if (TabWidth() > 0 && D)
        SetTabWidth(int((qint64(TabWidth()) * M + D / 2) / D));
}

bool TfxPageControl::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("BorderWidth"))
        return !autoBorder_;
    return TPageControl::IsPropStored(name);
}

void TfxPageControl::resizeEvent(QResizeEvent* e)
{
    CalcBorderWidth();
    TPageControl::resizeEvent(e);
}

// ---- check-box tree view --------------------------------------------------------------------------------------------
namespace {
HMODULE selfModule()
{
    return GetHModule(ModuleFileNameOf(FX_HINSTANCE));
}

// Image 0 is never shown (state index 0 means none); then unchecked, grey and checked boxes.
QImage makeTreeCheckBoxes()
{
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter p(&strip);
    TCanvas c(&p);
    for (int state = 1; state <= 3; ++state) {
        const TRect box = CenterRect(TRect(state * 16, 0, state * 16 + 16, 16), 13, 13);
        DrawCheckBox(&c, box, state > 1, state == 2, false);
    }
    return strip;
}
}  // namespace

TfxCustomTreeView::TfxCustomTreeView(QObject* AOwner) : TCustomTreeView(AOwner), checkImages_(new TCustomImageList)
{
    SetRightClickSelect(true);
    checkImages_->SetWidth(16);
    checkImages_->SetHeight(16);
    const QImage strip = LoadBitmapResource(QStringLiteral("TV_CHECKBOXES"), selfModule());
    if (!strip.isNull())
        checkImages_->AddMasked(strip, TColor(0xFF00FF));
    setFrameStyle(QFrame::NoFrame);
    TRect r(0, 0, 100, 100);
    DrawTheme()->NCCalcSize(r);
    setViewportMargins(r.Left, r.Top, 100 - r.Right, 100 - r.Bottom);
}

TfxCustomTreeView::~TfxCustomTreeView()
{
    TCustomTreeView::SetStateImages(nullptr);
    delete checkImages_;
}

TTreeNodeCheckState TfxCustomTreeView::GetCheckState(const TTreeNode* node)
{
    const int s = node ? node->StateIndex() - 1 : -1;
    return s >= chkNone && s <= chkFull ? TTreeNodeCheckState(s) : chkNone;
}

void TfxCustomTreeView::CheckToState(TTreeNode* node, TTreeNodeCheckState state)
{
    if (node)
        node->SetStateIndex(int(state) + 1);
}

TTreeNodeCheckState TfxCustomTreeView::ScanCheckState(const TTreeNode* node) const
{
    bool full = false, none = false;
    for (int i = 0; i < node->Count(); ++i) {
        switch (GetCheckState(node->Item(i))) {
        case chkGray: return chkGray;
        case chkFull: full = true; break;
        case chkNone: none = true; break;
        }
    }
    if (full && none)
        return halfCheck_ ? chkGray : chkNone;
    return full ? chkFull : chkNone;
}

void TfxCustomTreeView::SetCheckState(TTreeNode* node, TTreeNodeCheckState state)
{
    if (!node)
        return;
    CheckToState(node, state);
    for (TTreeNode* n = node->getFirstChild(); n && node->treeWidget(); ) {
        CheckToState(n, state);
        // Depth first through the node's subtree only.
        if (n->HasChildren()) {
            n = n->getFirstChild();
            continue;
        }
        while (n && n != node && !n->getNextSibling())
            n = n->Parent();
        n = n && n != node ? n->getNextSibling() : nullptr;
    }
    for (TTreeNode* p = node->Parent(); p; p = p->Parent())
        CheckToState(p, ScanCheckState(p));
}

void TfxCustomTreeView::SwitchCheckNode(TTreeNode* node)
{
    if (node)
        SetCheckState(node, GetCheckState(node) == chkNone ? chkFull : chkNone);
}

TTreeNode* TfxCustomTreeView::RootForNode(TTreeNode* node)
{
    while (node && node->Parent())
        node = node->Parent();
    return node;
}

void TfxCustomTreeView::InitCheckBoxes()
{
    if (!checkBoxes_)
        return;
    for (TTreeNode* n = Items().GetFirstNode(); n; n = n->GetNext())
        if (n->StateIndex() < 0)
            CheckToState(n, chkNone);
}

void TfxCustomTreeView::InitCheckBoxesImages()
{
    if (checkBoxes_ && !TCustomTreeView::StateImages())
        TCustomTreeView::SetStateImages(checkImages_);
}

void TfxCustomTreeView::SetCheckboxes(bool value)
{
    if (checkBoxes_ == value)
        return;
    checkBoxes_ = value;
    if (value) {
        InitCheckBoxesImages();
        InitCheckBoxes();
    } else if (TCustomTreeView::StateImages() == checkImages_) {
        TCustomTreeView::SetStateImages(nullptr);
    }
}

TCustomImageList* TfxCustomTreeView::GetStateImages() const
{
    TCustomImageList* list = TCustomTreeView::StateImages();
    return list == checkImages_ ? nullptr : list;
}

void TfxCustomTreeView::SetStateImages(TCustomImageList* value)
{
    TCustomTreeView::SetStateImages(value ? value : (checkBoxes_ ? checkImages_ : nullptr));
}

void TfxCustomTreeView::Loaded()
{
    InitCheckBoxesImages();
    InitCheckBoxes();
}

void TfxCustomTreeView::Added(TTreeNode* node)
{
    if (checkBoxes_)
        CheckToState(node, chkNone);
}

bool TfxCustomTreeView::CanExpand(TTreeNode* node)
{
    if (NoDblClickExpand && lastDblClick_)
        return false;
    return TCustomTreeView::CanExpand(node);
}

bool TfxCustomTreeView::CanCollapse(TTreeNode* node)
{
    const bool allow = TCustomTreeView::CanCollapse(node);
    if (!CollapseSingleRoot && node == Items().GetFirstNode() && !node->getNextSibling())
        return false;
    return allow;
}

void TfxCustomTreeView::Collapse(TTreeNode* node)
{
    if (checkBoxes_)
        Refresh();
    TCustomTreeView::Collapse(node);
}

void TfxCustomTreeView::KeyPress(QChar& key)
{
    TCustomTreeView::KeyPress(key);
    if (key == u' ' && checkBoxes_ && Selected()) {
        SwitchCheckNode(Selected());
        key = QChar();
    }
}

void TfxCustomTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TTreeNode* node = Selected();
    if (button == mbLeft && checkBoxes_ && node) {
        const TRect text = node->DisplayRect(true);
        const int imageWidth = Images() ? Images()->Width() : 0;
        const int stateWidth = StateImagesWidth();
        const TRect area(text.Left - stateWidth - imageWidth, text.Top, text.Left - imageWidth, text.Bottom);
        if (x >= area.Left && x < area.Right) {
            if (y >= area.Top && y < area.Bottom)
                SwitchCheckNode(node);
            return;
        }
    }
    TCustomTreeView::MouseDown(button, shift, x, y);
}

void TfxCustomTreeView::Change(TTreeNode* node)
{
    if (OnChange.Assigned() && isVisible())
        TCustomTreeView::Change(node);
}

void TfxCustomTreeView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        lastDblClick_ = false;
    TCustomTreeView::mousePressEvent(e);
}

void TfxCustomTreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        lastDblClick_ = true;
    TCustomTreeView::mouseDoubleClickEvent(e);
}

bool TfxCustomTreeView::event(QEvent* e)
{
    const bool done = TCustomTreeView::event(e);
    if (e->type() == QEvent::Paint) {
        TCanvas c(static_cast<QPaintDevice*>(this));
        DrawTheme()->NCPaint(this, &c);
    }
    return done;
}

// ---- tool bars ------------------------------------------------------------------------------------------------------
void TfxToolBarHelper::InitDrawStyle(TToolBar* bar)
{
    bar->SetDrawingStyle(dsGradient);
    bar->SetGradientStartColor(DrawTheme()->TBGradientStartColor());
    bar->SetGradientEndColor(DrawTheme()->TBGradientEndColor());
}

int TfxToolBarHelper::CalcButtonSize(const TToolBar* bar)
{
    return qMax(22, Font_tmHeight(bar->font()) + 8);
}

void TfxToolBarHelper::UpdateButtonSize(TToolBar* bar)
{
    bar->SetButtonHeight(CalcButtonSize(bar));
    bar->SetButtonWidth(bar->ButtonHeight() + 1);
}

int TfxToolBarHelper::CalcClientWidth(const TToolBar* bar)
{
    int sum = 0;
    for (QWidget* w : bar->Controls())
        if (ControlVisible(w))
            sum += qMax(w->width(), w->sizeHint().width() > 0 && w->minimumWidth() > w->width() ? w->minimumWidth()
                                                                                                  : w->width());
    return sum > 0 ? sum + 2 : 0;
}

int TfxToolBarHelper::CalcClientHeight(const TToolBar* bar)
{
    int h = CalcButtonSize(bar);
    for (QWidget* w : bar->Controls())
        if (ControlVisible(w))
            h = qMax(h, w->height());
    return h;
}

void TfxToolBarHelper::DoAutoSize(TToolBar* bar, bool force)
{
    if (!force && !bar->AutoSize)
        return;
    UpdateButtonSize(bar);
    bar->layout()->activate();
    bar->resize(CalcClientWidth(bar), CalcClientHeight(bar));
}

TfxToolBar::TfxToolBar(QObject* AOwner) : TToolBar(AOwner)
{
    AutoSize = true;
    EdgeBorders = TEdgeBorders{};
    EdgeInner = esNone;
    EdgeOuter = esNone;
    Flat = true;
    List = true;
    Transparent = true;
    Wrapable = false;
    InitDrawStyle(this);
}

bool TfxToolBar::CanAutoSize(int& newWidth, int& newHeight)
{
    if (!Wrapable) {
        newHeight = CalcClientHeight();
        newWidth = CalcClientWidth();
    }
    return true;
}

void TfxToolBar::changeEvent(QEvent* e)
{
    TToolBar::changeEvent(e);
    if (e->type() == QEvent::FontChange && AutoSize)
        DoAutoSize(true);
}

// ---- menu bar -------------------------------------------------------------------------------------------------------
TfxMenuBar::TfxMenuBar(QObject* AOwner) : TfxToolBar(AOwner)
{
    SetShowCaptions(true);
    Wrapable = false;
    SyncToSystemFont();
}

TfxMenuBar::~TfxMenuBar()
{
    menu_ = nullptr;
}

void TfxMenuBar::SetMenu(TMainMenu* value)
{
    if (menu_ == value)
        return;
    if (menu_) {
        disconnect(menu_, &QObject::destroyed, this, nullptr);
        Unmerge(menu_);
    }
    menu_ = value;
    if (value)
        connect(value, &QObject::destroyed, this, [this] { menu_ = nullptr; });
    Merge(value);
}

void TfxMenuBar::Merge(TMainMenu* menu)
{
    if (menu) {
        Unmerge(menu);
        if (menu_ && menu_ != menu)
            menu_->Merge(menu);
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            TMenuItem* item = menu->Items()->Items(i);
            std::unique_ptr<TfxMenuToolButton> button(new TfxMenuToolButton(this));
            button->SetAutoSize(true);
            button->Grouped = true;
            // After the last menu button whose group index is not above this item's.
            int position = 0;
            for (int b = ButtonCount() - 1; b >= 0; --b)
                if (TToolButton* other = Buttons(b); other->MenuItem() && other->MenuItem()->GroupIndex() <= item->GroupIndex()) {
                    position = b + 1;
                    break;
                }
            button->Menu = menu;
            button->SetMenuItem(item);
            if (!shortCuts_)
                button->SetCaption(QString(item->Caption()).remove(u'&'));
            button->SetToolBar(this, position);
            button.release();
        }
    }
    DoAutoSize(false);
}

void TfxMenuBar::Unmerge(TMainMenu* menu)
{
    if (menu_) {
        if (menu != menu_)
            menu_->Unmerge(menu);
        for (int b = ButtonCount() - 1; b >= 0; --b)
            if (auto* button = qobject_cast<TfxMenuToolButton*>(Buttons(b)); button && button->Menu == menu) {
                button->SetToolBar(nullptr);
                delete button;
            }
    }
    DoAutoSize(false);
}

void TfxMenuBar::SetShortCuts(bool value)
{
    shortCuts_ = value;
    if (value || !menu_)
        return;
    for (int i = 0; i < menu_->Items()->Count(); ++i) {
        TMenuItem* item = menu_->Items()->Items(i);
        TToolButton* button = nullptr;
        if (FindButtonByMenuItem(item, button))
            button->SetCaption(QString(item->Caption()).remove(u'&'));
    }
}

bool TfxMenuBar::FindButtonByMenuItem(TMenuItem* item, TToolButton*& button) const
{
    button = nullptr;
    for (int b = ButtonCount() - 1; b >= 0; --b)
        if (Buttons(b)->MenuItem() == item) {
            button = Buttons(b);
            return true;
        }
    return false;
}

void TfxMenuBar::SyncToSystemFont()
{
    const QFont menuFont = QApplication::font("QMenu");
    if (font() == menuFont || syncing_)
        return;
    syncing_ = true;
    setFont(menuFont);
    syncing_ = false;
}

bool TfxMenuBar::IsShortCut(TShortCut shortCut)
{
    return menu_ && menu_->IsShortCut(shortCut);
}

bool TfxMenuBar::IsPropStored(const QString& name) const
{
    static const QStringList notStored = {"Font", "ParentFont", "Wrapable"};
    return !notStored.contains(name);
}

bool TfxMenuBar::event(QEvent* e)
{
    if (e->type() == QEvent::ApplicationFontChange) {
        const bool done = TfxToolBar::event(e);
        SyncToSystemFont();
        return done;
    }
    return TfxToolBar::event(e);
}

// ---- image lists ----------------------------------------------------------------------------------------------------
TCustomImageList* IL_Create(QObject* owner, int width, int height)
{
    auto* list = new TImageList(owner);
    list->SetWidth(width);
    list->SetHeight(height);
    return list;
}

namespace {
TColor transparentColorOf(const QImage& image)
{
    return FromQColor(image.pixelColor(0, image.height() - 1));
}
}  // namespace

bool IL_AddResBitmap(TCustomImageList* list, HMODULE instance, const QString& name)
{
    const QImage image = LoadBitmapResource(name, instance);
    if (image.isNull())
        return false;
    list->AddMasked(image, transparentColorOf(image));
    return true;
}

void IL_AddResImages(TCustomImageList* list, HMODULE instance, TResType resType, const QString& names,
                     const QString&)
{
    int pos = 1;
    QString name;
    while (ExtractStr(names, pos, TSysCharSet{u';'}, name)) {
        const QImage image = LoadBitmapResource(name, instance);
        if (image.isNull())
            throw Exception(QStringLiteral("[IL_AddResImages]\rResource not found: %1").arg(name));
        const QImage sized = image.size() == QSize(list->Width(), list->Height())
                                 ? image
                                 : image.scaled(list->Width(), list->Height());
        if (resType == rtBitmap)
            list->AddMasked(sized, transparentColorOf(sized));
        else if (resType == rtIcon)
            list->Add(sized);
    }
}

int IL_AddIcon(TCustomImageList* list, HMODULE instance, const QString& name)
{
    const QImage image = LoadBitmapResource(name, instance);
    if (image.isNull())
        return -1;
    return list->Add(image.scaled(list->Width(), list->Height()));
}

bool IL_InstLoadResource(TCustomImageList* list, HMODULE instance, const QString& name, TResType,
                         TColor maskColor, int)
{
    const QImage strip = LoadBitmapResource(name, instance);
    if (strip.isNull())
        return false;
    // The strip holds 16-pixel images; each is drawn at the list's size.
    for (int x = 0; x + 16 <= strip.width(); x += 16) {
        QImage image = strip.copy(x, 0, 16, strip.height());
        if (image.size() != QSize(list->Width(), list->Height()))
            image = image.scaled(list->Width(), list->Height());
        list->AddMasked(image, maskColor);
    }
    return true;
}

// ---- pages ----------------------------------------------------------------------------------------------------------
void Pages_TabSpacing(TPageControl* pageControl, int n)
{
    const QString spaces(qMax(0, n), u' ');
    for (int i = 0; i < pageControl->PageCount(); ++i) {
        TTabSheet* page = pageControl->Pages(i);
        page->SetCaption(spaces + page->Caption() + spaces);
    }
}

void Pages_InitTabs(TPageControl* pageControl, const QList<TTabSheet*>& pages, bool tabVisible)
{
    for (int i = 0; i < pageControl->PageCount(); ++i) {
        pageControl->Pages(i)->SetTabVisible(false);
        pageControl->Pages(i)->setEnabled(false);
    }
    for (int i = 0; i < pages.size(); ++i) {
        pages[i]->SetPageIndex(i);
        pages[i]->setEnabled(true);
        pages[i]->SetTabVisible(tabVisible);
    }
}

// ---- tool bar buttons -----------------------------------------------------------------------------------------------
TToolButton* TB_AddAction(TToolBar* toolBar, TCustomAction* action, int position)
{
    auto* button = new TToolButton(toolBar);
    if (!action || action->text() == QLatin1String("-"))
        button->SetStyle(tbsSeparator);
    else
        button->SetAction(action);
    // Just after the button at that position (the last one when there are fewer).
    const int count = toolBar->ButtonCount();
    const int after = count == 0 ? -1 : qMin(position, count - 1);
    button->SetToolBar(toolBar, after + 1);
    return button;
}

void TB_AddActions(TToolBar* toolBar, const QList<TCustomAction*>& actions, int position)
{
    toolBar->SetImages(ActionImages()->GetImages());
    if (position < 0)
        position = toolBar->ButtonCount() - 1;
    for (TCustomAction* action : actions)
        TB_AddAction(toolBar, action, position++);
    toolBar->update();
}

void TB_AddActions(TToolBar* toolBar, TActionList* actionList, const QString& categories, int position)
{
    QList<TCustomAction*> actions;
    int pos = 1;
    QString category;
    while (ExtractStr(categories, pos, TSysCharSet{u';'}, category))
        for (int i = 0; i < actionList->ActionCount(); ++i)
            if (auto* a = qobject_cast<TCustomAction*>(actionList->Actions(i));
                a && a->Category().compare(category, Qt::CaseInsensitive) == 0)
                actions.append(a);
    TB_AddActions(toolBar, actions, position);
}

TToolButton* TB_FindAction(TToolBar* toolBar, QAction* action)
{
    for (int i = 0; i < toolBar->ButtonCount(); ++i)
        if (toolBar->Buttons(i)->Action() == action)
            return toolBar->Buttons(i);
    return nullptr;
}

// ---- tree views -----------------------------------------------------------------------------------------------------
TTreeNode* TV_GetSelected(TCustomTreeView* treeView)
{
    if (TreeView_GetCount(treeView) == 0)
        throw Exception(QStringLiteral("Нет данных в списке"));
    TTreeNode* node = treeView->Selected();
    if (!node)
        throw Exception(QStringLiteral("Укажите элемент в списке"));
    return node;
}

bool TV_CheckRecurse(TTreeNode* node, TTreeNode* other)
{
    for (TTreeNode* n = node; n; n = n->Parent())
        if (n == other)
            return false;
    return true;
}

void TV_NodeProc(TCustomTreeView* treeView, const TTVNodeProc& proc, void* data, bool checkedOnly,
                 bool halfChecked, bool fullChecked, bool skipChecked)
{
    TTreeNode* node = treeView->Items().GetFirstNode();
    while (node) {
        const TTreeNodeCheckState state = TfxCustomTreeView::GetCheckState(node);
        bool visit = true;
        if (checkedOnly) {
            if (state == chkNone)
                visit = false;
            else if (node->HasChildren())
                visit = (state == chkGray && halfChecked) || (state == chkFull && fullChecked);
        }
        if (visit && !proc(node, data))
            return;
        if (skipChecked && state == chkFull && node->HasChildren()) {
            // Past the node's whole subtree.
            TTreeNode* n = node;
            while (n && !n->getNextSibling())
                n = n->Parent();
            node = n ? n->getNextSibling() : nullptr;
        } else {
            node = node->GetNext();
        }
    }
}

void TV_DrawValue(TCustomTreeView* sender, TTreeNode* node, TCustomDrawState state, TCustomDrawStage stage)
{
    const QString text = node->Text();
    const qsizetype colon = text.indexOf(u':');
    TCanvas* c = sender->Canvas();
    if (colon < 0 || !c)
        return;
    if (stage == cdPrePaint) {
        c->Font.setBold(true);
        return;
    }
    if (stage != cdPostPaint)
        return;
    TRect r = node->DisplayRect(true);
    const bool selected = state.Contains(cdsSelected);
    c->Brush.Style = bsSolid;
    c->Brush.Color = selected && sender->hasFocus() ? clHighlight : clWindow;
    c->FontColor = selected && sender->hasFocus() ? clHighlightText : clWindowText;
    c->FillRect(r);
    c->Brush.Style = bsClear;
    TRect t(r.Left + 3, r.Top, r.Right - 3, r.Bottom);
    const QString name = text.left(colon + 1);
    c->Font.setBold(false);
    c->DrawText(t, name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, true);
    t.Left += c->TextWidth(name);
    c->Font.setBold(true);
    c->DrawText(t, text.mid(colon + 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, true);
    if (state.Contains(cdsFocused)) {
        c->Painter()->setPen(QPen(ToQColor(clHighlightText), 1, Qt::DotLine));
        c->Painter()->drawRect(r.ToQRect().adjusted(0, 0, -1, -1));
    }
}

// ---- list views -----------------------------------------------------------------------------------------------------
void LV_FirstFocus(TListView* listView)
{
    if (TListItem* item = listView->Items().Item(0)) {
        item->SetFocused(true);
        item->SetSelected(true);
    }
}

void LV_MoveFocused(TListView* listView, int index)
{
    TListItem* item = listView->ItemFocused();
    const int count = listView->Items().Count();
    if (!item || index < 0 || index >= count)
        return;
    const int from = item->Index();
    TListItem* copy = listView->Items().Insert(from < index ? index + 1 : index);
    for (int c = 0; c < item->columnCount(); ++c)
        copy->setText(c, item->text(c));
    copy->setData(0, Qt::CheckStateRole, item->data(0, Qt::CheckStateRole));
    copy->ImageIndex = item->ImageIndex;
    copy->Data = item->Data;
    delete item;
    copy->SetFocused(true);
    copy->SetSelected(true);
}

void LV_DrawItemFocused(TListView* listView, TListItem* item, TCustomDrawStateLVSet, bool& defaultDraw,
                        bool firstColumnOnly)
{
    defaultDraw = false;
    TCanvas* c = listView->Canvas();
    if (!c)
        return;
    const TRect bounds = item->DisplayRect(drBounds);
    const bool focused = listView->hasFocus() && listView->ItemFocused() == item;
    const bool editing = listView->IsEditing();
    const bool rowSelect = listView->RowSelect();
    const TRect label = item->DisplayRect(drLabel);
    const TRect select = item->DisplayRect(drSelectBounds);
    if (listView->Checkboxes()) {
        const TRect area(bounds.Left, bounds.Top, label.Left, bounds.Bottom);
        c->Brush.Color = listView->Color();
        c->FillRect(area);
        const int size = listView->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        TRect box = CenterRect(area, size, size);
        box.Inflate(1, 1);
        DrawCheckBox(c, box, item->Checked(), false, false);
    }
    const bool highlight = focused && (!editing || rowSelect);
    static const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    int left = label.Left;
    TRect focusRect;
    for (int col = 0; col < listView->ColumnCount(); ++col) {
        const int colLeft = col == 0 ? bounds.Left : left;
        const int right = qMin(colLeft + ListView_GetColumnWidth(listView, col), bounds.Right);
        const QString text = col == 0 ? (editing && focused ? QString() : item->Caption()) : item->SubItems().value(col - 1);
        TRect cell = col == 0 ? label : TRect(colLeft, bounds.Top, right, bounds.Bottom);
        left = right;
        const bool lit = highlight && (col == 0 || (!firstColumnOnly && rowSelect));
        TRect textCell = cell;
        if (lit && col == 0 && !rowSelect && !firstColumnOnly) {
            // Only the icon and label are highlighted; the rest of the first column is plain.
            c->Brush.Color = listView->Color();
            c->FillRect(cell);
            textCell = select;
        }
        c->Brush.Style = bsSolid;
        c->Brush.Color = lit ? clHighlight : listView->Color();
        c->FontColor = lit ? clHighlightText : clWindowText;
        c->FillRect(textCell);
        c->Brush.Style = bsClear;
        c->DrawText(TRect(textCell.Left + 2, textCell.Top, textCell.Right - 2, textCell.Bottom), text,
                    align[listView->Column(col).Alignment] | Qt::AlignVCenter | Qt::TextSingleLine, true);
        if (focused && focusRect.IsEmpty() && (firstColumnOnly ? col == 0 : !rowSelect))
            focusRect = textCell;
    }
    if (focused && rowSelect && !firstColumnOnly)
        focusRect = TRect(label.Left, bounds.Top, bounds.Right, bounds.Bottom);
    if (focused && !focusRect.IsEmpty()) {
        c->Painter()->setPen(QPen(ToQColor(clHighlightText), 1, Qt::DotLine));
        c->Painter()->setBrush(Qt::NoBrush);
        c->Painter()->drawRect(focusRect.ToQRect().adjusted(0, 0, -1, -1));
    }
}

// ---- status bars ----------------------------------------------------------------------------------------------------
void StatusBar_Clear(TStatusBar* statusBar)
{
    for (int i = 0; i < statusBar->Panels()->Count(); ++i)
        statusBar->Panels()->Items(i)->SetText(QString());
}

void StatusBar_ResizeOnText(TStatusBar* statusBar, int index, const QString& text)
{
    while (statusBar->Panels()->Count() <= index)
        statusBar->Panels()->Add();
    TStatusPanel* panel = statusBar->Panels()->Items(index);
    panel->SetWidth(text.isEmpty() ? 0 : QFontMetrics(statusBar->font()).horizontalAdvance(text) + 8);
    panel->SetText(text);
}

void StatusBar_PaintTxt(TStatusBar* statusBar, int index, TRect& rect, const QString& text, bool red, bool bold)
{
    TCanvas* c = statusBar->Canvas();
    if (!c)
        return;
    c->Font = statusBar->font();
    PaintTxt(c, index, rect, text, red, bold, taLeftJustify);
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxPageControl, TfxTreeView, TfxToolBar, TfxMenuBar, TfxMenuToolButton>();
    return true;
}();

void startComCtrlsUnit()
{
    RegisterBitmapResource(selfModule(), QStringLiteral("TV_CHECKBOXES"), std::function<QImage()>(makeTreeCheckBoxes));
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(startComCtrlsUnit)
