#include "titulo.h"

#include "fincampos.h"
#include "finfiltros.h"
#include "finpreferencia.h"

#include "entidadecustom.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"

#include <algorithm>
#include <iterator>

namespace titulo {

using fincampos::U;
using fincampos::Texto;
using fincampos::Valor;
using fincampos::Inteiro;
using fincampos::Data;
using fincampos::VazioOuZero;
using fincampos::Escrita;

const TLadoTitulo Receber{"FINCREC",         "PK_CREC",         "REC",           "DTPREVISAOREC",
                          "VALORRECEBIDO",   "VALORBRUTORECEBIDO", "FINCRECAPROPRATEIO", "PK_CRECAPROPRATEIO", "FK_CREC",
                          "FINCRECDOCBAIXALINK", "PK_CRECDOCBAIXALINK", "FK_CRECDOCBAIXA", "VALORDOCTOREC",
                          "VALORJUROSREC",   "VALORMULTAREC",   "NUMDOCTOREC",   "DTRECEBIMENTO"};

const TLadoTitulo Pagar{"FINCPAG",         "PK_CPAG",        "PAG",           "DTPREVISAOPAG",
                        "VALORPAGO",       "VALORBRUTOPAGO", "FINCPAGAPROPRATEIO", "PK_CPAGAPROPRATEIO", "FK_CPAG",
                        "FINCPAGDOCBAIXALINK", "PK_CPAGDOCBAIXALINK", "FK_CPAGDOCBAIXA", "VALORDOCTOPAG",
                        "VALORJUROSPAG",   "VALORMULTAPAG",  "NUMDOCTOPAG",   "DTPAGAMENTO"};

namespace {

TKxConnection* Conexao(TKxConnection* connection)
{
    return connection ? connection : GetDefaultConnection();
}

TKxDecimal Zero()
{
    return TKxDecimal(0, 4);
}

QString Nome(const char* texto)
{
    return QString::fromLatin1(texto);
}

} // namespace

TKxDecimal TValoresTitulo::Saldo() const
{
    return fincampos::NaoNegativo(ValorLiquido() - BrutoLiquidado);
}

TValoresTitulo LeTitulo(const TLadoTitulo& lado, TKxDataSet* ds, const TKxDecimal& seVazio)
{
    TValoresTitulo t;
    t.Chave = Inteiro(ds, lado.Chave);
    t.CliFor = Inteiro(ds, "FK_CLIFOR");
    t.TipoDoc = int(Inteiro(ds, "FK_TIPODOC"));
    t.Conta = Inteiro(ds, "FK_CONTACORRENTE");
    t.Emissao = Data(ds, "DTEMISSAO");
    t.Numero = Texto(ds, "NUMDOCTO");
    t.Parcela = Valor(ds, "VALORPARCELA", seVazio);
    t.Juros = Valor(ds, "VALORJUROS", seVazio);
    t.Multa = Valor(ds, "VALORMULTA", seVazio);
    t.OutrosAcres = Valor(ds, "VALOROUTROSACRES", seVazio);
    t.Desconto = Valor(ds, "VALORDESCONTO", seVazio);
    t.Abatimento = Valor(ds, "VALORABATIMENTO", seVazio);
    t.OutrasDeduc = Valor(ds, "VALOROUTRASDEDUC", seVazio);
    t.Liquidado = Valor(ds, lado.Liquidado, seVazio);
    t.BrutoLiquidado = Valor(ds, lado.BrutoLiquidado, seVazio);
    return t;
}

TValoresBaixa LeBaixa(const TLadoTitulo& lado, TKxDataSet* ds)
{
    TValoresBaixa b;
    b.Numero = Texto(ds, lado.BaixaNumero);
    b.Bruto = Valor(ds, lado.BaixaValor, Zero());
    b.Juros = Valor(ds, lado.BaixaJuros, Zero());
    b.Multa = Valor(ds, lado.BaixaMulta, Zero());
    b.OutrosAcres = Valor(ds, "VALOROUTROSACRES", Zero());
    b.Desconto = Valor(ds, "VALORDESCONTO", Zero());
    b.Abatimento = Valor(ds, "VALORABATIMENTO", Zero());
    b.OutrasDeduc = Valor(ds, "VALOROUTRASDEDUC", Zero());
    b.Adiantamento = Valor(ds, "VALORADIANTAMENTO", Zero());
    return b;
}

TSituacaoTitulo TipoBaixa(const TValoresBaixa& baixa, const TKxDecimal& saldo)
{
    if (baixa.Numero == QLatin1String("RENEGOCIADO"))
        return TSituacaoTitulo::Renegociado;
    return fincampos::CortaCentavos(baixa.Bruto) >= fincampos::CortaCentavos(saldo) ? TSituacaoTitulo::BaixaTotal
                                                                                    : TSituacaoTitulo::BaixaParcial;
}

TKxDecimal ValorCompensacao(const TKxDecimal& valor, const TKxDecimal& outrasDeducoes, const TKxDecimal& saldo)
{
    const TKxDecimal resto = valor - outrasDeducoes;
    return (resto < saldo ? resto : saldo).Rescaled(2);
}

bool SemMovimento(int tipoDoc)
{
    static const int tipos[] = {140, 141, 143, 145, 155};
    return std::find(std::begin(tipos), std::end(tipos), tipoDoc) != std::end(tipos);
}

void GravaLinkBaixa(TKxConnection* c, const TLadoTitulo& lado, qint64 titulo, qint64 baixa)
{
    const QString link = Nome(lado.Link);
    const auto existe = kxsql::Select(c,
                                      QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :T AND %3 = :B")
                                          .arg(link, Nome(lado.ColunaTitulo), Nome(lado.LinkBaixa)),
                                      {{"T", titulo}, {"B", baixa}});
    if (!existe.isEmpty())
        return;
    kxsql::Exec(c,
                QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:K, :T, :B)")
                    .arg(link, Nome(lado.ChaveLink), Nome(lado.ColunaTitulo), Nome(lado.LinkBaixa)),
                {{"K", c->NextID(link, false)}, {"T", titulo}, {"B", baixa}});
}

