#pragma once
// A data set's record as qualified values TABLE.COLUMN, through the table mapping of its parsed SELECT (IfxDSPr).
#include "FieldAnnotations.h"

// Every field of the current record as TABLE.COLUMN = value; false for an empty data set.
PKG_DATA_EXPORT bool Data_GetPrRec(TDataSet* dataSet, IPtr<IDump>& rec);
// Entries TABLE.COLUMN (or plain field names) go into their fields; true when one was written.
PKG_DATA_EXPORT bool Data_SetPrRec(TDataSet* dataSet, IDump* values);
