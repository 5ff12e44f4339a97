#pragma once
// The e-shop client: categories, products, customers, addresses and orders.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct PKG_BUSINESS_EXPORT IfxMagentoCategory : IUnknown {
    FX_INTERFACE(IUnknown, "{7D38A8A2-2652-4D8C-AC43-706C74DC9C30}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoCategoryTree : IUnknown {
    FX_INTERFACE(IUnknown, "{51251D6A-BB81-406A-BFCC-E2C02AF70D1D}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoProduct : IUnknown {
    FX_INTERFACE(IUnknown, "{79F6EDE9-C030-4317-B6A1-3E65CC95FEB0}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoProductList : IUnknown {
    FX_INTERFACE(IUnknown, "{67B51946-3C94-4A90-9EAF-A040F8A44246}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoCustomer : IUnknown {
    FX_INTERFACE(IUnknown, "{5F983A67-58B1-42BF-B58B-514E8631E7A1}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoCustomerList : IUnknown {
    FX_INTERFACE(IUnknown, "{2B2C64ED-B85E-4BC5-A6CD-8C939C0F2808}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoCustomerAddress : IUnknown {
    FX_INTERFACE(IUnknown, "{09632B27-7B48-489C-8CA6-39E3D7CF8F48}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoCustomerAddressList : IUnknown {
    FX_INTERFACE(IUnknown, "{9D4EF445-1529-4E6B-9164-DB448CA564BC}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoOrderItem : IUnknown {
    FX_INTERFACE(IUnknown, "{CFCBF620-F9DF-4B25-B8B3-197D2E820930}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoOrder : IUnknown {
    FX_INTERFACE(IUnknown, "{82A2AE78-B718-4783-8BC8-7C43351865C0}")
};

struct PKG_BUSINESS_EXPORT IfxMagentoOrderList : IUnknown {
    FX_INTERFACE(IUnknown, "{9FBCF2BA-0B96-4D29-9781-07459DFD1B80}")
};

struct PKG_BUSINESS_EXPORT IfxMagento : IUnknown {
    FX_INTERFACE(IUnknown, "{E3395B48-5B94-4B8A-B45A-636CE471F40E}")
};

// Set by the client programs: the e-shop client.
using TGetMagentoIntfProc = void (*)(IPtr<IfxMagento>& client);
PKG_BUSINESS_EXPORT extern TGetMagentoIntfProc FGetMagentoIntf;
// Raises "FGetMagentoIntf is not assigned" while the procedure is unset.
PKG_BUSINESS_EXPORT void GetMagentoIntf(IPtr<IfxMagento>& client);
