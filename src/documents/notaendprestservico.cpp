/*
 * Holds the one row of the place where an outgoing note's services were rendered. It is keyed on
 * the note's PK_PedidoNota, which is required and not generated, and it adds its nine columns in
 * the order of TColumn.
 */
#include "notaendprestservico.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TNotaEndPrestServico::TNotaEndPrestServico(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(pk_pedidoNota);
}

TNotaEndPrestServico::~TNotaEndPrestServico() = default;

void TNotaEndPrestServico::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("NotaEndPrestServico"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_pedidoNota"), QStringLiteral("cep"), QStringLiteral("endereco"), QStringLiteral("numero"), QStringLiteral("complemento"), QStringLiteral("pontoReferencia"), QStringLiteral("bairro"), QStringLiteral("fk_municipio"), QStringLiteral("fk_uf")});
}
