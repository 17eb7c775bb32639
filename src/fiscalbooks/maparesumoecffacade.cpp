#include "maparesumoecffacade.h"

#include "maparesumoecfdao.h"

#include "kxconnection.h"
#include "kxsql.h"

void TMapaResumoECFFacade::AtualizaNumeroMapa(int empresa, const QString& /*serie*/, int numero, const QDate& data)
{
    TMapaResumoECFDAO::AtualizaNumeroMapa(empresa, numero, data);
}

void TMapaResumoECFFacade::NumeraPeriodo(int empresa, const QDate& ini, const QDate& fim)
{
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    const TSqlComando mapa = TMapaResumoECFDAO::GetSQLMapa(empresa, {}, ini, fim);
    const auto linhas = kxsql::Select(conexao, mapa.Sql, mapa.Params);
    QDate feito;
    for (const auto& linha : linhas) {
        const QDate dia = linha.value(18).toDate();
        if (dia == feito)
            continue;  // every row of a day gets the same number
        const int numero = TMapaResumoECFDAO::GetProximoNumeroMapa(empresa, QStringLiteral("ECF"), dia);
        AtualizaNumeroMapa(empresa, QStringLiteral("ECF"), numero, dia);
        feito = dia;
    }
    transacao.Commit();
}
