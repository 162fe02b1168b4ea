#pragma once
// Names of the layout parameters of the four extended slip documents and of the fiscal-storage
// document types, in the current language.
#include <QString>

namespace quorbin {

// "Описание недоступно" for an index outside the table.
QString GetSlipDiscountExParamName(int Index);
QString GetSlipOpenExParamName(int Index);
QString GetSlipRegExParamName(int Index);
QString GetCloseSlipExParamName(int Index);

// The type code of a document found in the fiscal storage; "Неизвестный тип документа" for others.
QString FNFindDocumentTypeToStr(int Type);
// The code of the document open in the fiscal storage, as its status reports it.
QString FNStatusDocumentTypeToStr(int Type);

} // namespace quorbin
