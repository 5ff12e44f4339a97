#include "AppServ.h"
#include "RTTIUtils.h"
#include "fxActions.h"
#include "fxDraw.h"
#include "fxMenus.h"
#include "FormsTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// An action class derived from TCustomAction: shown even without a handler.
class TTestDerivedAction : public TCustomAction {
    Q_OBJECT
public:
    using TCustomAction::TCustomAction;
};

// A form with an action list and a main menu, as a host or a view.
struct Screen {
    TfxForm form;
    TActionList* list = new TActionList(&form);
    TMainMenu* menu = new TMainMenu(&form);

    TAction* action(const QString& name, const QString& category, bool handler = true, const QString& caption = {})
    {
        auto* a = new TAction(&form);
        SetComponentName(a, name);
        a->SetCategory(category);
        a->setText(caption.isEmpty() ? name : caption);
        if (handler)
            a->OnExecute = [](QObject*) {};
        list->AddAction(a);
        return a;
    }
    TMenuItem* item(TMenuItem* parent, const QString& name)
    {
        auto* i = new TMenuItem(&form);
        SetComponentName(i, name);
        i->SetCaption(name);
        parent->Add(i);
        return i;
    }
};

QStringList captions(TMenuItem* item)
{
    QStringList out;
    for (int i = 0; i < item->Count(); ++i)
        out << item->Items(i)->Caption();
    return out;
}
}  // namespace

TEST(fxMenus, AddActionsByCategoriesInTheirOrder)
{
    Screen s;
    s.action("actB1", "B");
    s.action("actA1", "A");
    s.action("actX1", "X");
    s.action("actA2", "a");
    s.action("actNone", "");
    TMenuItem* root = s.menu->Items();
    TfxMenuPr::AddActions(root, s.list, "A;X", false, -1);
    EXPECT_EQ(captions(root), (QStringList{"actA1", "actA2", "actX1"})) << "a final one-character name counts";
    TfxMenuPr::AddActions(root, s.list, "B;;X", true, 1);
    EXPECT_EQ(captions(root), (QStringList{"actA1", "-", "actB1", "actNone", "actX1", "actA2", "actX1"}))
        << "an empty part adds the actions without a category";
}

TEST(fxMenus, WhichActionsMakeItems)
{
    Screen s;
    TAction* plain = s.action("actPlain", "", false);
    auto* derived = new TTestDerivedAction(&s.form);
    derived->setText("derived");
    s.list->AddAction(derived);
    TAction* line = s.action("actLine", "", false, "-");
    TMenuItem* root = s.menu->Items();
    EXPECT_EQ(TfxMenuPr::AddAction(root, plain, -1), nullptr);
    EXPECT_NE(TfxMenuPr::AddAction(root, derived, -1), nullptr);
    TfxMenuPr::AddAction(root, line, -1);
    TfxMenuPr::AddAction(root, nullptr, 0);
    EXPECT_EQ(captions(root), (QStringList{"-", "derived", "-"}));
    EXPECT_TRUE(root->Items(0)->IsLine());
}

TEST(fxMenus, SubActionsBecomeASubMenu)
{
    Screen s;
    TAction* exportAct = s.action("actExport", "File", false);
    s.action("actExportXml", ">Export");
    s.action("actExportCsv", ">export");
    s.action("actOther", ">Other");
    TMenuItem* item = TfxMenuPr::AddAction(s.menu->Items(), exportAct, -1);
    ASSERT_TRUE(item);
    EXPECT_EQ(captions(item), (QStringList{"actExportXml", "actExportCsv"}));
    EXPECT_FALSE(exportAct->DisableIfNoHandler) << "the item stays enabled to open its sub-menu";
}

TEST(fxActions, RootCategoryFollowsReferencesAndStopsAtACycle)
{
    Screen s;
    s.action("Parent", "File");
    TAction* child = s.action("Child", ">Parent");
    TAction* grandChild = s.action("actGrand", ">Child");
    TAction* loopA = s.action("LoopA", ">LoopB");
    s.action("LoopB", ">LoopA");
    TAction* dangling = s.action("actDangling", ">Missing");
    QString root;
    TfxActionsPr::GetRootCatName(grandChild, root);
    EXPECT_EQ(root, "File");
    TfxActionsPr::GetRootCatName(child, root);
    EXPECT_EQ(root, "File");
    TfxActionsPr::GetRootCatName(dangling, root);
    EXPECT_EQ(root, ">Missing");
    TfxActionsPr::GetRootCatName(loopA, root);
    EXPECT_TRUE(root.startsWith(u'>'));
}

