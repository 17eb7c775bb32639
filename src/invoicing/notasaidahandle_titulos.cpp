// Receivable titles of a billed outgoing note.
#include "notasaidahandle.h"

#include "calcimpostosretservicoshandle.h"
#include "contasreceberhandle.h"
#include "parcelafinanceira.h"

#include "baixacrechandle.h"
#include "cliforgeneric.h"
#include "condpagto.h"
#include "config.h"
#include "empresa.h"
#include "fincrec.h"
#include "fincrecdocbaixa.h"
#include "fincrecrateio.h"
#include "formulafiscal.h"
#include "itemnota.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "nota.h"
#include "notasaida.h"
#include "notasaidadao.h"
#include "opernota.h"
#include "pedidonotaimposto.h"
#include "pedidonotanaturezaextra.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

namespace notasaidatitulos {

enum TImpostoTitulo { ImpIR = 2, ImpCOFINS = 3, ImpPIS = 4, ImpCSLL = 5, ImpINSS = 6, ImpISS = 7 };

constexpr int kOrigemNotaSaida = 215;
constexpr int kTipoDocNota = 15;
constexpr int kTipoDocDeducao = 70;

const TKxDecimal kDez(10, 0);

TPrefComercial* PrefSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
}

// The company that owns the titles: the note company's receivables company when it names one.
int EmpresaTitulo(TNota* nota)
{
    TEmpresa* empresa = nota->GetEmpresa();
    const int destino = empresa && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::fk_empDestCRec) : 0;
    return destino >= 1 ? destino : nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
}

QString Referencia(TNota* nota)
{
    return qobject_cast<TNotaSaida*>(nota) ? nota->GetFieldAsString(TNotaSaida::referencia).trimmed() : QString();
}

bool OperacaoFlag(TNota* nota, int coluna)
{
    TOperNota* operacao = nota->GetOperNota();
    return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
}

// Saves and writes the title with its details in the caller's transaction,
// then logs its occurrence.
void GravaTitulo(TfinCRec* titulo)
{
    if (!titulo->Save())
        throw EKxError(QString::fromUtf8("-Erro na geração de lançamentos em Contas a Receber: ") + titulo->ErrorText());
    fincrec::AplicaAgora(titulo->DataSet());
    titulo->GravaOcorrencia(titulo->DataSet()->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger(),
                            QString::fromUtf8("GRAVAÇÃO DE TÍTULO"));
}

// Posts a settlement of the stored title's open balance (less `deducao`, kept
// apart as another deduction).
void Liquida(qint64 chave, int tipoDoc, const QString& numero, const TKxDecimal& taxa)
{
    TEntidadeCustom::Ptr<TfinCRec> titulo = TEntidadeCustom::Create<TfinCRec>();
    titulo->SetInterativo(false);
    titulo->Load(chave);
    TValoresBaixaCRec valores;
    valores.Data = titulo->Connection()->DATE();
    if (taxa.Sign() > 0) {
        const TKxDecimal parcela = titulo->DataSet()->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD();
        valores.OutrasDeducoes = RoundValue(parcela * taxa / TKxDecimal(100, 0));
        valores.DescricaoDeducoes = QStringLiteral("TAXA OPERADORA");
    }
    valores.ValorDocto = titulo->SaldoAReceber();
    valores.TipoDoc = tipoDoc;
    valores.NumDocto = numero;
    try {
        TBaixaCRecHandle::Baixa(titulo.get(), valores);
    } catch (const EBaixaRecusada& e) {
        throw EKxError(QString::fromUtf8("-Erro na baixa automática do título: ") + e.Message());
    }
}

// The head office that pays for the note's contract, 0 when the contract is
// not charged to it.
int MatrizDoContrato(TNota* nota)
{
    const int contrato = TNotaSaidaDAO::GetContratoDaNota(nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota));
    if (contrato == 0)
        return 0;
    const QVariant matriz =
        TSqlComando{QStringLiteral("SELECT CF.FK_MATRIZ FROM CONTRATO CT JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = CT.FK_CLIFOR "
                                   "WHERE CT.PK_CONTRATO = :CONTRATO AND CT.COBRANCAPELAMATRIZ = '1'"),
                    {{QStringLiteral("CONTRATO"), contrato}}}
            .PrimeiroValor();
    return matriz.isValid() && !matriz.isNull() ? matriz.toInt() : 0;
}

