// The tax list of an item: each tax's base adjustments and value, the order in
// which the list runs them (IPI before ICMS, ICMS before PIS/COFINS), exact
// arithmetic where a double loses a cent, and the company's rounding method.
#include "impostos.h"

#include "kxexception.h"
#include "kxrounding.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TKxDecimal Dec(const char* text)
{
    TKxDecimal value;
    if (!TKxDecimal::TryParse(QString::fromLatin1(text), &value))
        ADD_FAILURE() << "valor inválido no caso: " << text;
    return value;
}

// The company's rounding method for one case, put back afterwards.
class TMetodoArred {
public:
    explicit TMetodoArred(int metodo) : m_anterior(RoundingMethod()) { SetRoundingMethod(metodo); }
    ~TMetodoArred() { SetRoundingMethod(m_anterior); }

private:
    int m_anterior;
};

struct TConferido {
    const char* campo;
    std::function<TKxDecimal(const TImpostos&)> valor;
    const char* esperado;
};

TKxDecimal ParaDecimal(const TKxDecimal& value)
{
    return value;
}

TKxDecimal ParaDecimal(int value)
{
    return TKxDecimal::FromInt(value);
}

#define CAMPO(expr, esperado) TConferido{#expr, [](const TImpostos& l) { return ParaDecimal(l.expr); }, esperado}

struct TCaso {
    const char* nome;
    // Shared inputs: kind, merchandise value, quantity, accessory expenses, charge.
    const char* tipo;
    const char* valor;
    const char* quantidade;
    const char* despesas;
    const char* encargo;
    std::function<void(TImpostos&)> prepara;
    std::vector<TConferido> esperados;
    int metodoArred = 1;
};

