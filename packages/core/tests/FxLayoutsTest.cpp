// The layout grid places controls by the gaps its own font gives, shares extra space, scrolls, reads and writes its
// panels in form resources, paints frame lines and captions, lets the user drag a control's edge, and merges panels.
#include "FxLayoutMerge.h"
#include "FxSB.h"
#include "fxStdCtrls.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// A form with one grid filling it; controls are made by name and put into panels of the grid.
struct GridForm {
    TForm form;
    TfxLayoutGrid* grid = new TfxLayoutGrid(&form);

    GridForm(int w = 400, int h = 300)
    {
        form.setObjectName("Form1");
        SetComponentName(grid, "lg");
        form.resize(w, h);
        grid->resize(w, h);
    }
    template <class T = TEdit>
    T* control(const QString& name, int w = 100, int h = 21)
    {
        auto* c = new T(&form);
        SetComponentName(c, name);
        c->resize(w, h);
        return c;
    }
    TfxLayoutPanel* put(TfxLayoutPanel* parent, QWidget* c)
    {
        TfxLayoutPanel* p = parent->Panels()->Add();
        p->SetControl(c);
        return p;
    }
    void show()
    {
        form.show();
        QApplication::processEvents();
    }
    int CX() const { return grid->GetCX(); }
    int CY() const { return grid->GetCY(); }
    int CH() const { return grid->GetCH(); }
    int CW() const { return grid->GetCW(); }
};

const char* kResource = R"(object Form1: TForm
  object lg: TfxLayoutGrid
    Left = 0
    Top = 0
    Width = 400
    Height = 300
    Layout.Panels = <
      item
        Caption = '&Sender'
        Name = 'pSender'
        BlockMode = xbmRows
        Grouping = True
        Panels = <
          item
            Control = edName
            AutoWidth = True
          end
          item
            Control = edCity
          end>
      end
      item
        Name = 'pButtons'
        BlockMode = xbmRows
        Attributes.HAlign = xhaRight
        Panels = <
          item
            Control = btOk
          end>
      end>
    ver_sign = 'TfxLayoutGrid_v1'
  end
  object edName: TEdit
  end
  object edCity: TEdit
  end
  object btOk: TButton
    Caption = 'OK'
  end
end
)";
}  // namespace

TEST(FxLayouts, FontMetricsAndGapsFollowTheGridsFont)
{
    GridForm f;
    QFont font = f.grid->font();
    font.setPixelSize(13);
    f.grid->setFont(font);
    const TTextMetric tm = GetTextMetrics(f.grid->font());
    EXPECT_EQ(f.CH(), tm.tmHeight);
    EXPECT_EQ(f.CW(), tm.tmAveCharWidth + 1);
    EXPECT_EQ(f.CX(), ((f.CW() * 3 + 1) / 2) & ~1);
    EXPECT_EQ(f.CY(), (tm.tmHeight + 1) / 2);
    struct Case {
        int kind, x, y;
    };
    for (const Case& c : {Case{0, f.CX(), f.CX()}, Case{1, (f.CX() + 1) / 2, (f.CY() + 1) / 2},
                          Case{2, (f.CX() + 1) / 4, (f.CY() + 1) / 4}, Case{7, 0, 0}}) {
        EXPECT_EQ(f.grid->GetGapX(c.kind), c.x) << c.kind;
        EXPECT_EQ(f.grid->GetGapY(c.kind), c.y) << c.kind;
    }
}

// Padding between neighbours of a group: frame lines, edit-like pairs and other pairs.
TEST(FxLayouts, StackedControlsGetThePaddingOfTheirNeighbours)
{
    GridForm f;
    TEdit* a = f.control("edA");
    TEdit* b = f.control("edB");
    auto* ok = f.control<TButton>("btOk", 75, 25);
    TfxLayoutPanel* pa = f.put(f.grid->Layout(), a);
    TfxLayoutPanel* pb = f.put(f.grid->Layout(), b);
    TfxLayoutPanel* pok = f.put(f.grid->Layout(), ok);
    f.show();
    const int cx = f.CX(), edits = (f.CY() + 1) / 2, other = qMax(1, (f.CY() + 1) / 4);
    struct Case {
        TfxLayoutPanel* panel;
        int left, top, right, bottom;
    };
    for (const Case& c : {Case{pa, cx, cx, cx, edits}, Case{pb, cx, edits, cx, other}, Case{pok, cx, other, cx, cx}}) {
        SCOPED_TRACE(c.panel->Control()->objectName().toStdString());
        EXPECT_EQ(c.panel->PaddingSize(xbeLeft), c.left);
        EXPECT_EQ(c.panel->PaddingSize(xbeTop), c.top);
        EXPECT_EQ(c.panel->PaddingSize(xbeRight), c.right);
        EXPECT_EQ(c.panel->PaddingSize(xbeBottom), c.bottom);
    }
    EXPECT_EQ(a->pos(), QPoint(cx, cx));
    EXPECT_EQ(b->pos(), QPoint(cx, cx + 21 + 2 * edits));
    EXPECT_EQ(ok->pos(), QPoint(cx, b->y() + 21 + 2 * other));
    EXPECT_EQ(f.grid->NaturalHeight(), ok->y() + 25 + cx);
    EXPECT_EQ(f.grid->NaturalWidth(), cx + 100 + cx);
    // Tab order is layout order.
    EXPECT_EQ(ControlTabOrder(a), 0);
    EXPECT_EQ(ControlTabOrder(b), 1);
    EXPECT_EQ(ControlTabOrder(ok), 2);
}

