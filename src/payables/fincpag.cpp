#include "fincpag.h"

#include "fincampos.h"
#include "fincalcjuros.h"
#include "fincpagdocbaixa.h"
#include "fincpagrateio.h"
#include "finocorrencia.h"
#include "finpreferencia.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QTime>

namespace fincpag {

using fincampos::U;
using fincampos::UsuarioLogado;
using fincampos::Texto;
using fincampos::Valor;
using fincampos::Inteiro;
using fincampos::Data;
using fincampos::VazioOuZero;
using fincampos::Escrita;
using fincampos::Decimal;

TKxConnection* Conexao(TKxConnection* connection)
{
    return connection ? connection : GetDefaultConnection();
}

qint64 EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

void InsereOcorrencia(TKxConnection* c, qint64 titulo, int situacao, const QString& texto)
{
    kxsql::Grava(c, [&] {
        finocorrencia::Grava(c, finocorrencia::TTitulo::Pagar, titulo, situacao, texto, QStringLiteral("HH:mm:ss"),
                             true);
    });
}

} // namespace fincpag


TfinCPag::TfinCPag() = default;

TfinCPag::~TfinCPag() = default;

void TfinCPag::DefineEntity()
{
    SetTableName(QStringLiteral("finCPag"));
    SetKeyField(QStringLiteral("PK_CPAG"));
    SetRefreshCache(true);
    m_confirmaRetroativo = true;
    m_docBaixa = TEntidadeCustom::Create<TfinCPagDocBaixa>(this);
    m_rateio = TEntidadeCustom::Create<TfinCPagApropFinanRateio>(this);
    m_rateio->SetWhere(QStringLiteral("FK_CPAG = :PK_CPAG"));
    m_rateio->SetMasterTable(DataSet());
    m_imposto = TEntidadeCustom::Create<TfinCPagImposto>(this);
    m_imposto->SetWhere(QStringLiteral("FK_CPAG = :PK_CPAG"));
    m_imposto->SetMasterTable(DataSet());
}

void TfinCPag::Cleanup()
{
    m_docBaixa.reset();
    m_rateio.reset();
    m_imposto.reset();
}

TfinCPagDocBaixa* TfinCPag::DocBaixa()
{
    EnsureDefined();
    return m_docBaixa.get();
}

TfinCPagApropFinanRateio* TfinCPag::Rateio()
{
    EnsureDefined();
    return m_rateio.get();
}

TfinCPagImposto* TfinCPag::Imposto()
{
    EnsureDefined();
    return m_imposto.get();
}

void TfinCPag::Insert()
{
    TEntidadeCustom::Insert();
    DataSet()->FieldByName(QStringLiteral("DISTRIBUICAOLUCROS"))->SetAsString(QStringLiteral("1"));
}

int TfinCPag::SituacaoInicial(qint64 empresa)
{
    // The approval flags come with the payables processes' schema; a database
    // without them asks for no approval.
    std::unique_ptr<TKxDataSet> pref =
        TSqlComando{QStringLiteral("SELECT P.* FROM FINPREFERENCIA P INNER JOIN ALLEMPRESAS E "
                                   "ON E.FK_FINPREFERENCIA = P.PK_PREFERENCIA WHERE E.PK_EMPRESAS = :EMPRESA"),
                    {{QStringLiteral("EMPRESA"), empresa == 0 ? fincpag::EmpresaSessao() : empresa}}}
            .CriaQuery();
    pref->Open();
    if (pref->IsEmpty())
        return SitCPagPendente;
    const auto ligado = [&](const char* campo) { return fincpag::Texto(pref.get(), campo) == QLatin1String("1"); };
    if (ligado("APROVAALCADA"))
        return SitCPagAprovacaoAlcada;
    if (ligado("APROVAFISCAL"))
        return SitCPagAprovacaoFiscal;
    if (ligado("APROVACONTROLADORIA"))
        return SitCPagAprovacaoControladoria;
    return SitCPagPendente;
}

// --- checks and derivations

void TfinCPag::ValidField(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    ValidaCampos(fieldName, allFields);
}

