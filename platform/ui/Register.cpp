// The classes of this library that form resources may name.
#include "ComCtrls.h"
#include "Controls.h"
#include "ListView.h"
#include "Menus.h"
#include "PageControl.h"
#include "StatusBar.h"
#include "Timer.h"
#include "ToolButton.h"
#include "TreeView.h"

namespace {
const bool registered = [] {
    RegisterClasses<TPanel, TButton, TLabel, TEdit, TCheckBox, TToolBar, TImageList, TAction, TActionList, TMenuItem,
                    TMainMenu, TPopupMenu>();
    RegisterClasses<TTimer, TPageControl, TTabSheet, TToolButton, TListView, TStatusBar, TProgressBar>();
    RegisterFormClass<TForm>();
    RegisterFormClass<TFrame>();
    return true;
}();
}  // namespace