TEST(FxLayouts, OutsideAGroupTheOuterEdgeGetsNoPadding)
{
    GridForm f;
    f.grid->Layout()->SetGrouping(false);
    TEdit* a = f.control("edA");
    TfxLayoutPanel* pa = f.put(f.grid->Layout(), a);
    f.show();
    for (TfxBorderEdge e : {xbeLeft, xbeTop, xbeRight, xbeBottom})
        EXPECT_EQ(pa->PaddingSize(e), 0) << e;
    EXPECT_EQ(a->pos(), QPoint(0, 0));
}

TEST(FxLayouts, CaptionsAddTheirBandToTheTopPadding)
{
    GridForm f;
    TfxLayoutPanel* block = f.grid->Panels()->Add();
    block->SetCaption("Group");
    TEdit* inner = f.control("edInner");
    f.put(block, inner);
    TEdit* a = f.control("edA");
    TfxLayoutPanel* pa = f.put(f.grid->Layout(), a);
    pa->SetCaption("Own");
    f.show();
    EXPECT_EQ(block->PaddingSize(xbeTop), f.CH() + 2);
    EXPECT_EQ(pa->PaddingSize(xbeTop), f.CH() + 2 + f.CY());
    EXPECT_EQ(a->y(), pa->Top() + f.CH() + 2 + f.CY());
    EXPECT_EQ(inner->y(), block->Top() + f.CH() + 2 + f.CX());
}

TEST(FxLayouts, AutoWidthPanelsShareTheExtraWidth)
{
    GridForm f(500, 200);
    TfxLayoutPanel* row = f.grid->Panels()->Add();
    row->SetBlockMode(xbmCols);
    TEdit* fixed = f.control("edFixed", 100);
    TEdit* one = f.control("edOne", 60);
    TEdit* two = f.control("edTwo", 120);
    f.put(row, fixed);
    TfxLayoutPanel* p1 = f.put(row, one);
    p1->SetAutoWidth(true);
    f.show();
    // One auto-width control takes everything the fixed one leaves.
    const int client = f.grid->ClientWidth() - 1;
    EXPECT_EQ(p1->Left() + p1->Width(), client);
    EXPECT_EQ(one->width(), p1->Width() - p1->Padding_W());

    TfxLayoutPanel* p2 = f.put(row, two);
    p2->SetAutoWidth(true);  // takes effect at the next layout run
    f.grid->LayoutChanged();
    // Two share it in proportion to their stretchable widths (60 : 120).
    const int extra = client - f.grid->NaturalWidth();
    EXPECT_EQ(one->width() - 60, qRound(60.0 * extra / 180));
    EXPECT_EQ(two->width() - 120, qRound(120.0 * extra / 180));
    EXPECT_EQ(p2->Left() + p2->Width(), client);
}

TEST(FxLayouts, AConstrainedControlKeepsItsMaximumAfterOneExtraPass)
{
    GridForm f;
    TEdit* e = f.control("edMax", 40);
    e->setMaximumWidth(80);
    TfxLayoutPanel* p = f.put(f.grid->Layout(), e);
    p->SetAutoWidth(true);
    int runs = 0;
    f.grid->OnLayoutChanged = [&](QObject*) { ++runs; };
    f.show();
    runs = 0;
    f.grid->LayoutChanged();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(e->width(), 80);
    EXPECT_EQ(ControlTabOrder(e), 0);
}

