/*
 * Builds the location report's statement piece by piece. A fixed base selects machine items out
 * ('S') under contracts with status 5 of the session company. Then one AND clause with its own
 * parameters is added for each filter given. It also gives the product-group lookup and reads one
 * machine's basic value.
 */
#include "localizacaoequipamentodao.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"

#include <QRegularExpression>
#include <QStringList>

TSqlComando TLocalizacaoEquipamentoDAO::SQLLocalizacao(const QString& cepDe, const QString& cepAte,
                                                       const QString& equipamentoDe, const QString& equipamentoAte,
                                                       qint64 cliente, const QString& gruposProduto,
                                                       const QDate& visitaDe, const QDate& visitaAte)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT Distinct cont.localEntrega, Kx_SubStr(cf.nome, 1, 34) as Nome, cf.pk_cliFor, sei.fk_equipamento, "
        "cont.numero, (SELECT MAX(M.DATAFECHAMENTO) FROM MANOS M WHERE M.FK_EQUIPAMENTO = SEI.FK_EQUIPAMENTO ) AS "
        "ULTIMAVISITA, am.municipio FROM mansaidaequipamentoitem sei INNER JOIN mansaidaequipamento se ON "
        "(sei.fk_saidaequipamento = se.pk_saidaequipamento) INNER JOIN fatcontratoservico cont ON "
        "(cont.pk_contratoServico = se.fk_contratoServico) INNER JOIN allclifor cf ON (cf.pk_cliFor = "
        "cont.fk_cliFor) INNER JOIN fatproduto fp ON (fp.pk_produto = sei.fk_produto) INNER JOIN allmunicipio am ON "
        "(am.pk_municipio = cont.fk_municipio)  WHERE cont.fk_statuscontratoservico = 5 AND sei.situacao = 'S' AND "
        "cont.fk_empresas = :FK_EMPRESAS");
    // The company comes from the session, not from a parameter.
    comando.Params.insert(QStringLiteral("FK_EMPRESAS"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    // Only cepDe decides whether the range is added; cepAte is bound as given. Contracts with a
    // blank delivery postal code are left out whenever the range applies.
    if (!cepDe.isEmpty()) {
        comando.Sql += QStringLiteral(
            " AND (COALESCE(CONT.CEPENTREGA, '') <> '') AND (CONT.CEPENTREGA BETWEEN :CEPDE AND :CEPATE)");
        comando.Params.insert(QStringLiteral("CEPDE"), cepDe);
        comando.Params.insert(QStringLiteral("CEPATE"), cepAte);
    }
    // Only equipamentoDe decides; the range compares machine keys as given.
    if (!equipamentoDe.isEmpty()) {
        comando.Sql += QStringLiteral(" AND sei.fk_equipamento >= :EQUIPAMENTODE AND sei.fk_equipamento <= "
                                      ":EQUIPAMENTOATE");
        comando.Params.insert(QStringLiteral("EQUIPAMENTODE"), equipamentoDe);
        comando.Params.insert(QStringLiteral("EQUIPAMENTOATE"), equipamentoAte);
    }
    // A zero client means any client.
    if (cliente != 0) {
        comando.Sql += QStringLiteral(" AND cont.fk_cliFor = :FK_CLIFOR");
        comando.Params.insert(QStringLiteral("FK_CLIFOR"), cliente);
    }
    if (!gruposProduto.trimmed().isEmpty()) {
        // The groups are keys: each becomes a parameter of its own, and a
        // list with anything but numbers is refused rather than pasted.
        QStringList nomes;
        // Example: "3, 7" binds :GRUPO1 = 3 and :GRUPO2 = 7 and appends IN (:GRUPO1,:GRUPO2).
        // "3,x" or a trailing comma throws on the bad entry.
        const QStringList grupos = gruposProduto.split(QLatin1Char(','));
        for (const QString& grupo : grupos) {
            bool ok = false;
            const qint64 chave = grupo.trimmed().toLongLong(&ok);
            if (!ok)
                throw EKxError(QStringLiteral("-Grupo de produto inválido na lista: \"%1\".").arg(grupo.trimmed()));
            const QString nome = QStringLiteral("GRUPO%1").arg(nomes.size() + 1);
            nomes << QLatin1Char(':') + nome;
            comando.Params.insert(nome, chave);
        }
        comando.Sql += QStringLiteral(" AND  fp.fk_grupoprod in (") + nomes.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Only visitaAte decides whether the visit filter is added; visitaDe is bound as given. A
    // machine qualifies through an order of its own contract with an arrival in the range.
    if (visitaAte.isValid()) {
        // A blank before AND: after the client's key the condition would run into it.
        comando.Sql += QStringLiteral(
            " AND EXISTS ( SELECT DISTINCT fk_Equipamento                 FROM manOS                                  "
            "WHERE dtChegadaCli BETWEEN :VISITADE                  AND :VISITAATE                  AND "
            "fk_equipamento = sei.fk_equipamento                   AND fk_contratoservico = se.fk_contratoservico)");
        comando.Params.insert(QStringLiteral("VISITADE"), visitaDe);
        comando.Params.insert(QStringLiteral("VISITAATE"), visitaAte);
    }
    return comando;
}

QString TLocalizacaoEquipamentoDAO::SQLGruposProduto()
{
    return QStringLiteral("SELECT g.pk_grupoprod , g.Descricao FROM fatgrupoprod g ");
}

TKxDecimal TLocalizacaoEquipamentoDAO::ValorBasico(const QString& equipamento)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT valorbasico FROM manequipamento where pk_equipamento = :PK_EQUIPAMENTO ");
    comando.Params.insert(QStringLiteral("PK_EQUIPAMENTO"), equipamento);
    std::unique_ptr<TKxDataSet> q = comando.CriaQuery();
    q->Open();
    // An empty result and a null value both give 0.
    TKxField* valor = q->IsEmpty() ? nullptr : q->FieldByName(QStringLiteral("VALORBASICO"));
    return valor && !valor->IsNull() ? valor->AsBCD() : TKxDecimal::FromInt(0);
}
