#include "despesagerartitulohandle.h"

#include "despesa.h"
#include "despesadao.h"
#include "fincpag.h"
#include "fincpagrateio.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QMap>
#include <QSet>
#include <QVector>

namespace despesagerartitulohandle {

TDespesaGerarTituloHandle::TGeraTitulo& GeraTituloCPag()
{
    static TDespesaGerarTituloHandle::TGeraTitulo servico;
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

// One title: a classification's expenses and its split grouped by
// appropriation and cost centre.
struct TGrupo {
    TKxDecimal Total;
    QVector<qint64> Despesas;
    QMap<QPair<qint64, qint64>, TKxDecimal> Rateio;
    TKxDecimal SomaRateio;
};

const QString kOutraEstacao =
    QStringLiteral("-Despesas do período estão sendo alteradas em outra estação de trabalho; nenhum título foi "
                   "gerado. Tente novamente.");

}  // namespace despesagerartitulohandle

void TDespesaGerarTituloHandle::InstalaGeraTitulo(TGeraTitulo servico)
{
    despesagerartitulohandle::GeraTituloCPag() = std::move(servico);
}

TDespesaGerarTituloHandle::TDespesaGerarTituloHandle(QObject* owner)
    : QObject(owner)
    , m_despesas(TKxDataSet::CreateQuery(QString()))
{
}

TDespesaGerarTituloHandle::~TDespesaGerarTituloHandle() = default;

void TDespesaGerarTituloHandle::AbreDespesas(int empresa, const QDate& de, const QDate& ate)
{
    TDespesaDAO::SqlDespesasAbertas(empresa, de, ate).AplicaEm(m_despesas.get());
    m_despesas->Open();
}

void TDespesaGerarTituloHandle::SetDataSource(TKxDataSource* dataSource)
{
    dataSource->SetDataSet(m_despesas.get());
}

TDespesaGerarTituloHandle::TResultado TDespesaGerarTituloHandle::GeraTitulos(int empresa, const QDate& de,
                                                                           const QDate& ate)
{
    using namespace despesagerartitulohandle;
    if (!GeraTituloCPag())
        throw EKxError(QStringLiteral("-Geração de títulos a pagar indisponível: as despesas não podem ser geradas!"));
    TKxConnection* c = GetDefaultConnection();
    TResultado resultado;
    TKxTransacao transacao(c);

    // The expenses this run closes, locked until it ends.
    QVector<kxsql::TRow> despesas;
    try {
        const TSqlComando bloqueio = TDespesaDAO::SqlBloqueiaDespesasAbertas(empresa, de, ate);
        despesas = kxsql::Select(c, bloqueio.Sql, bloqueio.Params);
    } catch (const EKxDatabaseError& erro) {
        if (erro.IsUpdateConflict())
            throw EKxError(kOutraEstacao);
        throw;
    }
    if (despesas.isEmpty())
        return resultado;

    QMap<qint64, TGrupo> grupos;
    QHash<qint64, qint64> classificacaoDa;
    for (const kxsql::TRow& linha : std::as_const(despesas)) {
        const qint64 despesa = kxsql::Key(linha[0]);
        const qint64 cliFor = kxsql::Key(linha[1]);
        TGrupo& grupo = grupos[cliFor];
        grupo.Total = grupo.Total + Decimal(linha[2]);
        grupo.Despesas << despesa;
        classificacaoDa.insert(despesa, cliFor);
    }
    const TSqlComando sqlRateio = TDespesaDAO::SqlRateioDespesasAbertas(empresa, de, ate);
    for (const kxsql::TRow& linha : kxsql::Select(c, sqlRateio.Sql, sqlRateio.Params)) {
        const auto classificacao = classificacaoDa.constFind(kxsql::Key(linha[0]));
        if (classificacao == classificacaoDa.constEnd())
            continue;  // an expense that was not locked is not this run's
        TGrupo& grupo = grupos[*classificacao];
        const TKxDecimal valor = Decimal(linha[3]);
        TKxDecimal& soma = grupo.Rateio[qMakePair(kxsql::Key(linha[1]), kxsql::Key(linha[2]))];
        soma = soma + valor;
        grupo.SomaRateio = grupo.SomaRateio + valor;
    }

    const QDate hoje = c->DATE();
    const QString numDocto = QStringLiteral("DESP") + hoje.toString(QStringLiteral("MMyyyy"));
    for (auto it = grupos.cbegin(); it != grupos.cend(); ++it) {
        const TGrupo& grupo = it.value();
        // The split of every expense adds up to its value; a difference is an
        // expense changed behind this run.
        if (grupo.SomaRateio != grupo.Total)
            throw EKxError(kOutraEstacao);
        TTituloDespesa dados;
        dados.NumDocto = numDocto;
        dados.Empresa = empresa;
        dados.CliFor = it.key();
        dados.Valor = grupo.Total;
        dados.Data = hoje;
        TEntidadeCustom::Ptr<TfinCPag> titulo = GeraTituloCPag()(dados);
        TKxDataSet* ds = titulo->DataSet();
        if (ds->State() == dsInsert || ds->State() == dsEdit)
            ds->Post();
        const qint64 chaveTitulo = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
        TfinCPagApropFinanRateio* rateio = titulo->Rateio();
        for (auto r = grupo.Rateio.cbegin(); r != grupo.Rateio.cend(); ++r) {
            rateio->Insert();
            TKxDataSet* linha = rateio->GetValidQry();
            linha->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetValue(r.key().first);
            if (r.key().second > 0)
                linha->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetValue(r.key().second);
            linha->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(r.value());
            if (!rateio->Save())
                throw EKxError(QStringLiteral("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
        }
        if (!titulo->Save())
            throw EKxError(QStringLiteral("-Erro na geração de lançamentos em Contas a Pagar: ") + titulo->ErrorText());
        titulo->Commit();
        for (qint64 despesa : grupo.Despesas) {
            kxsql::Exec(c,
                        QStringLiteral("INSERT INTO DESPESALINKCPAG (PK_DESPESALINKCPAG, FK_DESPESA, FK_CPAG) "
                                       "VALUES (:PK, :DESPESA, :CPAG)"),
                        {{QStringLiteral("PK"), c->NextID(QStringLiteral("DESPESALINKCPAG"), false)},
                         {QStringLiteral("DESPESA"), despesa},
                         {QStringLiteral("CPAG"), chaveTitulo}});
            kxsql::Exec(c, QStringLiteral("UPDATE DESPESA SET FK_DESPESASTATUS = :STATUS WHERE PK_DESPESA = :DESPESA"),
                        {{QStringLiteral("STATUS"), TDespesa::StatusTituloGerado}, {QStringLiteral("DESPESA"), despesa}});
            ++resultado.Despesas;
        }
        ++resultado.Titulos;
    }
    transacao.Commit();
    return resultado;
}