TEST(FxLayouts, ALabelOnTheLeftWiderThanTheIndentPushesTheEdit)
{
    GridForm f;
    auto* wide = f.control<TfxEdit>("edWide");
    wide->Lab()->SetCaption("A rather long caption");
    wide->Lab()->SetPosition(lpLeft);
    wide->Lab()->SetVisible(true);
    auto* narrow = f.control<TfxEdit>("edNarrow");
    narrow->Lab()->SetCaption("N");
    narrow->Lab()->SetPosition(lpLeft);
    narrow->Lab()->SetVisible(true);
    TfxLayoutPanel* pw = f.put(f.grid->Layout(), wide);
    TfxLayoutPanel* pn = f.put(f.grid->Layout(), narrow);
    pw->SetIndent(2);
    pn->SetIndent(20);
    f.show();
    const int labelW = wide->Lab()->Label()->width() + wide->Lab()->GetSpacing();
    EXPECT_EQ(wide->x(), pw->GetClientRect().Left + labelW);
    EXPECT_EQ(narrow->x(), pn->GetClientRect().Left + 20 * (f.CW() + 1));
    // The label stays left of its edit.
    EXPECT_LT(wide->Lab()->Label()->geometry().right(), wide->x());
    saveScreenshot(&f.form, "layout_labels");
}

TEST(FxLayouts, ScrollBarsShowOnlyWhenAllowed)
{
    for (TScrollStyle style : {ssBoth, ssNone}) {
        GridForm f(150, 80);
        f.grid->SetScrollBars(style);
        for (int i = 0; i < 6; ++i)
            f.put(f.grid->Layout(), f.control(QStringLiteral("ed%1").arg(i), 200));
        f.show();
        EXPECT_EQ(ScrollBarVisible(f.grid, SB_VERT), style == ssBoth);
        EXPECT_EQ(ScrollBarVisible(f.grid, SB_HORZ), style == ssBoth);
        // The edge indicator below shows while content lies beyond it.
        EXPECT_EQ(f.grid->Edge(xbeBottom)->isVisible(), style == ssBoth);
        EXPECT_FALSE(f.grid->Edge(xbeTop)->isVisible());
    }
}

TEST(FxLayouts, HiddenControlsTakeNoPlaceUntilShownAgain)
{
    GridForm f;
    TEdit* a = f.control("edA");
    TEdit* b = f.control("edB");
    f.put(f.grid->Layout(), a);
    TfxLayoutPanel* pb = f.put(f.grid->Layout(), b);
    f.grid->Layout()->ShowControls(false);
    f.show();
    EXPECT_EQ(f.grid->NaturalHeight(), 0);
    EXPECT_FALSE(pb->Showing());
    b->setVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(pb->Showing());
    EXPECT_EQ(b->pos(), QPoint(f.CX(), f.CX()));
    EXPECT_EQ(f.grid->NaturalHeight(), f.CX() + 21 + f.CX());
    EXPECT_EQ(ControlTabOrder(b) < ControlTabOrder(a) || !ControlVisible(a), true);
}

TEST(FxLayouts, FindByNameOfAMissingPanelRaisesTheText)
{
    GridForm f;
    TfxLayoutPanel* p = f.grid->Panels()->Add();
    p->SetName("Inner");
    TfxLayoutPanel* found = nullptr;
    EXPECT_TRUE(f.grid->Layout()->FindByName("INNER", found));
    EXPECT_EQ(found, p);
    EXPECT_FALSE(f.grid->Layout()->FindByName("missing", found));
    try {
        f.grid->Layout()->FindByName("missing");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Layout: panel \"missing\" not found");
    }
}

TEST(FxLayouts, FormResourcesKeepThePanelTree)
{
    TForm form;
    ReadComponentRes(&form, kResource);
    auto* grid = qobject_cast<TfxLayoutGrid*>(FindComponent(&form, "lg"));
    ASSERT_TRUE(grid);
    TfxLayoutPanel* sender = grid->Layout()->FindByName("pSender");
    ASSERT_EQ(sender->ChildCount(), 2);
    auto* name = qobject_cast<QWidget*>(FindComponent(&form, "edName"));
    auto* ok = qobject_cast<QWidget*>(FindComponent(&form, "btOk"));
    EXPECT_EQ(sender->Child(0)->Control(), name);
    EXPECT_EQ(name->parentWidget(), grid);
    EXPECT_TRUE(sender->Child(0)->AutoWidth());
    form.show();
    QApplication::processEvents();
    // The button sits at the right of the client area, the auto-width edit fills the group.
    EXPECT_EQ(ok->x() + ok->width(), grid->ClientWidth() - 1 - grid->GetCX());
    EXPECT_EQ(name->x() + name->width(), grid->ClientWidth() - 1 - grid->GetCX());
    // Written back: the same tree under Layout.Panels, and the version mark.
    const QString text = WriteComponentRes(&form);
    EXPECT_TRUE(text.contains("ver_sign = 'TfxLayoutGrid_v1'")) << text.toStdString();
    EXPECT_TRUE(text.contains("Layout.Panels = <")) << text.toStdString();
    TForm copy;
    ReadComponentRes(&copy, text);
    EXPECT_EQ(WriteComponentRes(&copy), text);
}

