/*
 * Maps FATOCORRENCIACARTACORRECAO, the catalogue of correction-letter occurrences, each a code
 * with a description, and supplies the SQL of its search screen.
 */
#include "ocorrenciacartacorrecao.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TOcorrenciaCartaCorrecao::TOcorrenciaCartaCorrecao(QObject* owner)
    : TBusiness(owner)
{
    // Code and description are marked required at construction, so every instance carries the
    // rule.
    SetRequired(CodigoOcorrencia);
    SetRequired(Descricao);
}

TOcorrenciaCartaCorrecao::~TOcorrenciaCartaCorrecao() = default;

void TOcorrenciaCartaCorrecao::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FATOCORRENCIACARTACORRECAO"));
    info->KeyField = QStringLiteral("pk_OcorrenciaCartaCorrecao");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_OcorrenciaCartaCorrecao"), QStringLiteral("CodigoOcorrencia"),
               QStringLiteral("Descricao")});
}

QString TOcorrenciaCartaCorrecaoDAO::GetSQL(int tipo)
{
    // Only search type 1 has a query; any other type gets an empty string.
    if (tipo != 1)
        return {};
    // The key travels hidden beside the two columns the search shows, so that
    // the chosen row loads by its key.
    return QStringLiteral("SELECT   codigoocorrencia  as  \"Código\"    ,                    descricao         as  "
                          "\"Descrição\"               , pk_ocorrenciacartacorrecao FROM   "
                          "FATOCORRENCIACARTACORRECAO                    ");
}
