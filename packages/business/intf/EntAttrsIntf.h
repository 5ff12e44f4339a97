#pragma once
// Communication links, addresses and the attribute lists of entity objects.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxCommunicationLink : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{0C82B901-35E6-465D-84FF-D7559D1B2C3A}")
};

struct PKG_BUSINESS_EXPORT IfxCommunicationLinks : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{C77F4ABC-5125-4C8D-B3C4-C5F580AD3C5B}")
};

struct PKG_BUSINESS_EXPORT IfxAddressLink : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{1F41710D-0387-4C13-8C99-947E816E18BA}")
};

struct PKG_BUSINESS_EXPORT IEntAttributes : IUnknown {
    FX_INTERFACE(IUnknown, "{A6C9650D-72DB-4F42-BEEC-97CC19A7CFC6}")
};

struct PKG_BUSINESS_EXPORT IEntAddresses : IEntAttributes {
    FX_INTERFACE(IEntAttributes, "{DDE413F8-C08A-441B-9D13-9DBF657D1869}")
};

struct PKG_BUSINESS_EXPORT IEntComLinks : IEntAttributes {
    FX_INTERFACE(IEntAttributes, "{45E9E132-C043-43DB-956B-2AC04E60E30A}")
};