TEST(fxMenus, MergeAndUnmergeLeaveTheMainMenuAsItWas)
{
    Screen host;
    TMenuItem* mniFile = host.item(host.menu->Items(), "mniFile");
    host.item(mniFile, "mniExit");
    Screen view;
    view.action("actSave", "File");
    view.action("actPrint", "File");
    view.action("actNowhere", "Nowhere");
    Screen other;
    TAction* keep = other.action("actKeep", "File");
    TfxMenuPr::AddAction(mniFile, keep, -1);

    TfxMenuPr::MergeActions(&host.form, &view.form);
    EXPECT_EQ(captions(mniFile), (QStringList{"mniExit", "actKeep", "actSave", "actPrint"}));
    TfxMenuPr::UnmergeActions(&host.form, &view.form);
    EXPECT_EQ(captions(mniFile), (QStringList{"mniExit", "actKeep"})) << "items of other lists stay";
}

TEST(fxMenus, CopyFindAndDeleteItems)
{
    Screen s;
    TMenuItem* source = s.item(s.menu->Items(), "mniSource");
    TMenuItem* a = s.item(source, "mniA");
    s.item(a, "mniA1");
    s.item(source, "mniB");
    s.item(source, "mniC");
    TMenuItem* target = s.item(s.menu->Items(), "mniTarget");
    s.item(target, "mniT");
    TfxMenuPr::CopyItems(source, target, true, -1, 2, 0);
    EXPECT_EQ(captions(target), (QStringList{"mniT", "-", "mniA", "mniB"}));
    EXPECT_EQ(captions(target->Items(2)), QStringList{"mniA1"}) << "children are copied too";
    EXPECT_EQ(TfxMenuPr::FindItem(source, "MNIB"), source->Items(1));
    EXPECT_EQ(TfxMenuPr::FindItem(source, "mniZ"), nullptr);
    TfxMenuPr::DeleteItems(target, 1, 0);
    EXPECT_EQ(captions(target), QStringList{"mniT"});

    TAction* first = s.action("actFirst", "Cat");
    TAction* second = s.action("actSecond", "Cat");
    TfxMenuPr::AddActions(target, {first, second}, -1, false);
    EXPECT_EQ(TfxMenuPr::FindItemByCat(target, "cat", false)->Action(), first);
    EXPECT_EQ(TfxMenuPr::FindItemByCat(target, "cat", true)->Action(), second);
    EXPECT_EQ(TfxMenuPr::FindItemByActName(target, "actsecond")->Action(), second);
    TfxMenuPr::AddActionsAfter(target, first, {s.action("actMiddle", "")}, false);
    EXPECT_EQ(captions(target), (QStringList{"mniT", "actFirst", "actMiddle", "actSecond"}));
}

TEST(fxActions, ListRoutines)
{
    Screen s;
    TAction* a = s.action("actA", "Edit");
    TAction* b = s.action("actB", "edit", false);
    TAction* c = s.action("actC", "View");
    TfxActionsPr::HideList(s.list, "EDIT");
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(c->isVisible());
    AL_SetEnabledByVisible(s.list, 2, "");
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(c->isEnabled());
    TContainedAction* found = nullptr;
    EXPECT_TRUE(TfxActionsPr::FindAct(s.list, "ACTC", found));
    EXPECT_EQ(found, c);
    TfxActionsPr::SetVisible({a, c}, true);
    EXPECT_TRUE(a->isVisible());
    TfxActionsPr::FreeList(s.list, "Edit");
    EXPECT_EQ(s.list->ActionCount(), 1);
    EXPECT_EQ(s.list->Actions(0), c);
}

