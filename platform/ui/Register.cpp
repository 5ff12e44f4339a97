// The classes of this library that form resources may name.
#include "ComCtrls.h"
#include "Controls.h"
#include "Grids.h"
#include "ListView.h"
#include "Menus.h"
#include "PageControl.h"
#include "StatusBar.h"
#include "Timer.h"
#include "ToolButton.h"
#include "TreeView.h"
#include "VirtualTree.h"

namespace {
const bool registered = [] {
    RegisterClasses<TPanel, TButton, TLabel, TEdit, TCheckBox, TToolBar, TImageList, TAction, TActionList, TMenuItem,
                    TMainMenu, TPopupMenu>();
    RegisterClasses<TTimer, TPageControl, TTabSheet, TToolButton, TListView, TStatusBar, TProgressBar,
                    TVirtualStringTree>();
    RegisterClasses<TDrawGrid, TStringGrid>();
    RegisterFormClass<TForm>();
    RegisterFormClass<TFrame>();
    return true;
}();
}  // namespace