void TfinCPag::ValidaCampos(const QString& fieldName, bool allFields)
{
    TKxDataSet* ds = GetValidQry();
    TKxConnection* c = Connection();
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };

    if (checa("NUMDOCTO")) {
        const QString numero = fincpag::Texto(ds, "NUMDOCTO");
        const qint64 origem = fincpag::Inteiro(ds, "FK_ORIGEMDOC");
        if (numero.isEmpty()) {
            AddError(fincpag::U("Obrigatório informar o Campo \"Documento\" !"), QStringLiteral("NUMDOCTO"));
        } else if (origem == OrigemCPagAuto || origem == OrigemCPagManual) {
            // A fixed-expense range whose titles were cancelled may be
            // generated again under the same numbers.
            const QString semCancelados =
                origem == OrigemCPagAuto ? QStringLiteral(" AND FK_SITUACAO <> 3") : QString();
            const auto outro = kxsql::Select(
                c,
                QStringLiteral("SELECT FIRST 1 PK_CPAG FROM FINCPAG WHERE NUMDOCTO = :NUMDOCTO AND FK_CLIFOR = :FK_CLIFOR "
                               "AND FK_EMPRESAS = :FK_EMPRESAS AND PK_CPAG <> :PK_CPAG") + semCancelados,
                {{"NUMDOCTO", numero},
                 {"FK_CLIFOR", fincpag::Inteiro(ds, "FK_CLIFOR")},
                 {"FK_EMPRESAS", fincpag::Inteiro(ds, "FK_EMPRESAS")},
                 {"PK_CPAG", fincpag::Inteiro(ds, "PK_CPAG")}});
            if (!outro.isEmpty())
                AddError(fincpag::U("Documento já cadastrado para este fornecedor !"), QStringLiteral("NUMDOCTO"));
        }
    }
    if (checa("FK_CLIFOR") && fincpag::VazioOuZero(ds, "FK_CLIFOR"))
        AddError(fincpag::U("Obrigatório informar o Campo \"Fornecedor\" !"), QStringLiteral("FK_CLIFOR"));
    if (checa("VALORPARCELA") && fincpag::Valor(ds, "VALORPARCELA").Sign() <= 0)
        AddError(fincpag::U("Valor Inválido p/ o Campo \"Valor da Parcela\" !"), QStringLiteral("VALORPARCELA"));
    if (checa("FK_TIPODOC") && fincpag::Texto(ds, "FK_TIPODOC").isEmpty())
        AddError(fincpag::U("Obrigatório informar o Campo \"Tipo Docto.\" !"), QStringLiteral("FK_TIPODOC"));
    if (checa("FK_SITUACAO") && fincpag::VazioOuZero(ds, "FK_SITUACAO"))
        AddError(fincpag::U("O Campo \"Situação\" não foi gravado pelo Sistema!"), QStringLiteral("FK_SITUACAO"));
    if (checa("FK_INDICE") && fincpag::Texto(ds, "FK_INDICE").isEmpty())
        AddError(fincpag::U("Obrigatório informar o Campo \"Índice\" !"), QStringLiteral("FK_INDICE"));
    if (checa("DTEMISSAO") && !fincpag::Data(ds, "DTEMISSAO").isValid())
        AddError(fincpag::U("Informe a \"Data Emissão\" do Título !"), QStringLiteral("DTEMISSAO"));
    if (checa("DTENTRADA") && !fincpag::Data(ds, "DTENTRADA").isValid())
        AddError(fincpag::U("Informe a \"Data Entrada\" do Título !"), QStringLiteral("DTENTRADA"));

    const QDate vencimento = fincpag::Data(ds, "DTVENCIMENTO");
    if (checa("DTVENCIMENTO")) {
        if (!vencimento.isValid()) {
            AddError(fincpag::U("Obrigatório informar o Campo \"Data Vencimento\" !"), QStringLiteral("DTVENCIMENTO"));
        } else {
            const QDate emissao = fincpag::Data(ds, "DTEMISSAO");
            // Titles generated inside a document's transaction have nobody to
            // answer, and the answer would not count: nothing is asked then.
            if (m_confirmaRetroativo && emissao.isValid() && vencimento < emissao) {
                const QString pergunta =
                    fincpag::U("Data Vencimento \"") + vencimento.toString(QStringLiteral("dd/MM/yyyy")) +
                    fincpag::U("\" Inválida! O vencimento não poderá ser menor do que a emissão!") +
                    QLatin1String("\r\n") + fincpag::U("Deseja lançar esta data como retroativa ?");
                if (Pergunta(pergunta) != IDYES)
                    throw EKxAbort();
            }
            if (!fincpag::Data(ds, "DTPREVISAOPAG").isValid()) {
                const QDate previsao = TfinPreferencia::CalculaVencimento(1, fincpag::Inteiro(ds, "FK_CLIFOR"),
                                                                          vencimento, true, QString(),
                                                                          QStringLiteral("P"));
                if (previsao.isValid())
                    fincpag::Escrita(ds, "DTPREVISAOPAG")->SetAsDate(previsao);
            }
        }
    }
    if (checa("DTPREVISAOPAG") && vencimento.isValid() && !fincpag::Data(ds, "DTPREVISAOPAG").isValid())
        fincpag::Escrita(ds, "DTPREVISAOPAG")->SetAsDate(vencimento);

    if (checa("DTMULTAAPARTIR")) {
        const QDate multa = fincpag::Data(ds, "DTMULTAAPARTIR");
        if (multa.isValid()) {
            if (fincpag::Valor(ds, "VALORMULTAAPARTIR").Sign() <= 0)
                AddError(fincpag::U("Obrigatório informar o \"Valor da Multa\"!"), QStringLiteral("DTMULTAAPARTIR"));
            if (vencimento.isValid() && multa <= vencimento)
                AddError(fincpag::U("\"Data Multa\" Inválida ! A multa não poderá ser aplicada na data igual ou "
                                    "inferior ao Vencimento !"),
                         QStringLiteral("DTMULTAAPARTIR"));
        }
    }

    if (checa("FK_CONTACORRENTE") && fincpag::VazioOuZero(ds, "FK_CONTACORRENTE")) {
        auto preferencia = TEntidadeCustom::Create<TfinPreferencia>();
        if (preferencia->CarregaPreferencia(QStringLiteral("CP"), int(fincpag::Inteiro(ds, "FK_EMPRESAS"))) != 0) {
            if (preferencia->ContaCorrenteCPag() >= 1)
                fincpag::Escrita(ds, "FK_CONTACORRENTE")->SetAsInteger(preferencia->ContaCorrenteCPag());
            else
                AddError(fincpag::U("Obrigatório informar o Campo \"Conta Corrente\" !"),
                         QStringLiteral("FK_CONTACORRENTE"));
        }
    }

    const TKxDecimal percJuros = fincpag::Valor(ds, "PERCJUROSAPARTIR");
    if (checa("TIPOJUROSAPARTIR")) {
        const QString tipo = fincpag::Texto(ds, "TIPOJUROSAPARTIR");
        if (!tipo.isEmpty()) {
            if (tipo != QLatin1String("D") && tipo != QLatin1String("M"))
                AddError(fincpag::U("Opção informada está inválida !"), QStringLiteral("TIPOJUROSAPARTIR"));
            if (percJuros.Sign() <= 0)
                AddError(fincpag::U("Obrigatório informar o Campo \"Percentual Juros Apartir\" !"),
                         QStringLiteral("TIPOJUROSAPARTIR"));
        }
    }
    if (checa("PERCJUROSAPARTIR") && percJuros.Sign() < 0)
        AddError(fincpag::U("\"Percentual de Juros\" não pode ser negativo!"), QStringLiteral("PERCJUROSAPARTIR"));
    if (checa("DTJUROSAPARTIR")) {
        const QDate juros = fincpag::Data(ds, "DTJUROSAPARTIR");
        if (!juros.isValid() && percJuros.Sign() > 0)
            AddError(fincpag::U("\"Data de Inicio de cobrança de juros\" deve ser informada!"),
                     QStringLiteral("DTJUROSAPARTIR"));
        else if (juros.isValid() && vencimento.isValid() && juros < vencimento)
            AddError(fincpag::U("\"Data de Inicio de cobraça de juros\" não pode ser inferior ao vencimento!"),
                     QStringLiteral("DTJUROSAPARTIR"));
    }
    if (checa("VALORDESCONTO") && fincpag::Valor(ds, "VALORDESCONTO") > fincpag::Valor(ds, "VALORPARCELA"))
        AddError(fincpag::U("\"Desconto\" não pode superior ao valor do Título!"), QStringLiteral("VALORDESCONTO"));
    if (checa("DTDESCANTECIPATE")) {
        const QDate desconto = fincpag::Data(ds, "DTDESCANTECIPATE");
        if (desconto.isValid()) {
            if (fincpag::Valor(ds, "VALORDESCONTO").Sign() <= 0)
                AddError(fincpag::U("O \"Valor do Desconto\" para Pagto. Antecipado, não foi informado!\" !"),
                         QStringLiteral("DTDESCANTECIPATE"));
            if (vencimento.isValid() && desconto > vencimento)
                AddError(fincpag::U("\"Data Desconto\" não pode ser maior que o \"Vencimento\"!"),
                         QStringLiteral("DTDESCANTECIPATE"));
        }
    }
    if (checa("DESCRICAODEDUC") && !fincpag::Valor(ds, "VALOROUTRASDEDUC").IsZero() &&
        fincpag::Texto(ds, "DESCRICAODEDUC").isEmpty())
        AddError(fincpag::U("\"Descrição da Dedução\" é obrigatória quando o valor de \"Outras Deduções\" está "
                            "preenchido!"),
                 QStringLiteral("DESCRICAODEDUC"));
    if (checa("DESCRICAOACRES") && !fincpag::Valor(ds, "VALOROUTROSACRES").IsZero() &&
        fincpag::Texto(ds, "DESCRICAOACRES").isEmpty())
        AddError(fincpag::U("\"Descrição do Acrescimo\" é obrigatório quando o valor de \"Outros Acrescimos\" está "
                            "preenchido!"),
                 QStringLiteral("DESCRICAOACRES"));
}

