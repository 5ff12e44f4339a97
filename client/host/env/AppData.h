#pragma once
// The application's catalogues (attribute types, views, commands, providers, data objects and their action
// handlers) as indexes, each read on first use from the files of its mask.
#include "AppIntf.h"
#include "client_host_global.h"

class CLIENT_HOST_EXPORT TfxAppData : public Implements<TInterfacedObject, IfxAppData> {
public:
    void GetAttributes(IPtr<IXItemIndex>& index) override;
    void GetViews(IPtr<IXItemIndex>& index) override;
    void GetCommands(IPtr<IXItemIndex>& index) override;
    void GetProviders(IPtr<IXItemIndex>& index) override;
    // The handlers of the data objects' actions, by "<object id>.<action code>" in lower case.
    void GetActions(IPtr<IXItemIndex>& index) override;
    // The data objects without their actions; an object left without children is not listed.
    void GetObjects(IPtr<IXItemIndex>& index) override;
    void Reset() override;

private:
    void buildObjects();

    IPtr<IXItemIndex> attributes_;
    IPtr<IXItemIndex> views_;
    IPtr<IXItemIndex> commands_;
    IPtr<IXItemIndex> providers_;
    IPtr<IXItemIndex> handlers_;
    IPtr<IXItemIndex> objects_;
};
