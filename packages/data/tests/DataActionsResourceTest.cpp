// The new controls and components keep their settings in form resources and read them back.
#include "Controls.h"
#include "DBFilter.h"
#include "DSActions.h"
#include "DataCtrls.h"
#include "FormResource.h"
#include "SortSQL.h"
#include "fxDBCheckGrid.h"

#include <gtest/gtest.h>

TEST(DataActionResources, SettingsAreWrittenAndReadBack)
{
    TForm source;
    source.setObjectName("Form1");
    auto* menu = new TPopupMenu(&source);
    SetComponentName(menu, "pmList");
    auto* item = new TfxDataMenuItem(&source);
    SetComponentName(item, "miOpen");
    item->DefaultIndex = 2;
    menu->Items()->Add(item);
    auto* check = new TfxDBCheckGrid(&source);
    SetComponentName(check, "cgGoods");
    check->SetOwnerMark(true);
    check->SetDataField("NAME");
    auto* grid = new TfxDataGrid(&source);
    SetComponentName(grid, "gList");
    grid->SetPopupMenu(menu);
    auto* sort = new TSortSQL(&source);
    SetComponentName(sort, "srtList");
    sort->UpdateSQL = true;
    auto* action = new TDSAction(&source);
    SetComponentName(action, "actEdit");
    action->CheckEmpty = false;
    auto* filter = new TDBFilter(&source);
    SetComponentName(filter, "fltList");
    filter->SetMappings({"NAME=мука", "QTY=>5"});

    const QString text = WriteComponentRes(&source);
    for (const char* expected : {"OwnerMark = True", "DataField = 'NAME'", "PopupMenu = pmList", "DefaultIndex = 2",
                                 "UpdateSQL = True", "CheckEmpty = False"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    TForm copy;
    ReadComponentRes(&copy, text);
    auto* readGrid = qobject_cast<TfxDataGrid*>(FindComponent(&copy, "gList"));
    ASSERT_NE(readGrid, nullptr);
    EXPECT_EQ(readGrid->PopupMenu(), FindComponent(&copy, "pmList"));
    auto* readFilter = qobject_cast<TDBFilter*>(FindComponent(&copy, "fltList"));
    ASSERT_NE(readFilter, nullptr);
    EXPECT_EQ(readFilter->Mappings(), (QStringList{"NAME=мука", "QTY=>5"}));
    EXPECT_EQ(WriteComponentRes(&copy), text);
}
