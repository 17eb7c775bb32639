#include "royaltieshandle.h"

#include "condpagto.h"
#include "condpagtoparcela.h"
#include "fincpag.h"
#include "fincpagrateio.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "relatorioroyaltiesdao.h"

#include <QHash>

#include <algorithm>

namespace royaltieshandle {

TRoyaltiesHandle::TGeraTitulo& GeraTituloCPag()
{
    static TRoyaltiesHandle::TGeraTitulo servico;
    return servico;
}

TKxDecimal Decimal(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return TKxDecimal(0, 4);
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    if (TKxDecimal::TryParse(valor.toString().trimmed(), &d))
        return d;
    return TKxDecimal(0, 4);
}

const TKxDecimal kCem(100, 0);

TKxDecimal Dinheiro(const TKxDecimal& valor)
{
    return valor.Rescaled(4);
}

int DiasPrimeiraParcela(qint64 licenciador)
{
    const QVariant condicao = TRelatorioRoyaltiesDAO::SqlCondPagtoLicenciador(licenciador).PrimeiroValor();
    if (!condicao.isValid() || condicao.isNull())
        return 0;
    TCondPagto condPagto;
    if (!condPagto.LoadByPk(condicao))
        return 0;
    TCondPagtoParcela* parcelas = condPagto.GetParcelas();
    if (!parcelas || !parcelas->Active() || parcelas->IsEmpty())
        return 0;
    parcelas->First();
    return parcelas->GetFieldAsInteger(TCondPagtoParcela::dias);
}

}  // namespace royaltieshandle

TRoyaltiesHandle::TRoyalty TRoyaltiesHandle::Calcula(const TKxDecimal& base, const TKxDecimal& baseVezesAliqIcms,
                                                     const TKxDecimal& aliqCofins, const TKxDecimal& aliqPis,
                                                     const TKxDecimal& percentual)
{
    using namespace royaltieshandle;
    TRoyalty r;
    r.percentual = Dinheiro(percentual);
    r.totalbruto = Dinheiro(base);
    r.icms = Dinheiro(baseVezesAliqIcms.Dividido(kCem, 8));
    r.cofins = Dinheiro((base * aliqCofins).Dividido(kCem, 8));
    r.pis = Dinheiro((base * aliqPis).Dividido(kCem, 8));
    r.totalliquido = Dinheiro(base - (r.icms + r.cofins + r.pis));
    r.vlroyalties = Dinheiro((r.totalliquido * percentual).Dividido(kCem, 8));
    return r;
}

QVector<TRoyaltiesHandle::TRoyalty> TRoyaltiesHandle::CarregaRoyalties(char variante, const QDate& de, const QDate& ate,
                                                                      int empresa, qint64 licenciador)
{
    using namespace royaltieshandle;
    const TSqlComando sql = TRelatorioRoyaltiesDAO::SqlRoyalties(variante, de, ate, empresa, licenciador);
    QVector<TRoyalty> linhas;
    QHash<QPair<qint64, QString>, int> posicao;
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params)) {
        TRoyalty r = Calcula(Decimal(linha[8]), Decimal(linha[9]), Decimal(linha[5]), Decimal(linha[6]),
                             Decimal(linha[4]));
        r.fk_clifor = kxsql::Key(linha[0]);
        r.nome = linha[1].toString().trimmed();
        r.fk_produto = linha[2].toString().trimmed();
        r.descricao = linha[3].toString().trimmed();
        r.quantidade = Decimal(linha[7]).Rescaled(0).Units();
        const QPair<qint64, QString> chave(r.fk_clifor, r.fk_produto);
        const auto achada = posicao.constFind(chave);
        if (achada == posicao.constEnd()) {
            posicao.insert(chave, linhas.size());
            linhas << r;
            continue;
        }
        // Items of the product under another description add to its row.
        TRoyalty& soma = linhas[*achada];
        soma.quantidade += r.quantidade;
        soma.totalbruto += r.totalbruto;
        soma.icms += r.icms;
        soma.cofins += r.cofins;
        soma.pis += r.pis;
        soma.totalliquido += r.totalliquido;
        soma.vlroyalties += r.vlroyalties;
    }
    return linhas;
}

void TRoyaltiesHandle::ValidaDolar(const TKxDecimal& dolar)
{
    if (dolar.Sign() <= 0)
        throw EKxError(QStringLiteral("-Dolar é uma informação obrigatória."));
}

QVector<QPair<QDate, QDate>> TRoyaltiesHandle::PeriodosProcessados(const QDate& de, const QDate& ate,
                                                                  qint64 licenciador)
{
    const TSqlComando sql = TRelatorioRoyaltiesDAO::SqlPeriodosProcessados(de, ate, licenciador);
    QVector<QPair<QDate, QDate>> periodos;
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params))
        periodos << qMakePair(linha[0].toDate(), linha[1].toDate());
    return periodos;
}

QString TRoyaltiesHandle::MensagemPeriodos(const QVector<QPair<QDate, QDate>>& periodos)
{
    if (periodos.isEmpty())
        return {};
    QString texto = QStringLiteral("Período já processado - \n\r");
    for (const auto& periodo : periodos)
        texto += QStringLiteral(" - ") + periodo.first.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('-') +
                 periodo.second.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\n\r");
    return texto;
}

