// Payable titles of a received incoming note: one per instalment, net of the
// taxes the company withholds from the supplier, and one per withheld tax,
// payable to its creditor.
#include "notaentradahandle.h"

#include "contaspagarhandle.h"
#include "baixacpaghandle.h"
#include "parcelafinanceira.h"

#include "cpagdao.h"
#include "empresa.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"
#include "fincpagrateio.h"
#include "formulafiscal.h"
#include "itemnota.h"
#include "itemnotaentrada.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "notaentrada.h"
#include "opernota.h"
#include "pedidonotaimposto.h"
#include "pedidonotanaturezaextra.h"
#include "prefcomercial.h"
#include "erpinfo.h"
#include "runtimesession.h"
#include "sqlcomando.h"

namespace notaentradatitulos {

enum TImpostoTitulo { ImpIR = 2, ImpCOFINS = 3, ImpPIS = 4, ImpCSLL = 5, ImpINSS = 6, ImpISS = 7 };

constexpr int kOrigemNotaEntrada = 220;
constexpr int kTipoDocNota = 15;
constexpr int kTipoDocDeducao = 70;
const QString kDescricao = QStringLiteral("NOTA DE COMPRA");

bool Flag(TNota* nota, int coluna)
{
    TOperNota* operacao = nota->GetOperNota();
    return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
}

int EmpresaTitulo(TNota* nota)
{
    TEmpresa* empresa = nota->GetEmpresa();
    const int destino = empresa && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::fk_empDestCpag) : 0;
    return destino >= 1 ? destino : nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
}

QString Texto(TKxDataSet* ds, const char* campo)
{
    return ds->FieldByName(QString::fromLatin1(campo))->AsString();
}

// Any item of the note under a service formula: the PCC shares are withheld.
bool TemItemServico(TNota* nota)
{
    const QVariant servico =
        TSqlComando{QStringLiteral("SELECT FIRST 1 1 FROM ITEMPEDIDONOTA I JOIN FATMACRO M ON M.PK_MACRO = I.FK_MACRO "
                                   "WHERE I.FK_PEDIDONOTA = :NOTA AND M.SERVICO = '1'"),
                    {{QStringLiteral("NOTA"), nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota)}}}
            .PrimeiroValor();
    return servico.isValid() && !servico.isNull();
}

// The first cell the logged user belongs to; 0 when none.
int CelulaUsuario()
{
    const QVariant celula =
        TSqlComando{QStringLiteral("SELECT FIRST 1 FK_CELULA FROM WFCELULACOOPERADOR WHERE FK_COOPERADOR = :USUARIO "
                                   "ORDER BY FK_CELULA"),
                    {{QStringLiteral("USUARIO"), RunTimeSession()->GetERPInfo()->IdCooperador}}}
            .PrimeiroValor();
    return celula.isValid() && !celula.isNull() ? celula.toInt() : 0;
}

struct TNaturezaExtra {
    TKxDecimal Valor;
    int ApropFinan = 0;
    int CentroCusto = 0;
};

TNaturezaExtra NaturezaExtra(TNota* nota)
{
    TNaturezaExtra natureza;
    TPedidoNotaNaturezaExtra* naturezas = nota->GetNaturezaExtra();
    if (!naturezas || !naturezas->Active() || naturezas->IsEmpty())
        return natureza;
    natureza.Valor = naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::VLRCONTABIL);
    TFormulaFiscal formula;
    if (formula.LoadByPk(naturezas->GetFieldAsString(TPedidoNotaNaturezaExtra::FK_MACRO)) && !formula.IsEmpty()) {
        natureza.ApropFinan = formula.GetFieldAsInteger(TFormulaFiscal::fk_apropFinan);
        natureza.CentroCusto = formula.GetFieldAsInteger(TFormulaFiscal::fk_centroCusto);
    }
    return natureza;
}

