#include "MainWindow.h"

#include "DeskForm.h"
#include "DeskItems.h"
#include "ViewIntf.h"

TfmDesk* CreateMainWindow()
{
    auto* desk = new TfmDesk(nullptr);
    SetMainForm(desk);
    return desk;
}

bool MainWindowNavigated(TfmDesk* desk)
{
    return desk && desk->DeskItems() && desk->DeskItems()->Current() != nullptr;
}
