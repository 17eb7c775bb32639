/*
 * Registers a CFOP as a row of FatCfop, keyed by the code the user types in PK_Cfop. Its messages
 * live in a TMensCfop child named "Mensagens".
 */
#include "fatcfop.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "menscfop.h"

TFatCfop::TFatCfop(QObject* owner)
    : TBusiness(owner)
{
    // GetMensagens looks the child up by this same name, so the two strings must stay equal.
    AddChild<TMensCfop>(QStringLiteral("Mensagens"));
}

TFatCfop::~TFatCfop() = default;

void TFatCfop::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatCfop"));
    info->KeyField = QStringLiteral("PK_Cfop");
    info->GenerateKey = false;  // the CFOP code is typed by the user
    // The names are listed in TColumn order, so each position constant addresses its own column.
    AddFields({
        QStringLiteral("pk_Cfop"), QStringLiteral("descricao"), QStringLiteral("servico"),
        QStringLiteral("atualizaPrecoCompra"), QStringLiteral("atualizaPrecoCusto"), QStringLiteral("calcComissao"),
        QStringLiteral("opercompravenda"), QStringLiteral("atualizaPrecoMedio")
    });
}

TMensCfop* TFatCfop::GetMensagens() const
{
    return FindChild<TMensCfop>(QStringLiteral("Mensagens"));
}
