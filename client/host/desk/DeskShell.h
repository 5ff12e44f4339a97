#pragma once
// What the desk's helper windows (the jump dialog, the jump frame) ask of the desk window. The desk is the
// application's main form; DeskShell() finds it there.
#include "client_host_global.h"

class TfxDeskItem;
class TfxDeskItems;
class TAction;
class TfxVirtualTree;

class CLIENT_HOST_EXPORT TfxDeskShell {
public:
    virtual ~TfxDeskShell() = default;
    virtual TfxDeskItems* DeskItems() = 0;
    // The click rule of links, tree nodes and the jump frame, then NavigateIfChanged.
    virtual void ItemClicked(TfxDeskItem* item) = 0;
    virtual void NavigateIfChanged(TfxDeskItem* item) = 0;
    virtual TfxDeskItem* ShownRoot() = 0;
    virtual TfxDeskItem* StartupItem() = 0;
    virtual bool TreeMode() = 0;
    virtual TfxVirtualTree* JumpTree() = 0;
    // "actJumpRoot", "actJumpHome", "actPanEditor"; nullptr when the desk has no such action.
    virtual TAction* DeskAction(const char* name) = 0;
};

// The main form as the desk; nullptr when the main form is not a desk.
CLIENT_HOST_EXPORT TfxDeskShell* DeskShell();

// The look of a desk tree: node data, captions (" >>" after a panel reference), node pictures, bold roots and
// sections, rows at least 24 pixels high.
CLIENT_HOST_EXPORT void InitDeskTree(TfxVirtualTree* tree);