void InsereRateio(TfinCPag* titulo, int apropFinan, int centroCusto, const TKxDecimal& valor)
{
    TfinCPagApropFinanRateio* rateio = titulo->Rateio();
    rateio->Insert();
    TKxDataSet* ds = rateio->GetValidQry();
    ds->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(apropFinan);
    if (centroCusto > 0)
        ds->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsInteger(centroCusto);
    ds->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(valor);
    if (!rateio->Save())
        throw EKxError(QString::fromUtf8("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
}

// Validates, saves and writes the title with its details in the caller's
// transaction; answers its key.
qint64 GravaTitulo(TfinCPag* titulo)
{
    if (!titulo->Save())
        throw EKxError(QString::fromUtf8("-Erro na geração de lançamentos em Contas a Pagar: ") + titulo->ErrorText());
    const qint64 chave = titulo->DataSet()->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    titulo->Commit();
    return chave;
}

// The stored title's open balance written off as settled by the deductions.
void LiquidaPorDeducao(qint64 chave)
{
    TEntidadeCustom::Ptr<TfinCPag> titulo = TEntidadeCustom::Create<TfinCPag>();
    titulo->SetConfirmaRetroativo(false);
    titulo->Load(chave);
    const TKxDecimal saldo = titulo->SaldoAPagar();
    TValoresBaixaCPag valores;
    valores.ValorDocto = saldo;
    valores.Data = titulo->Connection()->DATE();
    valores.TipoDoc = kTipoDocDeducao;
    valores.NumDocto = QString::fromUtf8("Baixa p/ Dedução");
    try {
        TBaixaCPagHandle::Baixa(titulo.get(), valores);
    } catch (const EBaixaRecusada& e) {
        throw EKxError(QString::fromUtf8("-Erro na baixa automática do título: ") + e.Message());
    }
}

// Restores a note value the titles were computed with for the time they took.
class TValorTemporario final {
public:
    TValorTemporario(TNota* nota, int coluna, const TKxDecimal& valor)
        : m_nota(nota), m_coluna(coluna), m_original(nota->GetFieldAsDecimal(coluna))
    {
        m_nota->DisableValidation();
        m_nota->SetFieldDecimal(m_coluna, valor);
    }
    ~TValorTemporario()
    {
        try {
            m_nota->SetFieldDecimal(m_coluna, m_original);
        } catch (...) {
        }
        m_nota->EnableValidation();
    }
    TValorTemporario(const TValorTemporario&) = delete;
    TValorTemporario& operator=(const TValorTemporario&) = delete;

private:
    TNota* m_nota;
    int m_coluna;
    TKxDecimal m_original;
};

} // namespace notaentradatitulos

void TNotaEntradaHandle::GravaImpostoTitulo(TfinCPag* titulo, int imposto, const TKxDecimal& valor)
{
    if (valor.IsZero())
        return;
    TfinCPagImposto* impostos = titulo->Imposto();
    impostos->Insert();
    TKxDataSet* ds = impostos->DataSet();
    ds->FieldByName(QStringLiteral("FK_CPAG"))
        ->SetAsLargeInt(titulo->DataSet()->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt());
    ds->FieldByName(QStringLiteral("FK_IMPOSTO"))->SetAsInteger(imposto);
    ds->FieldByName(QStringLiteral("VALOR"))->SetAsBCD(RoundValue(valor));
    ds->Post();
}

void TNotaEntradaHandle::GeraTitulosContasPagar(TNotaEntrada* nota)
{
    using namespace notaentradatitulos;
    const bool conhecimento = Flag(nota, TOperNota::ConhecimentoTransporte);
    const bool complementoIPI = Flag(nota, TOperNota::complIPI);
    const TNaturezaExtra natureza = NaturezaExtra(nota);

    // A freight bill or IPI complement is paid for its extra nature as well.
    // The titles are computed over that sum without writing it into the
    // note, so that a fiscal receipt made again after a cancel does not add
    // it a second time.
    TKxDecimal totalFinanceiro = nota->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    if ((conhecimento || complementoIPI) && Flag(nota, TOperNota::geraFinanceiro))
        totalFinanceiro += natureza.Valor;
    TValorTemporario total(nota, TPedidoNota::totalGeralFinanceiro, totalFinanceiro);

    if (Flag(nota, TOperNota::NOTAIMPORTACAO)) {
        GeraTitulosImportacao(nota);
        return;
    }
    if (totalFinanceiro.IsZero())
        return;

    const int empresaOrigem = nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    const int empresaTitulo = EmpresaTitulo(nota);
    const int fornecedor = nota->GetFieldAsInteger(TPedidoNota::fk_clifor);
    const qint64 chaveNota = nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
    const QString numero = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
    const QDate emissao = nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    const QDate entrada = nota->GetFieldAsDateTime(TNotaEntrada::DataEntrada).date();

    TPedidoNotaImposto* impostos = nota->GetImposto();
    const TKxDecimal vlrIR = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrIR);
    const TKxDecimal vlrINSS = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrINSS);
    const TKxDecimal vlrISS = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrIssRetido);
    const TKxDecimal vlrCOFINS = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrCOFINS);
    const TKxDecimal vlrPIS = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrPIS);
    const TKxDecimal vlrCSLL = impostos->GetFieldAsDecimal(TPedidoNotaImposto::vlrCSLL);
    const TKxDecimal dez(10, 0);
    const TKxDecimal cem(100, 0);
    const bool retemIR = vlrIR > dez;
    const bool calculaPCC = !nota->GetFieldAsBoolean(TNotaEntrada::ImportXml) && TemItemServico(nota);

    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    int apropExtra = 0;
    if (conhecimento || complementoIPI) {
        apropExtra = pref->GetFieldAsInteger(TPrefComercial::Fk_ApropCTRC);
        if (apropExtra <= 0)
            apropExtra = pref->GetFieldAsInteger(TPrefComercial::Fk_ApropFinanCompIPI);
    }
    const bool aprovaControladoria = TCPagDAO::AprovaControladoria();
    const int celula = CelulaUsuario();

    std::unique_ptr<TParcelaFinanceiraList> parcelas = GeraParcelas(nota);
    parcelas->AjustaValores();
    QDate primeiroVencimento;
    for (int k = 0; k < parcelas->Count(); ++k) {
        TParcelaFinanceira* parcela = parcelas->GetItem(k);
        if (k == 0)
            primeiroVencimento = parcela->Vencimento;
        const bool primeira = k == 0;
        TKxDecimal v = parcela->Valor;
        if (primeira) {
            if (retemIR)
                v -= vlrIR;
            v -= vlrINSS;
            v -= vlrISS;
        }
        TKxDecimal cofins, pis, csll;
        if (calculaPCC) {
            cofins = (vlrCOFINS * parcela->Percentual / cem).Rescaled(4);
            pis = (vlrPIS * parcela->Percentual / cem).Rescaled(4);
            csll = (vlrCSLL * parcela->Percentual / cem).Rescaled(4);
            v = v - cofins - pis - csll;
        }
        bool liquidaPorDeducao = false;
        if (v.Sign() <= 0) {
            v = parcela->Valor;
            liquidaPorDeducao = true;
        }

        TEntidadeCustom::Ptr<TfinCPag> titulo = TContasPagarHandle::GeraTitulo(
            parcela->Numero, empresaOrigem, parcela->Vencimento, v, empresaTitulo, fornecedor, QStringLiteral("R$"),
            emissao, entrada, kDescricao, kTipoDocNota, kOrigemNotaEntrada, chaveNota, QDate(), 0, TKxDecimal());
        TKxDataSet* ds = titulo->DataSet();
        if (aprovaControladoria)
            ds->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(SitCPagAprovacaoControladoria);
        if (celula > 0)
            ds->FieldByName(QStringLiteral("FK_CELULA"))->SetAsInteger(celula);
        ds->Post();

        // The apportionment adds up to the title: a freight bill or IPI
        // complement goes whole to its own appropriation.
        if (conhecimento || (complementoIPI && apropExtra > 0)) {
            const int aprop = apropExtra > 0 ? apropExtra : natureza.ApropFinan;
            InsereRateio(titulo.get(), aprop, apropExtra > 0 ? 0 : natureza.CentroCusto, RoundValue(v));
        } else {
            GeraRateioApropriacao(nota, titulo->Rateio(), RoundValue(v), 0);
        }

        struct TRetido {
            int Imposto;
            TKxDecimal Valor;
            QDate DataBase;
            QDate Entrada;
        };
        QVector<TRetido> retidos;
        if (primeira) {
            if (retemIR)
                retidos.append({ImpIR, vlrIR, emissao, emissao});
            if (vlrINSS.Sign() > 0)
                retidos.append({ImpINSS, vlrINSS, emissao, emissao});
            if (vlrISS.Sign() > 0)
                retidos.append({ImpISS, vlrISS, primeiroVencimento, entrada});
        }
        if (cofins.Sign() > 0)
            retidos.append({ImpCOFINS, cofins, parcela->Vencimento, entrada});
        if (pis.Sign() > 0)
            retidos.append({ImpPIS, pis, parcela->Vencimento, entrada});
        if (csll.Sign() > 0)
            retidos.append({ImpCSLL, csll, parcela->Vencimento, entrada});

        for (const TRetido& retido : retidos) {
            TEntidadeCustom::Ptr<TfinCPag> tituloImposto = TContasPagarHandle::GeraTituloImposto(
                numero, empresaOrigem, retido.DataBase, retido.Valor, empresaTitulo, fornecedor, QStringLiteral("R$"),
                emissao, retido.Entrada, QString::fromUtf8("IMPOSTO RETIDO TÍTULO ") + numero, retido.Imposto,
                kOrigemNotaEntrada, chaveNota);
            tituloImposto->DataSet()->Post();
            const TKxDecimal liquido = RoundValue(retido.Valor);
            GeraRateioApropriacao(nota, tituloImposto->Rateio(), liquido, retido.Imposto);
            GravaImpostoTitulo(titulo.get(), retido.Imposto, liquido);
            GravaTitulo(tituloImposto.get());
        }

        const qint64 chaveTitulo = GravaTitulo(titulo.get());
        if (liquidaPorDeducao)
            LiquidaPorDeducao(chaveTitulo);
    }
}