// The document type (and the operator's rate) of the condition's collection
// instruction, for conditions paid through a card operator; 0 when none.
int TipoDocInstrucao(int instrucao, TKxDecimal* taxa)
{
    if (instrucao <= 0)
        return 0;
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT I.FK_TIPODOC, T.TAXAOPERADORA FROM FININSTRUCAOCOBRANCA I "
                                     "JOIN FINTIPODOC T ON T.PK_TIPODOC = I.FK_TIPODOC "
                                     "WHERE I.PK_INSTRUCAOCOBRANCA = :INSTRUCAO"),
                      {{QStringLiteral("INSTRUCAO"), instrucao}});
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return 0;
    TKxDecimal::TryParse(linhas[0][1].toString(), taxa);
    return linhas[0][0].toInt();
}

bool PrimeiroItemServico(TNota* nota)
{
    const QVariant servico =
        TSqlComando{QStringLiteral("SELECT FIRST 1 M.SERVICO FROM ITEMPEDIDONOTA I JOIN FATMACRO M ON M.PK_MACRO = I.FK_MACRO "
                                   "WHERE I.FK_PEDIDONOTA = :NOTA ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA"),
                    {{QStringLiteral("NOTA"), nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota)}}}
            .PrimeiroValor();
    return servico.toString() == QLatin1String("1");
}

QString DoctoInterno(TNota* nota)
{
    if (GetConfigGeral()->GetValue(QStringLiteral("ATIVAIMPRESPELHO")).toString() != QLatin1String("1"))
        return QString();
    const TSqlComando pedidos = TNotaSaidaDAO::SqlPedidosDaNota(nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota));
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), pedidos.Sql, pedidos.Params);
    return linhas.isEmpty() ? QString() : linhas[0][0].toString().trimmed();
}

// The collection instruction of the titles: the note's own when set, else the condition's.
int InstrucaoCobranca(TNota* nota, TCondPagto* condicao)
{
    const int daNota = nota->GetFieldAsInteger(TPedidoNota::FK_CaracInstrucao);
    return daNota > 0 ? daNota : condicao->GetFieldAsInteger(TCondPagto::fk_InstrucaoCobranca);
}

} // namespace notasaidatitulos

void TNotaSaidaHandle::GravaImpostoTitulo(TfinCRec* titulo, int imposto, const TKxDecimal& valor)
{
    if (valor.IsZero())
        return;
    TfinCRecImposto* impostos = titulo->Impostos();
    impostos->Insert();
    TKxDataSet* ds = impostos->DataSet();
    ds->FieldByName(QStringLiteral("FK_CREC"))
        ->SetAsLargeInt(titulo->DataSet()->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt());
    ds->FieldByName(QStringLiteral("FK_IMPOSTO"))->SetAsInteger(imposto);
    ds->FieldByName(QStringLiteral("VALOR"))->SetAsBCD(RoundValue(valor));
    ds->Post();
}

