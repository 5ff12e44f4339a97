#pragma once
// System messages, their templates, recipients and settings.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"

struct PKG_BUSINESS_EXPORT IfxProjectMessageSetting : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B0F576DA-CF86-4EB0-B792-A8FF3CAD4FF9}")
};

struct PKG_BUSINESS_EXPORT IfxProjectMessageSettingCondition : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{BD716A7B-A935-456F-9152-85EDB192BA0D}")
};

struct PKG_BUSINESS_EXPORT IfxProjectMessageSettingRecipient : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{6C3C1F88-E2D7-49AB-AF32-3915B1435C5B}")
};

struct PKG_BUSINESS_EXPORT IfxMessageTemplate : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{44B81D49-6EBF-4A23-B546-3860AB0F6915}")
};

struct PKG_BUSINESS_EXPORT IfxMessage : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{9CCFB87B-F6EC-478D-B148-FAE88838CF43}")
    // Delivers the message to its recipients.
    virtual void Send() = 0;
};

struct PKG_BUSINESS_EXPORT IfxMessageRecipient : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{42726663-3AA8-4228-9C09-9ED7C0672C79}")
};

struct PKG_BUSINESS_EXPORT IfxDocMessageSetup : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B516E5F3-344A-4026-8B97-5817AD14B0B9}")
};

struct PKG_BUSINESS_EXPORT IfxDocMessageSetupRecipient : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{723B4B69-2F16-4070-AE48-65F54E5F32D4}")
};