// --- computed values

TKxDecimal TfinCPag::TotalAcrescimos()
{
    TKxDataSet* ds = GetValidQry();
    return fincpag::Valor(ds, "VALORJUROS") + fincpag::Valor(ds, "VALORMULTA") + fincpag::Valor(ds, "VALOROUTROSACRES");
}

TKxDecimal TfinCPag::TotalDeducoes()
{
    TKxDataSet* ds = GetValidQry();
    return fincpag::Valor(ds, "VALORDESCONTO") + fincpag::Valor(ds, "VALORABATIMENTO") +
           fincpag::Valor(ds, "VALOROUTRASDEDUC");
}

TKxDecimal TfinCPag::ValorLiquido()
{
    return fincpag::Valor(GetValidQry(), "VALORPARCELA") + TotalAcrescimos() - TotalDeducoes();
}

TKxDecimal TfinCPag::SaldoAPagar()
{
    const TKxDecimal saldo = ValorLiquido() - fincpag::Valor(GetValidQry(), "VALORBRUTOPAGO");
    return saldo.Sign() < 0 ? TKxDecimal(0, saldo.Scale()) : saldo;
}

TKxDecimal TfinCPag::ValorJurosAtraso()
{
    TKxDataSet* ds = GetValidQry();
    const QDate inicio = fincpag::Data(ds, "DTJUROSAPARTIR");
    const QDate hoje = Connection()->DATE();
    if (!inicio.isValid() || hoje < inicio)
        return TKxDecimal();
    TFinCalcJuros calculo;
    calculo.ValorPrincipal = SaldoAPagar();
    calculo.DtVencimento = inicio;
    const TKxDecimal taxa = fincpag::Valor(ds, "PERCJUROSAPARTIR").Dividido(TKxDecimal::FromInt(100), 10);
    if (fincpag::Texto(ds, "TIPOJUROSAPARTIR") == QLatin1String("D"))
        calculo.SetTaxaDiaria(taxa);
    else
        calculo.SetTaxaMensal(taxa);
    calculo.SetDtPagamento(hoje);
    return calculo.GetValorJuros();
}