TEST(FxLayouts, AResourceNamingAMissingControlLeavesThePanelsAsTheyWere)
{
    TForm form;
    ReadComponentRes(&form, kResource);
    auto* grid = qobject_cast<TfxLayoutGrid*>(FindComponent(&form, "lg"));
    const QString before = WriteComponentRes(&form);
    const QString bad = QString(R"(object Form1: TForm
  object lg: TfxLayoutGrid
    Layout.Panels = <
      item
        Name = 'pOther'
        Control = edMissing
      end>
  end
end
)");
    try {
        ReadComponentRes(&form, bad);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains("Unknown component reference edMissing")) << e.Message().toStdString();
    }
    EXPECT_EQ(WriteComponentRes(&form), before);
    TfxLayoutPanel* p = nullptr;
    EXPECT_TRUE(grid->Layout()->FindByName("pSender", p));
    EXPECT_FALSE(grid->Layout()->FindByName("pOther", p));
    // The restored tree still lays out.
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(qobject_cast<QWidget*>(FindComponent(&form, "edName"))->x(), grid->GetCX());
}

TEST(FxLayouts, DraggingAnEdgeResizesTheControl)
{
    struct Case {
        TfxLayoutResizeMode mode;
        TfxBorderEdge edge;
        QPoint move;
        QSize grow;
    };
    for (const Case& c : {Case{xrmVertical, xbeBottom, {0, 12}, {0, 12}}, Case{xrmHorizontal, xbeLeft, {-12, 0}, {12, 0}}}) {
        GridForm f;
        TfxLayoutPanel* pad = f.grid->Panels()->Add();
        pad->SetIndent(4);
        auto* m = f.control<TfxMemo>("mm", 120, 60);
        TfxLayoutPanel* p = f.put(pad, m);
        p->SetResizeMode(c.mode);
        f.show();
        const QSize before = m->size();
        const TRect line = f.grid->Splitter()->CalcLineRect(p, c.edge);
        const QPoint at((line.Left + line.Right) / 2, (line.Top + line.Bottom) / 2);
        QTest::mouseMove(f.grid, at);
        EXPECT_EQ(f.grid->cursor().shape(), c.edge == xbeBottom ? Qt::SplitVCursor : Qt::SplitHCursor);
        QTest::mousePress(f.grid, Qt::LeftButton, {}, at);
        QTest::mouseMove(f.grid, at + c.move);
        EXPECT_TRUE(f.grid->Splitter()->Active());
        QTest::mouseRelease(f.grid, Qt::LeftButton, {}, at + c.move);
        QApplication::processEvents();
        EXPECT_EQ(m->size(), before + c.grow);
        EXPECT_FALSE(f.grid->Splitter()->Active());
    }
}