std::vector<TCaso> Casos()
{
    return {
        {"simples com CSOSN 101 não tem ICMS próprio", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.SetOptanteSimples(true);
             l.GetICMS()->Aliquota = Dec("18");
             l.GetICMS()->Cst = QStringLiteral("101");
         },
         {CAMPO(GetICMS()->Valor, "0"), CAMPO(GetICMS()->GetBase(), "0"), CAMPO(GetICMS()->GetAliquota(), "0")}},
        {"simples com CSOSN 900 calcula o ICMS", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.SetOptanteSimples(true);
             l.GetICMS()->Aliquota = Dec("18");
             l.GetICMS()->Cst = QStringLiteral("900");
         },
         {CAMPO(GetICMS()->Valor, "180"), CAMPO(GetICMS()->GetBase(), "1000")}},
        {"modo 4 desonera o ICMS", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Modo = 4;
             l.GetICMS()->Aliquota = Dec("18");
         },
         {CAMPO(GetICMS()->ValorDesonerado, "180"), CAMPO(GetICMS()->Valor, "0"), CAMPO(GetICMS()->Base, "0"),
          CAMPO(GetICMS()->GetBase(), "0")}},
        {"diferimento de 100 % deixa o valor em 0 e mantém a base", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Aliquota = Dec("18");
             l.GetICMS()->AliqDiferimento = Dec("100");
         },
         {CAMPO(GetICMS()->ValorDiferido, "180"), CAMPO(GetICMS()->Valor, "0"), CAMPO(GetICMS()->GetBase(), "1000")}},
        {"redução de base de 20 %", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Aliquota = Dec("18");
             l.GetICMS()->PercReducao = Dec("20");
         },
         {CAMPO(GetICMS()->Base, "800"), CAMPO(GetICMS()->ValorReducao, "200"), CAMPO(GetICMS()->ValorIsento, "200"),
          CAMPO(GetICMS()->Valor, "144")}},
        {"frete na base e encargo financeiro entram na base do ICMS", "S", "1000", "1", "50", "20",
         [](TImpostos& l) {
             l.SetFreteNaBase(true);
             l.GetICMS()->Aliquota = Dec("18");
         },
         {CAMPO(GetICMS()->GetBase(), "1070"), CAMPO(GetICMS()->Valor, "192.60")}},
        {"desconto na base e IPI na base de consumo", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetIPI()->Modo = 1;
             l.GetIPI()->Aliquota = Dec("10");
             l.GetICMS()->Aliquota = Dec("18");
             l.GetICMS()->Desconto = Dec("100");
             l.GetICMS()->Consumo = true;
             l.GetICMS()->IpiNaBase = true;
         },
         // The discount is ICMS's own (IPI stays at 100): (1000 - 100 + IPI 100) x 18 %.
         {CAMPO(GetIPI()->Valor, "100"), CAMPO(GetICMS()->GetBase(), "1000"), CAMPO(GetICMS()->Valor, "180")}},
        {"modo 1 lança em outros e zera a alíquota", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Modo = 1;
             l.GetICMS()->Aliquota = Dec("18");
         },
         {CAMPO(GetICMS()->ValorOutros, "1000"), CAMPO(GetICMS()->Aliquota, "0"), CAMPO(GetICMS()->Valor, "0"),
          CAMPO(GetICMS()->GetBase(), "0")}},
        {"modo 2 lança em isento", "S", "1000", "1", "0", "0", [](TImpostos& l) { l.GetICMS()->Modo = 2; },
         {CAMPO(GetICMS()->ValorIsento, "1000"), CAMPO(GetICMS()->ValorOutros, "0"), CAMPO(GetICMS()->Valor, "0")}},
        {"modo 3 guarda a operação própria; o encargo só entra depois", "S", "1000", "1", "0", "10",
         [](TImpostos& l) {
             l.GetICMS()->Modo = 3;
             l.GetICMS()->Aliquota = Dec("12");
         },
         {CAMPO(GetICMS()->BaseOpPropria, "1000"), CAMPO(GetICMS()->ValorOpPropria, "120"),
          CAMPO(GetICMS()->GetBase(), "1010"), CAMPO(GetICMS()->Valor, "121.20")}},
        {"modo 1 numa entrada tira o ICMS do valor e não desconta", "E", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Modo = 1;
             l.GetICMS()->Aliquota = Dec("18");
             l.GetICMS()->Desconto = Dec("100");
         },
         {CAMPO(GetICMS()->ValorOutros, "1219.512195122"), CAMPO(GetICMS()->Valor, "0")}},
        {"modo 3 com redução desconta uma vez só", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Modo = 3;
             l.GetICMS()->Aliquota = Dec("12");
             l.GetICMS()->PercReducao = Dec("20");
             l.GetICMS()->Desconto = Dec("100");
         },
         {CAMPO(GetICMS()->ValorReducao, "180"), CAMPO(GetICMS()->ValorIsento, "180"),
          CAMPO(GetICMS()->BaseOpPropria, "720"), CAMPO(GetICMS()->ValorOpPropria, "86.4"),
          CAMPO(GetICMS()->Valor, "86.40")}},
        {"beneficiamento: só a parte sujeita ao ICMS fica na base", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Aliquota = Dec("18");
             l.GetICMS()->PercBeneficiamento = Dec("40");
         },
         {CAMPO(GetICMS()->GetBase(), "400"), CAMPO(GetICMS()->Valor, "72")}},
        {"base em dobro", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Aliquota = Dec("18");
             l.GetICMS()->BaseEmDobro = true;
         },
         {CAMPO(GetICMS()->GetBase(), "2000"), CAMPO(GetICMS()->Valor, "360")}},
        {"IPI por unidade: 0,50 x 10 e alíquota zerada", "S", "100", "10", "0", "0",
         [](TImpostos& l) {
             l.GetIPI()->Modo = 1;
             l.GetIPI()->Aliquota = Dec("10");
             l.GetIPI()->IpiPorUnidade = Dec("0.50");
         },
         {CAMPO(GetIPI()->Valor, "5.00"), CAMPO(GetIPI()->Aliquota, "0"), CAMPO(GetIPI()->Modo, "0")}},
        {"IPI isento e IPI sobre o frete", "S", "1000", "1", "50", "0",
         [](TImpostos& l) {
             l.SetFreteNaBase(true);
             l.GetIPI()->Modo = 3;
             l.GetIPI()->Aliquota = Dec("10");
         },
         {CAMPO(GetIPI()->ValorIsento, "1050"), CAMPO(GetIPI()->Valor, "0"), CAMPO(GetIPI()->ValorIpiFrete, "0")}},
        {"IPI tributado com frete e encargo na base", "S", "1000", "1", "50", "30",
         [](TImpostos& l) {
             l.SetFreteNaBase(true);
             l.GetIPI()->Modo = 1;
             l.GetIPI()->IpiEncargo = true;
             l.GetIPI()->Aliquota = Dec("10");
         },
         {CAMPO(GetIPI()->GetBase(), "1080"), CAMPO(GetIPI()->Valor, "108"), CAMPO(GetIPI()->ValorIpiFrete, "5")}},
        {"importação com alíquota 0 mantém a base", "I", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetIPI()->Modo = 1;
             l.GetIPI()->Aliquota = Dec("10");
         },
         {CAMPO(GetICMS()->Base, "1000"), CAMPO(GetICMS()->Valor, "0")}},
        {"importação: (1.000 + IPI 100) / 0,82", "I", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetIPI()->Modo = 1;
             l.GetIPI()->Aliquota = Dec("10");
             l.GetICMS()->Aliquota = Dec("18");
         },
         {CAMPO(GetIPI()->Valor, "100"), CAMPO(GetICMS()->GetBase().Rescaled(2), "1341.46"),
          CAMPO(GetICMS()->Valor, "241.46")}},
        {"II na importação soma as despesas; fora dela não há", "I", "1000", "1", "50", "0",
         [](TImpostos& l) { l.GetII()->Aliquota = Dec("10"); },
         {CAMPO(GetII()->GetBase(), "1050"), CAMPO(GetII()->Valor, "105")}},
        {"II numa saída", "S", "1000", "1", "50", "0", [](TImpostos& l) { l.GetII()->Aliquota = Dec("10"); },
         {CAMPO(GetII()->Valor, "0"), CAMPO(GetII()->Aliquota, "0"), CAMPO(GetII()->GetBase(), "0")}},
        {"PIS e COFINS com o ICMS deduzido", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Aliquota = Dec("18");
             l.GetPIS()->Aliquota = Dec("1.65");
             l.GetPIS()->DeduzIcms = true;
             l.GetCOFINS()->Aliquota = Dec("7.6");
             l.GetCOFINS()->DeduzIcms = true;
         },
         {CAMPO(GetICMS()->Valor, "180"), CAMPO(GetPIS()->Valor, "13.53"), CAMPO(GetCOFINS()->Valor, "62.32"),
          CAMPO(GetCOFINS()->GetBase(), "820")}},
        {"PIS e COFINS sem dedução não leem o ICMS", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetICMS()->Aliquota = Dec("18");
             l.GetPIS()->Aliquota = Dec("1.65");
         },
         {CAMPO(GetPIS()->Valor, "16.50"), CAMPO(GetPIS()->ValorIcms, "0")}},
        {"COFINS de 7,6 % sobre 1.008,75 com o método 1", "S", "1008.75", "1", "0", "0",
         [](TImpostos& l) { l.GetCOFINS()->Aliquota = Dec("7.6"); }, {CAMPO(GetCOFINS()->Valor, "76.67")}, 1},
        {"COFINS de 7,6 % sobre 1.008,75 com o método 2", "S", "1008.75", "1", "0", "0",
         [](TImpostos& l) { l.GetCOFINS()->Aliquota = Dec("7.6"); }, {CAMPO(GetCOFINS()->Valor, "76.66")}, 2},
        {"entrada em indústria: o IPI entra na base do PIS e da COFINS", "E", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.SetAtividadeEmpresa(2);
             l.GetIPI()->Modo = 1;
             l.GetIPI()->Aliquota = Dec("10");
             l.GetPIS()->Aliquota = Dec("1.65");
             l.GetCOFINS()->Aliquota = Dec("7.6");
         },
         {CAMPO(GetPIS()->GetBase(), "1100"), CAMPO(GetPIS()->Valor, "18.15"), CAMPO(GetCOFINS()->Valor, "83.60")}},
        {"entrada em comércio: o IPI fica fora", "E", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.SetAtividadeEmpresa(1);
             l.GetIPI()->Modo = 1;
             l.GetIPI()->Aliquota = Dec("10");
             l.GetPIS()->Aliquota = Dec("1.65");
         },
         {CAMPO(GetPIS()->GetBase(), "1000"), CAMPO(GetPIS()->Valor, "16.50")}},
        {"saída em indústria: o IPI fica fora", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.SetAtividadeEmpresa(2);
             l.GetIPI()->Modo = 1;
             l.GetIPI()->Aliquota = Dec("10");
             l.GetPIS()->Aliquota = Dec("1.65");
         },
         {CAMPO(GetPIS()->Valor, "16.50")}},
        {"INSS com redução sobre a base original", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetINSS()->Aliquota = Dec("11");
             l.GetINSS()->PercReducao = Dec("50");
         },
         {CAMPO(GetINSS()->ValorReducao, "500"), CAMPO(GetINSS()->Valor, "55")}},
        {"IRRF com desconto", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetIRRF()->Aliquota = Dec("1.5");
             l.GetIRRF()->Desconto = Dec("100");
         },
         {CAMPO(GetIRRF()->Valor, "13.50"), CAMPO(GetIRRF()->GetBase(), "900")}},
        {"CSLL com frete na base e desconto", "S", "1000", "1", "50", "0",
         [](TImpostos& l) {
             l.SetFreteNaBase(true);
             l.GetCSLL()->Aliquota = Dec("1");
             l.GetCSLL()->Desconto = Dec("50");
         },
         {CAMPO(GetCSLL()->Valor, "10")}},
        {"ISS com desconto e dedução", "S", "1000", "1", "0", "0",
         [](TImpostos& l) {
             l.GetISS()->Aliquota = Dec("5");
             l.GetISS()->Desconto = Dec("10");
             l.GetISS()->Deducao = Dec("90");
         },
         {CAMPO(GetISS()->GetBase(), "900"), CAMPO(GetISS()->Valor, "45")}},
        {"sem valor não há base a mostrar", "S", "1000", "1", "0", "0", [](TImpostos&) {},
         {CAMPO(GetICMS()->GetBase(), "0"), CAMPO(GetIPI()->GetBase(), "0"), CAMPO(GetPIS()->GetBase(), "0")}},
    };
}

