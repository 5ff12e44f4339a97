#pragma once
// Discount objects, results, rules and conditions.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"
#include "UiTypes.h"

struct PKG_BUSINESS_EXPORT IGoods : IUnknown {
    FX_INTERFACE(IUnknown, "{760E6BF2-7310-4BE1-A538-1B4F0A827B25}")
};

struct PKG_BUSINESS_EXPORT IDiscountObject : IUnknown {
    FX_INTERFACE(IUnknown, "{A1151644-11BB-4755-B10F-5102E820DF68}")
};

struct PKG_BUSINESS_EXPORT IDiscountObjectItem : IUnknown {
    FX_INTERFACE(IUnknown, "{323ADF44-3287-4529-8642-07DBBE62AA2A}")
};

struct PKG_BUSINESS_EXPORT IDiscountResultList : IUnknown {
    FX_INTERFACE(IUnknown, "{BCB2400B-69B1-4423-BEE3-D19F8E6F2256}")
};

struct PKG_BUSINESS_EXPORT IDiscountResult : IUnknown {
    FX_INTERFACE(IUnknown, "{E4F4E4FF-0CF0-4A4D-8AC5-EE82CC71E3DD}")
};

struct PKG_BUSINESS_EXPORT IDiscountResultItem : IUnknown {
    FX_INTERFACE(IUnknown, "{6B9FCFB9-3991-4571-98E2-AD4BB549BA85}")
};

struct PKG_BUSINESS_EXPORT IDiscountCalc : IUnknown {
    FX_INTERFACE(IUnknown, "{DF435CD0-4E05-48E8-B6A2-A8DC8EDCE7C7}")
};

struct PKG_BUSINESS_EXPORT IDiscountCustomRule : IUnknown {
    FX_INTERFACE(IUnknown, "{457098F3-67F1-4159-8E7A-1E594088D574}")
};

struct PKG_BUSINESS_EXPORT IDiscountRulesGroup : IDiscountCustomRule {
    FX_INTERFACE(IDiscountCustomRule, "{DCB23982-2B8A-421C-873A-BD060FDD7069}")
};

struct PKG_BUSINESS_EXPORT IDiscountRule : IDiscountCustomRule {
    FX_INTERFACE(IDiscountCustomRule, "{8BA9F122-0D01-4DD4-B588-95824CB08D1B}")
};

struct PKG_BUSINESS_EXPORT IDiscountConditions : IUnknown {
    FX_INTERFACE(IUnknown, "{94136AEE-519E-4D82-AA1F-2CB451E3B21C}")
};

struct PKG_BUSINESS_EXPORT IDiscountCondition : IUnknown {
    FX_INTERFACE(IUnknown, "{8E5D1DC6-67E1-48EF-9A89-3D0CF0A4975C}")
};

enum TDiscountObjectType : int { dotEditDocument, dotDocInput, dotCheque };
enum TDiscountObjType : int { otDocument, otDocItem, otCheque, otChequeItem };
enum TDiscountApplyObject : int { daoDocument, daoDocItem };
enum TDiscountType : int { dtPercent, dtSum, dtPriceList, dtBonusGood, dtAcntSum, dtMessage };
using TDiscountTypes = TSet<TDiscountType>;
enum TCalcAmountType : int { catQuant, catSum, catPaySum };
using TCalcAmountTypes = TSet<TCalcAmountType>;
enum TCalcAmountAlgorithm : int { caaNone, caaPeriod, caaBound, caaAfterBound, caaBeforeBound, caaRange };
enum TCheckParam : int {
    cpNone,
    cpDocDT,
    cpDocTime,
    cpStockGroup,
    cpStock,
    cpCashSection,
    cpCashDesk,
    cpFaceGroup,
    cpFace,
    cpFaceProp,
    cpAcntSum,
    cpAcntSumPlusDocSum,
    cpGoodGroup,
    cpGood,
    cpGoodProp,
    cpDocGood,
    cpDocSum,
    cpDocItemSum,
    cpDocItemPrice,
    cpDocQuant,
    cpDocItemQuant,
    cpDscntCardPresence,
    cpDscntCard_ID,
    cpDscntCardGroup_ID,
    cpPayType_ID,
    cpGoodList,
    cpDscntCardPersonBirthday
};
enum TCheckAlgorithm : int { caValue, caRange, caMod };