TEST(FxLayouts, MergeMovesPanelsIntoAnotherLayout)
{
    GridForm host, frame;
    TEdit* h1 = host.control("edHost1");
    TEdit* h2 = host.control("edHost2");
    host.put(host.grid->Layout(), h1);
    host.put(host.grid->Layout(), h2);
    TfxLayoutPanel* block = frame.grid->Panels()->Add();
    block->SetName("frameBlock");
    TEdit* s1 = frame.control("edFrame1");
    TEdit* s2 = frame.control("edFrame2");
    frame.put(block, s1);
    frame.put(block, s2);
    host.show();

    TfxLayoutMergeSchema schema;
    TfxLayoutMergeItem* item = schema.Items()->Add();
    item->SetSourcePoint(s1);
    item->TargetPointName = "edHost1";
    schema.SetTargetGrid(host.grid);

    // Bad shifts and targets: the texts, and nothing moves.
    struct Bad {
        QString sourceShift, targetName, text;
    };
    for (const Bad& b : {Bad{"parent.sideways", "edHost1", "TfxLayoutMergeItem: invalid shift \"edFrame1:parent.sideways\""},
                         Bad{"root", "edNone", "TfxLayoutMergeSchema: TargetPoint  = nil"}}) {
        item->SourceShift = b.sourceShift;
        item->TargetPointName = b.targetName;
        try {
            schema.Apply(true);
            ADD_FAILURE() << b.text.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), b.text);
        }
        EXPECT_EQ(s1->parentWidget(), frame.grid);
        EXPECT_EQ(host.grid->Panels()->Count(), 2);
        EXPECT_EQ(frame.grid->Panels()->Count(), 1);
    }

    item->SourceShift = "root";
    item->TargetPointName = "edHost1";
    schema.Apply(true);
    QApplication::processEvents();
    ASSERT_EQ(host.grid->Panels()->Count(), 3);
    TfxLayoutPanel* moved = host.grid->Panels()->Items(1);
    EXPECT_EQ(moved->Name(), "frameBlock");
    EXPECT_EQ(moved->ChildCount(), 2);
    EXPECT_EQ(s1->parentWidget(), host.grid);
    EXPECT_EQ(s2->parentWidget(), host.grid);
    EXPECT_EQ(frame.grid->Panels()->Count(), 0);
    EXPECT_GT(s1->y(), h1->y());
    EXPECT_LT(s2->y(), h2->y());
    EXPECT_EQ(ControlTabOrder(s1), 1);

    // A position taken in the layout puts the control back after it went elsewhere.
    IPtr<IControlPos> pos;
    GetControlPos(s2, pos);
    TfxLayoutPanel* p = nullptr;
    host.grid->Layout()->FindControl(h2, p);
    p->SetControl(s2);
    EXPECT_FALSE(moved->Child(1)->Control());
    EXPECT_TRUE(pos->Restore());
    EXPECT_EQ(moved->Child(1)->Control(), s2);

    // Apply(False) only hides the source's controls.
    TfxLayoutMergeItem* hide = schema.Items()->Add();
    hide->SetSourcePoint(h1);
    hide->SourceShift = "";
    schema.Items()->Delete(0);
    schema.Apply(false);
    EXPECT_FALSE(ControlVisible(h1));
    EXPECT_EQ(h1->parentWidget(), host.grid);
}

TEST(FxLayouts, CaptionAcceleratorFocusesTheGroup)
{
    TForm form;
    ReadComponentRes(&form, kResource);
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    auto* ok = qobject_cast<QWidget*>(FindComponent(&form, "btOk"));
    ok->setFocus();
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), FindComponent(&form, "edName"));
}

TEST(FxLayouts, GroupedLayoutScreenshot)
{
    GridForm f(360, 230);
    TfxLayoutPanel* cols = f.grid->Panels()->Add();
    cols->SetBlockMode(xbmCols);
    TfxLayoutPanel* left = cols->Panels()->Add();
    left->SetCaption("&Sender");
    left->SetGrouping(true);
    TfxLayoutPanel* right = cols->Panels()->Add();
    right->SetCaption("Receiver");
    right->SetGrouping(true);
    right->SetAutoWidth(true);
    for (int i = 0; i < 3; ++i) {
        f.put(left, f.control(QStringLiteral("edL%1").arg(i), 110));
        TfxLayoutPanel* p = f.put(right, f.control(QStringLiteral("edR%1").arg(i), 90));
        p->SetAutoWidth(true);
    }
    TfxLayoutPanel* buttons = f.grid->Panels()->Add();
    buttons->SetBlockMode(xbmCols);
    auto* ok = f.control<TButton>("btOk", 75, 25);
    ok->setText("OK");
    auto* cancel = f.control<TButton>("btCancel", 75, 25);
    cancel->setText("Cancel");
    f.put(buttons, ok);
    f.put(buttons, cancel);
    f.show();
    saveScreenshot(&f.form, "layout_grouped");
    // The groups share their inner frame line; the caption tabs sit on the groups' top-left corners.
    EXPECT_EQ(left->Left() + left->Width(), right->Left());
    EXPECT_EQ(cancel->x(), ok->x() + ok->width() + 2 * qMax(1, (f.CX() + 1) / 4));
    const QImage shot = f.grid->grab().toImage();
    const QRgb line = ToQColor(DrawTheme()->FaceDkColor()).rgb();
    EXPECT_EQ(shot.pixel(right->Left(), right->Top() + right->Height() / 2), line);
    EXPECT_EQ(shot.pixel(left->Left(), left->Top() + left->Height() / 2), line);
}