TEST(fxActions, SharedImagesByName)
{
    IPtr<IfxActionImages> images = ActionImages();
    EXPECT_EQ(images, ActionImages());
    EXPECT_EQ(images->GetImageIndex("B16NotYet", nullptr), -1);
    int index = 0;
    EXPECT_TRUE(images->IndexOf("b16notyet", index));
    EXPECT_EQ(index, -1);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    RegisterBitmapResource(HResInstance, "B16NotYet", picture);
    EXPECT_EQ(images->GetImageIndex("B16NotYet", nullptr), -1) << "answered from the list, not loaded again";
    const int count = images->GetImages()->Count();
    picture.setPixelColor(0, 0, QColor(255, 0, 255));
    const int added = images->AddBitmap("B16Save", picture);
    EXPECT_EQ(added, count);
    EXPECT_EQ(images->AddBitmap("b16save", picture), added) << "the same name keeps its image";
    EXPECT_EQ(images->GetImages()->GetImage(added).pixelColor(0, 0).alpha(), 0) << "magenta is transparent";
    EXPECT_EQ(images->GetImages()->GetImage(added).pixelColor(1, 1), QColor(Qt::red));
}

TEST(RTTIUtils, PropertiesByNameAndEnumerationEndings)
{
    TfxForm form;
    auto* label = new TLabel(&form);
    SetComponentName(label, "lblCaption");
    EXPECT_TRUE(Prop_SetEnumByEnds(label, "Alignment", "Center"));
    EXPECT_EQ(label->Alignment(), taCenter);
    EXPECT_TRUE(Prop_SetEnumByEnds(label, "Alignment", "justify")) << "the lowest value ending so";
    EXPECT_EQ(label->Alignment(), taLeftJustify);
    EXPECT_FALSE(Prop_SetEnumByEnds(label, "Alignment", "middle"));
    EXPECT_TRUE(SetOrdPropEx(label, "Alignment", 1, false));
    EXPECT_EQ(label->Alignment(), taRightJustify);
    EXPECT_FALSE(SetOrdPropEx(label, "NoSuchProp", 1, false));
    EXPECT_THROW(SetOrdPropEx(label, "NoSuchProp", 1, true), EPropertyError);
    EXPECT_THROW(Prop_FindInfo(label, "NoSuchProp"), EPropertyError);

    auto* edit = new TEdit(&form);
    label->SetFocusControl(edit);
    EXPECT_EQ(Prop_GetObjInst(label, "FocusControl", "TEdit"), edit);
    try {
        Prop_GetObjInst(label, "FocusControl", "TButton");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Prop_GetObjInst: Объект должен быть класса: TButton");
    }
    EXPECT_EQ(Prop_GetObjInst(label, "Caption", ""), nullptr);
    Prop_SetText(label, "Caption", "Имя");
    EXPECT_EQ(label->text(), "Имя");
}

TEST(RTTIUtils, EventsByMethodNameAndComponentsFromText)
{
    TTestFxForm form;
    SetComponentName(&form, "Form1");
    auto* button = new TButton(&form);
    SetComponentName(button, "btnGo");
    EXPECT_TRUE(TrySetEventProp(button, &form, "OnClick", "ToolBarMenu_Click") == false)
        << "ToolBarMenu_Click is not a published method";
    EXPECT_FALSE(TrySetEventProp(button, nullptr, "OnClick", "x"));
    EXPECT_FALSE(TrySetEventProp(button, &form, "OnNothing", "x"));

    ReadCompsFromText(&form, "object btnGo: TButton\n  Caption = 'Go'\nend\n"
                             "object actRun: TAction\n  Caption = 'Run'\n  Category = 'Tools'\nend\n");
    EXPECT_EQ(button->text(), "Go");
    auto* action = qobject_cast<TAction*>(FindComponent(&form, "actRun"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->Category(), "Tools");

    ReadCompInst(&form, button, QStringLiteral("inherited TButton\n  Caption = 'Again'\nend"));
    EXPECT_EQ(button->text(), "Again");

    QTemporaryDir dir;
    const QString file = dir.filePath("extra.fxform");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("object lblInfo: TLabel\n  Caption = 'Из файла'\nend\n");
    f.close();
    ReadCompsFromFile(&form, file);
    ASSERT_TRUE(FindComponent(&form, "lblInfo"));
    EXPECT_EQ(qobject_cast<TLabel*>(FindComponent(&form, "lblInfo"))->text(), "Из файла");
    EXPECT_THROW(ReadCompsFromFile(&form, dir.filePath("missing.fxform")), EReadError);
}

#include "fxMenusTest.moc"