void CalculaEConfere(TImpostos& lista, const TCaso& caso)
{
    TMetodoArred metodo(caso.metodoArred);
    lista.SetTipoMovimento(QString::fromLatin1(caso.tipo));
    lista.SetValorMercadoria(Dec(caso.valor));
    lista.SetQuantidade(Dec(caso.quantidade));
    lista.SetDespesasAcessorias(Dec(caso.despesas));
    lista.SetEncargoFinanceiro(Dec(caso.encargo));
    caso.prepara(lista);
    lista.Calcula();
    for (const TConferido& conferido : caso.esperados) {
        const TKxDecimal obtido = conferido.valor(lista);
        EXPECT_EQ(obtido, Dec(conferido.esperado)) << conferido.campo << " = " << obtido.ToString().toStdString();
    }
}

TEST(TImpostos, CalculaCasos)
{
    for (const TCaso& caso : Casos()) {
        SCOPED_TRACE(caso.nome);
        TImpostos lista;
        CalculaEConfere(lista, caso);
    }
}

// The items of a document share one list, reset between them: whatever one
// case left behind (a reduction, a deferral, a withheld ISS, a kind of
// movement) must not reach the next, in either order.
TEST(TImpostos, ListaReiniciadaCalculaComoNova)
{
    const std::vector<TCaso> casos = Casos();
    for (bool inversa : {false, true}) {
        TImpostos lista;
        for (size_t i = 0; i < casos.size(); ++i) {
            const TCaso& caso = casos[inversa ? casos.size() - 1 - i : i];
            SCOPED_TRACE(std::string(inversa ? "inversa: " : "direta: ") + caso.nome);
            lista.Reinicia();
            CalculaEConfere(lista, caso);
        }
    }
}

