#include "royaltiesfornecedores.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRoyaltiesFornecedores::TRoyaltiesFornecedores(QObject* owner)
    : TBusiness(owner)
{
}

TRoyaltiesFornecedores::~TRoyaltiesFornecedores() = default;

void TRoyaltiesFornecedores::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ROYALTIESFORNECEDORES"));
    info->KeyField = QStringLiteral("PK_ROYALTIESFORNECEDORES");
    info->GenerateKey = true;
    AddFields({QStringLiteral("FK_CLIFOR"), QStringLiteral("PK_ROYALTIESFORNECEDORES"), QStringLiteral("FK_CONDPAGTO")});
}

bool TRoyaltiesFornecedores::Validate()
{
    if (ValidationDisabled())
        return true;
    bool valido = TBusiness::Validate();
    if (GetFieldAsInteger(FK_CLIFOR) <= 0) {
        AddValidationMessage(FK_CLIFOR, QStringLiteral("Fornecedor não informado"));
        valido = false;
    }
    if (GetFieldAsInteger(FK_CONDPAGTO) <= 0) {
        AddValidationMessage(FK_CONDPAGTO, QStringLiteral("Condição de pagamento não informada."));
        valido = false;
    }
    return valido;
}