TKxDecimal SaldoAdiantamento(qint64 cliFor, const QString& condicaoTipo, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(Conexao(connection),
                                      QStringLiteral("SELECT SUM(VALOR) AS SALDO FROM FINADIANTAMENTOCLI "
                                                     "WHERE FK_CLIFOR = :CLIFOR AND ") +
                                          condicaoTipo + QStringLiteral(" GROUP BY FK_CLIFOR"),
                                      {{"CLIFOR", cliFor}});
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return TKxDecimal();
    return fincampos::Decimal(linhas[0][0]);
}

QString DescricaoSituacao(int situacao, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(Conexao(connection),
                                      QStringLiteral("SELECT DESCRICAO FROM FINSITUACAO WHERE PK_SITUACAO = :K"),
                                      {{"K", situacao}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

QString DescricaoOrigem(int origemDoc, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(Conexao(connection),
                                      QStringLiteral("SELECT DESCRICAO FROM FINORIGEMDOC WHERE PK_ORIGEMDOC = :K"),
                                      {{"K", origemDoc}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

std::optional<TFinCalcJuros> CalculoJuros(TKxDataSet* ds, const TKxDecimal& saldo, const QDate& hoje)
{
    const QDate inicio = Data(ds, "DTJUROSAPARTIR");
    if (!inicio.isValid() || hoje < inicio)
        return std::nullopt;
    TFinCalcJuros calculo;
    calculo.ValorPrincipal = saldo;
    calculo.DtVencimento = inicio;
    const TKxDecimal taxa = Valor(ds, "PERCJUROSAPARTIR").Dividido(TKxDecimal::FromInt(100), 10);
    if (Texto(ds, "TIPOJUROSAPARTIR") == QLatin1String("D"))
        calculo.SetTaxaDiaria(taxa);
    else
        calculo.SetTaxaMensal(taxa);
    calculo.SetDtPagamento(hoje);
    return calculo;
}

// --- checks

void ValidaObrigatorios(TEntidadeCustom* titulo, TKxDataSet* ds, const TChecaCampo& checa)
{
    if (checa("FK_CLIFOR") && VazioOuZero(ds, "FK_CLIFOR"))
        titulo->AddError(U("Obrigatório informar o Campo \"Fornecedor\" !"), QStringLiteral("FK_CLIFOR"));
    if (checa("VALORPARCELA") && Valor(ds, "VALORPARCELA").Sign() <= 0)
        titulo->AddError(U("Valor Inválido p/ o Campo \"Valor da Parcela\" !"), QStringLiteral("VALORPARCELA"));
    if (checa("FK_TIPODOC") && Texto(ds, "FK_TIPODOC").isEmpty())
        titulo->AddError(U("Obrigatório informar o Campo \"Tipo Docto.\" !"), QStringLiteral("FK_TIPODOC"));
    if (checa("FK_SITUACAO") && VazioOuZero(ds, "FK_SITUACAO"))
        titulo->AddError(U("O Campo \"Situação\" não foi gravado pelo Sistema!"), QStringLiteral("FK_SITUACAO"));
    if (checa("FK_INDICE") && Texto(ds, "FK_INDICE").isEmpty())
        titulo->AddError(U("Obrigatório informar o Campo \"Índice\" !"), QStringLiteral("FK_INDICE"));
    if (checa("DTEMISSAO") && !Data(ds, "DTEMISSAO").isValid())
        titulo->AddError(U("Informe a \"Data Emissão\" do Título !"), QStringLiteral("DTEMISSAO"));
}

void ValidaVencimento(TEntidadeCustom* titulo, TKxDataSet* ds, const TChecaCampo& checa, const TLadoTitulo& lado,
                      bool pergunta, const QString& prazo, const QString& tipo)
{
    const QDate vencimento = Data(ds, "DTVENCIMENTO");
    if (checa("DTVENCIMENTO")) {
        if (!vencimento.isValid()) {
            titulo->AddError(U("Obrigatório informar o Campo \"Data Vencimento\" !"), QStringLiteral("DTVENCIMENTO"));
        } else {
            const QDate emissao = Data(ds, "DTEMISSAO");
            // Titles generated without anyone to answer never stop on a box.
            if (pergunta && emissao.isValid() && vencimento < emissao) {
                const QString texto = U("Data Vencimento \"") + vencimento.toString(QStringLiteral("dd/MM/yyyy")) +
                                      U("\" Inválida! O vencimento não poderá ser menor do que a emissão!") +
                                      QLatin1String("\r\n") + U("Deseja lançar esta data como retroativa ?");
                if (Pergunta(texto) != IDYES)
                    throw EKxAbort();
            }
            if (!Data(ds, lado.Previsao).isValid()) {
                const QDate previsao =
                    TfinPreferencia::CalculaVencimento(1, Inteiro(ds, "FK_CLIFOR"), vencimento, true, prazo, tipo);
                if (previsao.isValid())
                    Escrita(ds, lado.Previsao)->SetAsDate(previsao);
            }
        }
    }
    if (checa(lado.Previsao) && vencimento.isValid() && !Data(ds, lado.Previsao).isValid())
        Escrita(ds, lado.Previsao)->SetAsDate(vencimento);
}

void ValidaMulta(TEntidadeCustom* titulo, TKxDataSet* ds, const TChecaCampo& checa)
{
    if (!checa("DTMULTAAPARTIR"))
        return;
    const QDate multa = Data(ds, "DTMULTAAPARTIR");
    if (!multa.isValid())
        return;
    const QDate vencimento = Data(ds, "DTVENCIMENTO");
    if (Valor(ds, "VALORMULTAAPARTIR").Sign() <= 0)
        titulo->AddError(U("Obrigatório informar o \"Valor da Multa\"!"), QStringLiteral("DTMULTAAPARTIR"));
    if (vencimento.isValid() && multa <= vencimento)
        titulo->AddError(U("\"Data Multa\" Inválida ! A multa não poderá ser aplicada na data igual ou inferior ao "
                           "Vencimento !"),
                         QStringLiteral("DTMULTAAPARTIR"));
}

void ValidaJurosDescontos(TEntidadeCustom* titulo, TKxDataSet* ds, const TChecaCampo& checa,
                          const QString& campoDesconto)
{
    const QDate vencimento = Data(ds, "DTVENCIMENTO");
    const TKxDecimal percJuros = Valor(ds, "PERCJUROSAPARTIR");
    if (checa("TIPOJUROSAPARTIR")) {
        const QString tipo = Texto(ds, "TIPOJUROSAPARTIR");
        if (!tipo.isEmpty()) {
            if (tipo != QLatin1String("D") && tipo != QLatin1String("M"))
                titulo->AddError(U("Opção informada está inválida !"), QStringLiteral("TIPOJUROSAPARTIR"));
            if (percJuros.Sign() <= 0)
                titulo->AddError(U("Obrigatório informar o Campo \"Percentual Juros Apartir\" !"),
                                 QStringLiteral("TIPOJUROSAPARTIR"));
        }
    }
    if (checa("PERCJUROSAPARTIR") && percJuros.Sign() < 0)
        titulo->AddError(U("\"Percentual de Juros\" não pode ser negativo!"), QStringLiteral("PERCJUROSAPARTIR"));
    if (checa("DTJUROSAPARTIR")) {
        const QDate juros = Data(ds, "DTJUROSAPARTIR");
        if (!juros.isValid() && percJuros.Sign() > 0)
            titulo->AddError(U("\"Data de Inicio de cobrança de juros\" deve ser informada!"),
                             QStringLiteral("DTJUROSAPARTIR"));
        else if (juros.isValid() && vencimento.isValid() && juros < vencimento)
            titulo->AddError(U("\"Data de Inicio de cobraça de juros\" não pode ser inferior ao vencimento!"),
                             QStringLiteral("DTJUROSAPARTIR"));
    }
    if (checa("VALORDESCONTO") && Valor(ds, "VALORDESCONTO") > Valor(ds, "VALORPARCELA"))
        titulo->AddError(U("\"Desconto\" não pode superior ao valor do Título!"), QStringLiteral("VALORDESCONTO"));
    if (checa("DTDESCANTECIPATE")) {
        const QDate desconto = Data(ds, "DTDESCANTECIPATE");
        if (desconto.isValid()) {
            if (Valor(ds, "VALORDESCONTO").Sign() <= 0)
                titulo->AddError(U("O \"Valor do Desconto\" para Pagto. Antecipado, não foi informado!\" !"),
                                 campoDesconto);
            if (vencimento.isValid() && desconto > vencimento)
                titulo->AddError(U("\"Data Desconto\" não pode ser maior que o \"Vencimento\"!"),
                                 QStringLiteral("DTDESCANTECIPATE"));
        }
    }
    if (checa("DESCRICAODEDUC") && !Valor(ds, "VALOROUTRASDEDUC").IsZero() && Texto(ds, "DESCRICAODEDUC").isEmpty())
        titulo->AddError(U("\"Descrição da Dedução\" é obrigatória quando o valor de \"Outras Deduções\" está "
                           "preenchido!"),
                         QStringLiteral("DESCRICAODEDUC"));
    if (checa("DESCRICAOACRES") && !Valor(ds, "VALOROUTROSACRES").IsZero() && Texto(ds, "DESCRICAOACRES").isEmpty())
        titulo->AddError(U("\"Descrição do Acrescimo\" é obrigatório quando o valor de \"Outros Acrescimos\" está "
                           "preenchido!"),
                         QStringLiteral("DESCRICAOACRES"));
}

// --- cash flow

TSqlComando SqlFluxoApropriacao(const TLadoTitulo& lado, const QString& empresas, const QString& contas,
                                bool saldoSimples, bool excluiCobranca, int planoAlternativo, bool aPartirDeHoje,
                                bool anteriorAHoje, bool porMes, const QDate& dataIni, const QDate& dataFim,
                                const QString& centrosCusto)
{
    const QString listaEmpresas = finfiltros::ListaChaves(empresas, QStringLiteral("Lista de empresas"));
    const QString listaContas = finfiltros::ListaChaves(contas, QStringLiteral("Lista de contas"));
    const QString listaCentros = finfiltros::ListaChaves(centrosCusto, QStringLiteral("Lista de centros de custo"));
    const bool plano = planoAlternativo > 0;
    const bool oracle = GetDefaultConnection()->ServerType() == KxConOracle;
    const QString a = Nome(lado.Alias);
    const QString previsao = a + QLatin1Char('.') + Nome(lado.Previsao);
    const QString data = !porMes ? previsao
                         : oracle ? QStringLiteral("TRUNC(%1, 'MM')").arg(previsao)
                                  : QStringLiteral("DATEADD(1 - EXTRACT(DAY FROM %1) DAY TO %1)").arg(previsao);
    const QString aberto =
        saldoSimples
            ? QStringLiteral("COALESCE(%1.VALORPARCELA, 0) - COALESCE(%1.%2, 0)").arg(a, Nome(lado.Liquidado))
            : QStringLiteral("(COALESCE(%1.VALORPARCELA, 0) + COALESCE(%1.VALORJUROS, 0) + "
                             "COALESCE(%1.VALORMULTA, 0) + COALESCE(%1.VALOROUTROSACRES, 0)) - "
                             "(COALESCE(%1.VALORDESCONTO, 0) + COALESCE(%1.VALORADIANTAMENTO, 0) + "
                             "COALESCE(%1.VALOROUTRASDEDUC, 0) + COALESCE(%1.VALORABATIMENTO, 0)) - "
                             "COALESCE(%1.%2, 0)")
                  .arg(a, Nome(lado.BrutoLiquidado));
    TSqlComando comando;
    // Each row's share is kept to four places before the sum, so the sum
    // stays within the exact range of the server's numbers.
    comando.Sql = QStringLiteral("SELECT APROP.APELIDO AS CODIGO, ") +
                  (plano ? QStringLiteral("APROPLAGRU.CODIGO") : QStringLiteral("GRUPO.CODIGO")) +
                  QStringLiteral(" AS CODGRUPOAPROP, APROP.APELIDO || '-' || APROP.DESCRICAO AS DESCRICAO, "
                                 "APROP.OPERACIONAL, ") +
                  data + QStringLiteral(" AS DATA, SUM(CAST(CAST(") + aberto +
                  QStringLiteral(" AS DECIMAL(18,4)) * CAST(RATEIO.VALORRATEIO / %1.VALORPARCELA AS DECIMAL(18,6)) "
                                 "AS DECIMAL(18,4))) AS VALOR FROM %2 %1 "
                                 "INNER JOIN %3 RATEIO ON RATEIO.%4 = %1.%5 "
                                 "INNER JOIN FINAPROPFINAN APROP ON APROP.PK_APROPFINAN = RATEIO.FK_APROPFINAN ")
                      .arg(a, Nome(lado.Tabela), Nome(lado.Rateio), Nome(lado.ColunaTitulo), Nome(lado.Chave));
    if (plano)
        comando.Sql += QStringLiteral("LEFT JOIN VIEW_APROPPLANOALTERNATIVO VPA ON VPA.FK_APROPFINAN = "
                                      "APROP.PK_APROPFINAN AND VPA.FK_APROPPLANO = :PLANO "
                                      "LEFT JOIN FINAPROPPLANOGRUPO APROPLAGRU ON APROPLAGRU.PK_APROPPLANOGRUPO = "
                                      "VPA.FK_APROPPLANOGRUPO ");
    else
        comando.Sql += QStringLiteral("LEFT JOIN FINAPROPFINANGRUPO GRUPO ON GRUPO.PK_APROPFINANGRUPO = "
                                      "APROP.FK_APROPFINANGRUPO ");
    // A title of value 0 has no shares to split by.
    comando.Sql += QStringLiteral("WHERE %1.FK_SITUACAO NOT IN (3, 10) AND %1.VALORPARCELA <> 0 "
                                  "AND %2 BETWEEN :DATAINI AND :DATAFIM")
                       .arg(a, previsao);
    comando.Params = {{QStringLiteral("DATAINI"), dataIni}, {QStringLiteral("DATAFIM"), dataFim}};
    if (plano) {
        comando.Sql += QStringLiteral(" AND APROPLAGRU.FK_APROPPLANO = :PLANO");
        comando.Params.insert(QStringLiteral("PLANO"), planoAlternativo);
    }
    if (excluiCobranca)
        comando.Sql += QStringLiteral(" AND (%1.FK_TIPOCOBRANCA NOT IN ('D', 'U') OR %1.FK_TIPOCOBRANCA IS NULL)").arg(a);
    if (!listaEmpresas.isEmpty())
        comando.Sql += QStringLiteral(" AND %1.FK_EMPRESAS IN (").arg(a) + listaEmpresas + QLatin1Char(')');
    if (!listaContas.isEmpty())
        comando.Sql += QStringLiteral(" AND %1.FK_CONTACORRENTE IN (").arg(a) + listaContas + QLatin1Char(')');
    if (!listaCentros.isEmpty())
        comando.Sql += QStringLiteral(" AND RATEIO.FK_CENTROCUSTO IN (") + listaCentros + QLatin1Char(')');
    if (anteriorAHoje)
        comando.Sql += QStringLiteral(" AND %1 < KX_CURRENT_DATE()").arg(previsao);
    if (aPartirDeHoje)
        comando.Sql += QStringLiteral(" AND %1 >= KX_CURRENT_DATE()").arg(previsao);
    comando.Sql += QStringLiteral(" GROUP BY 1, 2, 3, 4, ") + (oracle ? data : QStringLiteral("5"));
    return comando;
}

} // namespace titulo

// --- the entity base

titulo::TValoresTitulo TTitulo::Valores()
{
    return titulo::LeTitulo(m_lado, GetValidQry());
}

TKxDecimal TTitulo::TotalAcrescimos()
{
    return Valores().TotalAcrescimos();
}

TKxDecimal TTitulo::TotalDeducoes()
{
    return Valores().TotalDeducoes();
}

TKxDecimal TTitulo::ValorLiquido()
{
    return Valores().ValorLiquido();
}

TKxDecimal TTitulo::SaldoAberto()
{
    const titulo::TValoresTitulo valores = Valores();
    const TKxDecimal saldo = valores.ValorLiquido() - valores.BrutoLiquidado;
    return saldo.Sign() < 0 ? TKxDecimal(0, saldo.Scale()) : saldo;
}

std::optional<TFinCalcJuros> TTitulo::CalculoJurosHoje()
{
    return titulo::CalculoJuros(GetValidQry(), SaldoAberto(), Connection()->DATE());
}

TKxDecimal TTitulo::JurosHoje(bool arredondado)
{
    std::optional<TFinCalcJuros> calculo = CalculoJurosHoje();
    if (!calculo)
        return TKxDecimal();
    return arredondado ? calculo->GetValorJuros() : calculo->CalculaJuros();
}

TKxDecimal TTitulo::MultaHoje(bool semDataNada)
{
    TKxDataSet* ds = GetValidQry();
    const QDate multa = titulo::Data(ds, "DTMULTAAPARTIR");
    if (semDataNada && !multa.isValid())
        return TKxDecimal();
    if ((multa.isValid() && Connection()->DATE() < multa) || SaldoAberto().Sign() <= 0)
        return TKxDecimal();
    return titulo::Valor(ds, "VALORMULTAAPARTIR");
}

void TTitulo::Insert()
{
    TEntidadeCustom::Insert();
    DataSet()->FieldByName(QStringLiteral("DISTRIBUICAOLUCROS"))->SetAsString(QStringLiteral("1"));
}

void TTitulo::ValidField(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    ValidaCampos(fieldName, allFields);
}

void TTitulo::LigaDetalhes(TEntidadeCustom* rateio, TEntidadeCustom* imposto)
{
    const QString filtro = QStringLiteral("%1 = :%2").arg(QString::fromLatin1(m_lado.ColunaTitulo),
                                                          QString::fromLatin1(m_lado.Chave));
    for (TEntidadeCustom* detalhe : {rateio, imposto}) {
        detalhe->SetWhere(filtro);
        detalhe->SetMasterTable(DataSet());
    }
}

QString TTitulo::DescricaoSituacao(int situacao, TKxConnection* connection)
{
    return titulo::DescricaoSituacao(situacao, connection);
}