TEST(TImpostos, TipoDeMovimento)
{
    TImpostoICMS icms;
    icms.SetTipoMovimento(QStringLiteral("i"));
    EXPECT_TRUE(icms.IsImportacao());
    EXPECT_EQ(icms.GetTipoMovimento(), QStringLiteral("I"));

    for (const char* invalido : {"X", "ES", " "}) {
        SCOPED_TRACE(invalido);
        try {
            icms.SetTipoMovimento(QString::fromLatin1(invalido));
            ADD_FAILURE() << "tipo aceito";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("-Tipo de movimento não é válido :: %1.").arg(QString::fromLatin1(invalido)));
        }
        EXPECT_TRUE(icms.IsImportacao());
    }

    // Refused by the list, the kind stays the one before and the list still loads.
    TImpostos lista;
    lista.SetTipoMovimento(QStringLiteral("s"));
    EXPECT_THROW(lista.SetTipoMovimento(QStringLiteral("x")), EKxError);
    EXPECT_EQ(lista.GetTipoMovimento(), QStringLiteral("S"));
    lista.SetValorMercadoria(Dec("10"));
    EXPECT_TRUE(lista.GetICMS()->IsSaida());
    EXPECT_EQ(lista.GetICMS()->Base, Dec("10"));
}

TEST(TImpostos, FilhosNaOrdemEAchadosSemCaixa)
{
    TImpostos lista;
    const QStringList nomes{"ICMS", "IPI", "INSS", "IRRF", "ISS", "PIS", "COFINS", "CSLL", "II"};
    ASSERT_EQ(lista.ChildCount(), nomes.size());
    for (int i = 0; i < nomes.size(); ++i)
        EXPECT_EQ(lista.GetChild(i)->Name(), nomes.at(i));
    EXPECT_EQ(lista.FindChild(QStringLiteral("cofins")), lista.GetCOFINS());
    EXPECT_EQ(lista.FindChild(QStringLiteral("Icms")), lista.GetICMS());
}

// Every shared-input setter loads the taxes again: a base adjusted before it is
// set back to the merchandise value, with the other inputs copied.
TEST(TImpostos, SetterDaListaRecarregaOsImpostos)
{
    TImpostos lista;
    lista.SetTipoMovimento(QStringLiteral("E"));
    lista.SetValorMercadoria(Dec("500"));
    lista.GetISS()->Base = Dec("1");
    lista.SetDespesasAcessorias(Dec("7"));
    lista.SetOptanteSimples(true);
    lista.SetQuantidade(Dec("3"));
    for (int i = 0; i < lista.ChildCount(); ++i) {
        auto* imposto = dynamic_cast<TImpostoProduto*>(lista.GetChild(i));
        ASSERT_NE(imposto, nullptr);
        SCOPED_TRACE(imposto->Name().toStdString());
        EXPECT_EQ(imposto->Base, Dec("500"));
        EXPECT_EQ(imposto->BaseOriginal, Dec("500"));
        EXPECT_EQ(imposto->DespesasAcessorias, Dec("7"));
        EXPECT_EQ(imposto->Quantidade, Dec("3"));
        EXPECT_TRUE(imposto->OptanteSimples);
        EXPECT_TRUE(imposto->IsEntrada());
    }
}

}  // namespace