void TNotaSaidaHandle::GeraTitulos(TNota* nota, bool regeracao)
{
    using namespace notasaidatitulos;
    TPrefComercial* pref = PrefSessao();
    const int cliente = nota->GetFieldAsInteger(TPedidoNota::fk_clifor);
    const bool pccProduto = TCalcImpostosRetServicosHandle::ReterPccProd(cliente);
    TKxDecimal minimoIR = kDez;
    if (pref->GetFieldAsDecimal(TPrefComercial::ValorMinimoIR) > minimoIR)
        minimoIR = pref->GetFieldAsDecimal(TPrefComercial::ValorMinimoIR);
    if (pccProduto)
        minimoIR = TKxDecimal();
    const int empresaTitulo = EmpresaTitulo(nota);

    if (OperacaoFlag(nota, TOperNota::complICMS) || OperacaoFlag(nota, TOperNota::complIPI) ||
        OperacaoFlag(nota, TOperNota::complFrete)) {
        GeraTitulosComplemento(nota);
        return;
    }
    if (nota->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro).IsZero())
        return;

    const int chave = nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
    const int empresa = nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    const QDate emissao = nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE IMPOSTORENDAACUM SET DTEMISSAO = :DATA WHERE FK_EMPRESA = :EMPRESA AND FK_PEDIDONOTA = :NOTA"),
                {{QStringLiteral("DATA"), emissao}, {QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NOTA"), chave}});

    TPedidoNotaImposto* impostos = nota->GetImposto();
    const TKxDecimal vlrIR = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrIR);
    const TKxDecimal vlrINSS = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrINSS);
    const TKxDecimal vlrISS = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrIssRetido);
    const TKxDecimal vlrPIS = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrPIS);
    const TKxDecimal vlrCOFINS = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrCOFINS);
    const TKxDecimal vlrCSLL = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrCSLL);
    const TKxDecimal acumuladoIR = pref->GetFieldAsBoolean(TPrefComercial::DispensarAcumIR)
        ? vlrIR
        : GetIrAcumuladoDia(nota) + GetIrPendente(nota);

    TEmpresa* empresaNota = nota->GetEmpresa();
    const QString deducao =
        empresaNota && !empresaNota->IsEmpty()
            ? empresaNota->GetPrefComercial()->GetFieldAsString(TPrefComercial::DeducaoImposto).trimmed()
            : pref->GetFieldAsString(TPrefComercial::DeducaoImposto).trimmed();
    TCliForGeneric* cliFor = nota->GetCliFor();
    const bool orgaoPublico = cliFor && !cliFor->IsEmpty() && cliFor->GetFieldAsBoolean(TCliForGeneric::orgaoPublico);
    const bool retemPCC = vlrPIS + vlrCOFINS + vlrCSLL > pref->GetFieldAsDecimal(TPrefComercial::ValorMinimoPCC) || orgaoPublico;
    const bool calculaCotasPCC = (PrimeiroItemServico(nota) || pccProduto) &&
                                 (TNotaSaidaDAO::PossuiImpostoRetido(chave) ||
                                  pref->GetFieldAsBoolean(TPrefComercial::DispensarAcumPCC));
    const bool deduzPCC = retemPCC && (OperacaoFlag(nota, TOperNota::servico) || pccProduto);
    const QString doctoInterno = DoctoInterno(nota);
    const int matriz = MatrizDoContrato(nota);

    TCondPagto condicao;
    condicao.LoadByPk(nota->GetFieldAsInteger(TPedidoNota::fk_condPagto));
    const int instrucao = InstrucaoCobranca(nota, &condicao);
    TKxDecimal taxaOperadora;
    const int tipoDocOperadora = TipoDocInstrucao(condicao.GetFieldAsInteger(TCondPagto::fk_InstrucaoCobranca), &taxaOperadora);

    std::unique_ptr<TParcelaFinanceiraList> parcelas = GeraParcelas(nota);
    parcelas->AjustaValores();
    const TKxDecimal cem(100, 0);
    for (int k = 0; k < parcelas->Count(); ++k) {
        TParcelaFinanceira* parcela = parcelas->GetItem(k);
        const TKxDecimal valorParcela = parcela->Valor;
        const TKxDecimal q = parcela->Percentual / cem;
        TKxDecimal valorTitulo = valorParcela;
        bool liquidaPorDeducao = false;

        // What each tax takes from this title; the same amounts become its tax rows.
        TKxDecimal ir, inss, iss, cofins, pis, csll;
        bool retemIR = false;
        if (deducao == QLatin1String("0") && k == 0) {
            if (regeracao) {
                if (vlrIR > minimoIR) {
                    ir = vlrIR;
                    retemIR = true;
                }
            } else if (acumuladoIR > minimoIR || IrPendenteAcimaMinimo(nota)) {
                ir = acumuladoIR;
                retemIR = true;
            }
            inss = vlrINSS;
            valorTitulo -= ir;
            if (vlrINSS > kDez)
                valorTitulo -= vlrINSS;
            iss = vlrISS;
            valorTitulo -= vlrISS;
        }
        if (retemPCC && calculaCotasPCC) {
            cofins = (vlrCOFINS * q).Rescaled(4);
            pis = (vlrPIS * q).Rescaled(4);
            csll = (vlrCSLL * q).Rescaled(4);
        }
        if (deducao == QLatin1String("1")) {
            if (regeracao) {
                if (vlrIR > minimoIR) {
                    ir = (vlrIR * q).Rescaled(4);
                    retemIR = true;
                }
            } else if (acumuladoIR > minimoIR || IrPendenteAcimaMinimo(nota)) {
                ir = (acumuladoIR * q).Rescaled(4);
                retemIR = true;
            }
            valorTitulo -= ir;
            inss = (vlrINSS * q).Rescaled(4);
            if (vlrINSS > kDez)
                valorTitulo -= inss;
            iss = (vlrISS * q).Rescaled(4);
            valorTitulo -= iss;
        }
        if (retemIR) {
            RetemImpostoRendaAcum(nota);
            if (deducao == QLatin1String("0"))
                AtualizaBaseIrAcumulado(nota);
        }
        if (deduzPCC)
            valorTitulo = valorTitulo - cofins - pis - csll;
        if (valorTitulo.Sign() <= 0) {
            valorTitulo = valorParcela;
            liquidaPorDeducao = true;
        }

        TEntidadeCustom::Ptr<TfinCRec> titulo = TContasReceberHandle::GeraTitulo(
            parcela->Numero, empresa, parcela->Vencimento, valorTitulo, empresaTitulo, cliente, QStringLiteral("R$"),
            emissao, QStringLiteral("NOTA DE VENDA"), kTipoDocNota, kOrigemNotaSaida, chave, QDate(), QDate(), 0,
            TKxDecimal(), doctoInterno);
        TKxDataSet* ds = titulo->DataSet();
        if (matriz > 0)
            ds->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(matriz);
        ds->Post();
        GeraRateioApropriacao(nota, titulo->Rateio(), valorTitulo, 0);

        GravaImpostoTitulo(titulo.get(), ImpIR, ir);
        GravaImpostoTitulo(titulo.get(), ImpINSS, inss);
        GravaImpostoTitulo(titulo.get(), ImpISS, iss);
        if (deduzPCC) {
            GravaImpostoTitulo(titulo.get(), ImpCOFINS, cofins);
            GravaImpostoTitulo(titulo.get(), ImpPIS, pis);
            GravaImpostoTitulo(titulo.get(), ImpCSLL, csll);
        }

        ds->Edit();
        if (const QString referencia = Referencia(nota); !referencia.isEmpty())
            ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(referencia);
        ds->FieldByName(QStringLiteral("FK_INSTRUCAOCONDICAO"))->SetAsInteger(instrucao);
        GravaTitulo(titulo.get());
        const qint64 chaveTitulo = ds->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();

        if (liquidaPorDeducao)
            Liquida(chaveTitulo, kTipoDocDeducao, QString::fromUtf8("Baixa p/ Dedução"), TKxDecimal());
        if (tipoDocOperadora > 0)
            Liquida(chaveTitulo, tipoDocOperadora, QString::fromUtf8("Baixa Automática"), taxaOperadora);
    }
}

