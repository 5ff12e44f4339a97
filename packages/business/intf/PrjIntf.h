#pragma once
// Projects, their levels, states, persons, documents, contacts and notes.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxProjectLevel : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{1DA7410C-9B12-4157-B80A-51C320C33C64}")
};

struct PKG_BUSINESS_EXPORT IfxProjectState : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{3F8380BB-BA8D-45D4-AD7A-E5EF2894D832}")
};

struct PKG_BUSINESS_EXPORT IfxProject : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{D4A39321-5DC6-42DC-A990-101ED1AF8BDA}")
};

struct PKG_BUSINESS_EXPORT IfxProjectPersons : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{C1E49420-C068-445B-99FF-22789E8062FF}")
};

struct PKG_BUSINESS_EXPORT IfxProjectPerson : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B20E8977-FDC7-4EFF-847C-72773FFC4BE0}")
};

struct PKG_BUSINESS_EXPORT IfxProjectDoc : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{83EE4619-C2FF-4F07-96A3-039D86C88A0F}")
};

struct PKG_BUSINESS_EXPORT IfxProjectDocs : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{F98A2E40-ECA8-40E6-9A5E-F6EA6C80BACF}")
};

struct PKG_BUSINESS_EXPORT IfxProjectContact : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B80FDFD9-1F4A-43A1-B36A-47C48CFA6480}")
};

struct PKG_BUSINESS_EXPORT IfxProjectContacts : IfxEntityItems {
    FX_INTERFACE(IfxEntityItems, "{3CE00649-07DA-4A70-AA49-9F1D3FCFFAE1}")
};

struct PKG_BUSINESS_EXPORT IfxProjectNote : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{431B7ABD-6AB9-4D4F-B282-DF44882E8598}")
};

struct PKG_BUSINESS_EXPORT IfxProjectStateLog : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{5C47B983-2E05-468E-8E6F-7F7ADC5565D4}")
};