void TNotaEntradaHandle::GeraTitulosImportacao(TNotaEntrada* nota)
{
    using namespace notaentradatitulos;
    TItemNota* itens = nota->GetItems();
    bool geraFinanceiro = false;
    if (itens && itens->Active() && !itens->IsEmpty()) {
        itens->PushBookmark();
        for (itens->First(); !itens->Eof() && !geraFinanceiro; itens->Next()) {
            TFormulaFiscal* formula = itens->GetFormulaFiscal();
            geraFinanceiro = formula && !formula->IsEmpty() && formula->GetFieldAsBoolean(TFormulaFiscal::geraFinanceiro);
        }
        itens->PopBookmark();
    }
    TKxDecimal totalFinanceiro = nota->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    if (geraFinanceiro)
        totalFinanceiro = nota->GetFieldAsDecimal(TPedidoNota::totalGeral);
    if (totalFinanceiro.IsZero())
        return;
    TValorTemporario total(nota, TPedidoNota::totalGeralFinanceiro, totalFinanceiro);

    const qint64 chaveNota = nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
    std::unique_ptr<TParcelaFinanceiraList> parcelas = GeraParcelas(nota);
    parcelas->AjustaValores();
    for (int k = 0; k < parcelas->Count(); ++k) {
        TParcelaFinanceira* parcela = parcelas->GetItem(k);
        TEntidadeCustom::Ptr<TfinCPag> titulo = TContasPagarHandle::GeraTitulo(
            parcela->Numero, nota->GetFieldAsInteger(TPedidoNota::fk_empresa), parcela->Vencimento, parcela->Valor,
            EmpresaTitulo(nota), nota->GetFieldAsInteger(TPedidoNota::fk_clifor), QStringLiteral("R$"),
            nota->GetFieldAsDateTime(TNota::dataEmissao).date(),
            nota->GetFieldAsDateTime(TNotaEntrada::DataEntrada).date(), kDescricao, kTipoDocNota, kOrigemNotaEntrada,
            chaveNota, QDate(), 0, TKxDecimal());
        titulo->DataSet()->Post();
        GeraRateioApropriacao(nota, titulo->Rateio(), RoundValue(parcela->Valor), 0);
        GravaTitulo(titulo.get());
    }
}