void TNotaSaidaHandle::GeraTitulosComplemento(TNota* nota)
{
    using namespace notasaidatitulos;
    TPedidoNotaNaturezaExtra* naturezas = nota->GetNaturezaExtra();
    if (!naturezas || naturezas->IsEmpty())
        return;
    const QVariant geraFinanceiro =
        TSqlComando{QStringLiteral("SELECT GERAFINANCEIRO FROM FATMACRO WHERE PK_MACRO = :MACRO"),
                    {{QStringLiteral("MACRO"), naturezas->GetFieldAsString(TPedidoNotaNaturezaExtra::FK_MACRO)}}}
            .PrimeiroValor();
    if (geraFinanceiro.toString() != QLatin1String("1"))
        return;

    TPedidoNotaImposto* impostos = nota->GetImposto();
    TKxDecimal valor = nota->GetFieldAsDecimal(TPedidoNota::vlrSeguro) + nota->GetFieldAsDecimal(TPedidoNota::vlrOutrasDesp) +
                       impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI) +
                       impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst);
    if (nota->GetFieldAsBoolean(TPedidoNota::transportadoraPropria) &&
        nota->GetFieldAsString(TPedidoNota::tipoFrete).trimmed() == QLatin1String("2"))
        valor += nota->GetFieldAsDecimal(TPedidoNota::vlrFrete);
    if (valor.IsZero())
        return;

    const int empresaTitulo = EmpresaTitulo(nota);
    const int chave = nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
    std::unique_ptr<TParcelaFinanceiraList> parcelas = GeraParcelas(nota);
    parcelas->AjustaValores();
    const int quantas = parcelas->Count();
    if (quantas == 0)
        return;
    // Equal parts in cents, the last taking the rest, so that the titles add
    // up to the complemented value (100 in 3: 33,33 33,33 33,34).
    const TKxDecimal parte = RoundValue(valor.Dividido(TKxDecimal::FromInt(quantas), 4));
    TKxDecimal lancado;
    for (int k = 0; k < quantas; ++k) {
        TParcelaFinanceira* parcela = parcelas->GetItem(k);
        const TKxDecimal valorTitulo = k == quantas - 1 ? valor - lancado : parte;
        lancado += valorTitulo;
        TEntidadeCustom::Ptr<TfinCRec> titulo = TContasReceberHandle::GeraTitulo(
            parcela->Numero, nota->GetFieldAsInteger(TPedidoNota::fk_empresa), parcela->Vencimento, valorTitulo,
            empresaTitulo, nota->GetFieldAsInteger(TPedidoNota::fk_clifor), QStringLiteral("R$"),
            nota->GetFieldAsDateTime(TNota::dataEmissao).date(), QStringLiteral("NOTA DE VENDA"), kTipoDocNota,
            kOrigemNotaSaida, chave, QDate(), QDate(), 0, TKxDecimal(), QString());
        titulo->DataSet()->Post();
        GeraRateioApropriacao(nota, titulo->Rateio(), valorTitulo, 0);
        if (const QString referencia = Referencia(nota); !referencia.isEmpty()) {
            titulo->DataSet()->Edit();
            titulo->DataSet()->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(referencia);
        }
        GravaTitulo(titulo.get());
    }
}