TKxDecimal TfinCPag::ValorMultaAtraso()
{
    TKxDataSet* ds = GetValidQry();
    const QDate multa = fincpag::Data(ds, "DTMULTAAPARTIR");
    if (!multa.isValid() || Connection()->DATE() < multa || SaldoAPagar().Sign() <= 0)
        return TKxDecimal();
    return fincpag::Valor(ds, "VALORMULTAAPARTIR");
}

TKxDecimal TfinCPag::SaldoAdiantamento(qint64 cliFor, TKxConnection* connection)
{
    // Receivables keep client advances in the same table: only the payables' rows count.
    const auto linhas = kxsql::Select(fincpag::Conexao(connection),
                                      QStringLiteral("SELECT SUM(VALOR) AS SALDO FROM FINADIANTAMENTOCLI "
                                                     "WHERE FK_CLIFOR = :FK_CLIFOR AND TIPO = 'P' "
                                                     "GROUP BY FK_CLIFOR"),
                                      {{"FK_CLIFOR", cliFor}});
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return TKxDecimal();
    return fincpag::Decimal(linhas[0][0]);
}

// --- situations and occurrences

void TfinCPag::GravaOcorrencia(int situacao, const QString& texto)
{
    fincpag::InsereOcorrencia(Connection(), fincpag::Inteiro(GetValidQry(), "PK_CPAG"), situacao, texto);
}

