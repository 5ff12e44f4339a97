// The classes of this library that form resources may name.
#include "Controls.h"
#include "Menus.h"

namespace {
const bool registered = [] {
    RegisterClasses<TPanel, TButton, TLabel, TEdit, TCheckBox, TToolBar, TImageList, TAction, TActionList, TMenuItem,
                    TMainMenu, TPopupMenu>();
    RegisterFormClass<TForm>();
    RegisterFormClass<TFrame>();
    return true;
}();
}  // namespace