QDate TRoyaltiesHandle::UltimoPeriodoProcessado(qint64 licenciador)
{
    return TRelatorioRoyaltiesDAO::SqlUltimoPeriodo(licenciador).PrimeiroValor().toDate();
}

void TRoyaltiesHandle::InstalaGeraTitulo(TGeraTitulo servico)
{
    royaltieshandle::GeraTituloCPag() = std::move(servico);
}

int TRoyaltiesHandle::GeraTitulos(const TParametros& p)
{
    using namespace royaltieshandle;
    if (!GeraTituloCPag())
        throw EKxError(QStringLiteral("-Geração de títulos a pagar indisponível: os royalties não podem ser gerados!"));
    TKxConnection* c = GetDefaultConnection();
    TKxTransacao transacao(c);
    const QVector<TRoyalty> linhas = CarregaRoyalties('T', p.De, p.Ate, p.Empresa, p.Licenciador);

    // Royalties summed per licensor, the rows of one licensor following each other.
    QVector<QPair<qint64, TKxDecimal>> somas;
    for (const TRoyalty& r : linhas) {
        if (somas.isEmpty() || somas.last().first != r.fk_clifor)
            somas << qMakePair(r.fk_clifor, TKxDecimal(0, 4));
        somas.last().second += r.vlroyalties;
    }
    somas.erase(std::remove_if(somas.begin(), somas.end(), [](const auto& s) { return s.second.Sign() <= 0; }),
                somas.end());

    // The licensors' rows are this run's lock: a second workstation on the
    // same licensors waits here until this run ends, then is refused.
    QVector<qint64> licenciadores;
    for (const auto& s : somas)
        licenciadores << s.first;
    std::sort(licenciadores.begin(), licenciadores.end());
    const QString emOutraEstacao =
        QStringLiteral("-Os royalties deste período estão sendo gerados em outra estação de trabalho; nenhum título "
                       "foi gerado.");
    try {
        for (qint64 licenciador : std::as_const(licenciadores))
            kxsql::Select(c,
                          QStringLiteral("SELECT PK_ROYALTIESFORNECEDORES FROM ROYALTIESFORNECEDORES "
                                         "WHERE FK_CLIFOR = :L WITH LOCK"),
                          {{QStringLiteral("L"), licenciador}});
    } catch (const EKxDatabaseError& erro) {
        if (erro.IsUpdateConflict())
            throw EKxError(emOutraEstacao);
        throw;
    }
    // Checked under the locks: a period logged by a run that ended meanwhile is seen.
    const QString periodos = MensagemPeriodos(PeriodosProcessados(p.De, p.Ate, p.Licenciador));
    if (!periodos.isEmpty())
        throw EKxError(QLatin1Char('-') + periodos);
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Não há títulos para gerar nesse periodo."));

    const QDate hoje = c->DATE();
    const QString descricao = QStringLiteral("Pagto Royalties de ") + p.De.toString(QStringLiteral("dd/MM/yy")) +
                              QStringLiteral(" até ") + p.Ate.toString(QStringLiteral("dd/MM/yy"));
    int titulos = 0;
    for (const auto& s : std::as_const(somas)) {
        TTituloRoyalty dados;
        dados.NumDocto = QString::number(s.first) + hoje.toString(QStringLiteral("ddMMyy")) + QStringLiteral("01");
        dados.Empresa = p.Empresa;
        dados.CliFor = s.first;
        dados.Valor = s.second;
        dados.DataBase = p.DataBase;
        dados.Vencimento = p.DataBase.addDays(DiasPrimeiraParcela(s.first));
        dados.Descricao = descricao;
        TEntidadeCustom::Ptr<TfinCPag> titulo = GeraTituloCPag()(dados);
        TKxDataSet* ds = titulo->DataSet();
        if (ds->State() != dsInsert && ds->State() != dsEdit)
            ds->Edit();
        const QString referencia =
            TRelatorioRoyaltiesDAO::SqlReferenciaLicenciador(s.first).PrimeiroValor().toString().trimmed().left(15);
        ds->FieldByName(QStringLiteral("DOCTOINTERNO"))->SetAsString(referencia);
        ds->Post();
        const qint64 chaveTitulo = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
        TfinCPagApropFinanRateio* rateio = titulo->Rateio();
        rateio->Insert();
        TKxDataSet* linha = rateio->GetValidQry();
        linha->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(p.Apropriacao);
        linha->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(s.second);
        if (!rateio->Save())
            throw EKxError(QStringLiteral("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
        if (!titulo->Save())
            throw EKxError(QStringLiteral("-Erro na geração de lançamentos em Contas a Pagar: ") + titulo->ErrorText());
        titulo->Commit();
        titulo->GravaOcorrenciaTitulo(chaveTitulo, SitCPagPendente, descricao);
        kxsql::Exec(c,
                    QStringLiteral("INSERT INTO LOGFINCPAGROY (PK_LOGFINCPAGROY, FK_USUARIO, FK_CPAG, DATA_INICIO, "
                                   "DATA_FIM) VALUES (:PK, 1, :CPAG, :DE, :ATE)"),
                    {{QStringLiteral("PK"), c->NextID(QStringLiteral("LOGFINCPAGROY"), false)},
                     {QStringLiteral("CPAG"), chaveTitulo},
                     {QStringLiteral("DE"), p.De},
                     {QStringLiteral("ATE"), p.Ate}});
        ++titulos;
    }
    transacao.Commit();
    return titulos;
}