void TfinCPag::GravaOcorrenciaTitulo(qint64 titulo, int situacao, const QString& texto)
{
    fincpag::InsereOcorrencia(Connection(), titulo, situacao, texto);
}

void TfinCPag::AlteraSituacao(int situacao, const QString& texto)
{
    try {
        fincpag::Escrita(GetValidQry(), "FK_SITUACAO")->SetAsInteger(situacao);
        GravaOcorrencia(situacao, texto);
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& error) {
        throw EKxError(fincpag::U("-Erro na atualização da situação atual do documento !\r\n>> ") + error.Message());
    }
}

QString TfinCPag::DescricaoSituacao(int situacao, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(fincpag::Conexao(connection),
                                      QStringLiteral("SELECT DESCRICAO FROM FINSITUACAO WHERE PK_SITUACAO = :K"),
                                      {{"K", situacao}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

QString TfinCPag::DescricaoOrigem(int origemDoc, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(fincpag::Conexao(connection),
                                      QStringLiteral("SELECT DESCRICAO FROM FINORIGEMDOC WHERE PK_ORIGEMDOC = :K"),
                                      {{"K", origemDoc}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

// --- what the screen may do with the title

bool TfinCPag::PodeExcluir()
{
    TKxDataSet* ds = GetValidQry();
    const qint64 situacao = fincpag::Inteiro(ds, "FK_SITUACAO");
    const qint64 origem = fincpag::Inteiro(ds, "FK_ORIGEMDOC");
    const bool situacaoPermite = situacao == SitCPagPendente || situacao == SitCPagAprovacaoAlcada;
    const bool origemPermite = origem == OrigemCPagManual || origem == OrigemCPagSemOrigem ||
                               origem == OrigemCPagDiversa || origem == OrigemCPagComissao ||
                               origem == OrigemCPagAuto;
    if (situacaoPermite && origemPermite)
        return true;
    throw EFinCPagNaoPermitido(fincpag::U("-Exclusão não permitida! \r\nTítulo encontra-se na Situação de: \"") +
                               DescricaoSituacao(int(situacao), Connection()) + QLatin1String("\"") +
                               fincpag::U(", gerado por  \"") + DescricaoOrigem(int(origem), Connection()) +
                               QLatin1String("\""));
}

bool TfinCPag::PodeAlterar()
{
    try {
        TKxDataSet* ds = GetValidQry();
        // The stored row decides: the one loaded may have been paid or
        // cancelled by another workstation since.
        const auto linhas = kxsql::Select(Connection(),
                                          QStringLiteral("SELECT PK_CPAG, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_SITUACAO, "
                                                         "DTOCORRENCIA FROM FINCPAG WHERE FK_EMPRESAS = :FK_EMPRESAS "
                                                         "AND PK_CPAG = :PK_CPAG"),
                                          {{"FK_EMPRESAS", fincpag::EmpresaSessao()},
                                           {"PK_CPAG", fincpag::Inteiro(ds, "PK_CPAG")}});
        if (linhas.isEmpty())
            return true;
        const int situacao = linhas[0][3].isNull() ? 0 : linhas[0][3].toInt();
        switch (situacao) {
        case SitCPagPendente:
        case SitCPagBaixaParcial:
        case SitCPagAguardandoBordero:
        case SitCPagAprovacaoAlcada:
        case SitCPagAprovacaoControladoria:
        case SitCPagAprovacaoFiscal:
            return true;
        default:
            break;
        }
        throw EFinCPagNaoPermitido(fincpag::U("-Alteração não permitida!\r\nTítulo encontra-se na Situação de: \"") +
                                   DescricaoSituacao(situacao, Connection()) + QLatin1String("\""));
    } catch (const EFinCPagNaoPermitido&) {
        throw;
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& error) {
        throw EKxError(fincpag::U("-Erro na autorização para alterar informações !\r\n>> ") + error.Message());
    }
}
