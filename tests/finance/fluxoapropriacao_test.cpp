// Cash flow by appropriation: posting of source rows, columns, totals,
// balances, group rows and the grouping filter, on in-memory sources.
#include "fluxoapropriacaohandle.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>

namespace {

const QDate kHoje(2024, 3, 10);

// A source with the columns of a movement query (deductions included) or of a title query.
std::unique_ptr<TKxDataSet> Fonte(bool comDeducoes)
{
    auto ds = std::make_unique<TKxDataSet>();
    auto& defs = ds->FieldDefs();
    auto def = [&defs](const char* nome, TFieldType tipo, int tam) {
        TKxFieldDef d;
        d.Name = QLatin1String(nome);
        d.DataType = tipo;
        d.Size = tam;
        defs << d;
    };
    def("codigo", ftString, 15);
    def("codGrupoAprop", ftString, 15);
    def("Descricao", ftString, 255);
    def("operacional", ftString, 1);
    def("data", ftString, 20);
    def("valor", ftFloat, 0);
    if (comDeducoes)
        for (const char* c : {"ValorDesconto", "ValorAbatimento", "ValorAdiantamento", "ValorOutrasDeduc", "ValorJuros",
                              "ValorMulta", "ValorOutrosAcres"})
            def(c, ftFloat, 0);
    ds->CreateDataSet();
    return ds;
}

struct TLinhaFonte {
    QString Codigo, Grupo, Descricao, Operacional, Data;
    double Valor = 0, Desconto = 0, Juros = 0;
};

void Inclui(TKxDataSet* ds, const TLinhaFonte& l)
{
    ds->Append();
    ds->FieldByName("codigo")->SetAsString(l.Codigo);
    ds->FieldByName("codGrupoAprop")->SetAsString(l.Grupo);
    ds->FieldByName("Descricao")->SetAsString(l.Descricao);
    ds->FieldByName("operacional")->SetAsString(l.Operacional);
    ds->FieldByName("data")->SetAsString(l.Data);
    ds->FieldByName("valor")->SetAsFloat(l.Valor);
    if (TKxField* f = ds->FindField("ValorDesconto"))
        f->SetAsFloat(l.Desconto);
    if (TKxField* f = ds->FindField("ValorJuros"))
        f->SetAsFloat(l.Juros);
    ds->Post();
}

// The preference's links: discount to appropriation 90 (operational flag as given), interest to 91.
std::unique_ptr<TKxDataSet> Vinculos(const QString& opDesconto, const QString& opJuros, bool semDescontoPag = false)
{
    auto ds = std::make_unique<TKxDataSet>();
    auto& defs = ds->FieldDefs();
    QStringList nomes;
    for (const char* tipo : {"Desconto", "Abatimento", "OutrasDeducoes", "Juros", "Multa", "OutrosAcrescimos"})
        for (const char* lado : {"Pag", "Rec"})
            for (const char* col : {"Codigo", "Descricao", "Operacional", "Grupo"}) {
                TKxFieldDef d;
                d.Name = QLatin1String(col) + QLatin1String(tipo) + QLatin1String(lado);
                d.Size = 60;
                defs << d;
            }
    ds->CreateDataSet();
    ds->Append();
    for (const char* lado : {"Pag", "Rec"}) {
        const QString l = QLatin1String(lado);
        if (!(semDescontoPag && l == "Pag")) {
            ds->FieldByName("CodigoDesconto" + l)->SetAsString("90");
            ds->FieldByName("DescricaoDesconto" + l)->SetAsString("Descontos " + l);
            ds->FieldByName("OperacionalDesconto" + l)->SetAsString(opDesconto);
            ds->FieldByName("GrupoDesconto" + l)->SetAsString("3.01");
        }
        ds->FieldByName("CodigoJuros" + l)->SetAsString("91");
        ds->FieldByName("DescricaoJuros" + l)->SetAsString("Juros " + l);
        ds->FieldByName("OperacionalJuros" + l)->SetAsString(opJuros);
        ds->FieldByName("GrupoJuros" + l)->SetAsString("3.02");
    }
    ds->Post();
    return ds;
}

// The value of a cell: the row found by codigo and tipo; NaN when the row is missing.
double Celula(TFluxoApropriacaoHandle& h, const QString& codigo, const QString& tipo, const QString& coluna)
{
    TKxDataSet* ds = h.GetDados();
    if (!ds->Locate("codigo;tipo", QVariantList{codigo, tipo}))
        return std::nan("");
    return ds->FieldByName(coluna)->AsFloat();
}

double Linha(TFluxoApropriacaoHandle& h, const QString& tipo, const QString& coluna, const QString& grupo = QString())
{
    TKxDataSet* ds = h.GetDados();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName("tipo")->AsString() == tipo
            && (grupo.isEmpty() || ds->FieldByName("codGrupoAprop")->AsString() == grupo))
            return ds->FieldByName(coluna)->AsFloat();
    return std::nan("");
}

int ContaLinhas(TFluxoApropriacaoHandle& h, const QString& tipo, const QString& grupo)
{
    int n = 0;
    TKxDataSet* ds = h.GetDados();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->FieldByName("tipo")->AsString() == tipo && ds->FieldByName("codGrupoAprop")->AsString() == grupo)
            ++n;
    return n;
}

// Prepares the handle over 10/03–12/03 with the columns of the given sources.
void Monta(TFluxoApropriacaoHandle& h, std::initializer_list<TKxDataSet*> fontes, bool vencidos = false,
           QDate inicio = kHoje)
{
    h.Prepara(inicio, QDate(2024, 3, 12), kHoje, false);
    for (TKxDataSet* f : fontes)
        h.ColetaColunas(f, vencidos);
    h.CriaEstrutura();
}

} // namespace

TEST(FluxoApropriacao, FormataDescricao)
{
    EXPECT_EQ(TFluxoApropriacaoHandle::FormataDescricao("1.01.001-VENDAS A VISTA"), "1.01.001-Vendas a vista");
    EXPECT_EQ(TFluxoApropriacaoHandle::FormataDescricao("GRUPO NÃO DEFINIDO"), "Grupo não definido");
    EXPECT_EQ(TFluxoApropriacaoHandle::FormataDescricao("X-"), "X-");
    EXPECT_EQ(TFluxoApropriacaoHandle::FormataDescricao(""), "");
}

// The sign table: one movement of 100 settled with a discount of 10 and
// interest of 5, on each side, with the appropriation and the links
// operational or not.
TEST(FluxoApropriacao, PostingSignTable)
{
    struct TCaso {
        const char* Lado;         // "B" receipts, "D" payments
        const char* OpAprop;
        const char* OpLinks;
        const char* LetraMain;
        double Main;
        const char* LetraLinks;
        double Desconto, Juros;
    } casos[] = {
        // main row holds settled + deductions − additions = 100 + 10 − 5
        {"B", "1", "1", "B", 105, "B", -10, 5},
        {"B", "0", "0", "G", 105, "G", -10, 5},
        {"D", "1", "1", "D", 105, "D", -10, 5},
        {"D", "0", "0", "G", -105, "G", 10, -5},
        {"D", "1", "0", "D", 105, "G", 10, -5},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.Lado) + c.OpAprop + c.OpLinks);
        auto fonte = Fonte(true);
        Inclui(fonte.get(), {"10", "1.01", "1.01.001-VENDAS", c.OpAprop, "2024-03-11", 100, 10, 5});
        auto vinc = Vinculos(c.OpLinks, c.OpLinks);
        TFluxoApropriacaoHandle h;
        Monta(h, {fonte.get()});
        h.LancaMovimentos(fonte.get(), false, vinc.get(), true, QString(), QString(), c.Lado);
        EXPECT_DOUBLE_EQ(Celula(h, "10", c.LetraMain, "dia_20240311"), c.Main);
        EXPECT_DOUBLE_EQ(Celula(h, "90", c.LetraLinks, "dia_20240311"), c.Desconto);
        EXPECT_DOUBLE_EQ(Celula(h, "91", c.LetraLinks, "dia_20240311"), c.Juros);
    }
}

TEST(FluxoApropriacao, PostingWithoutSplitKeepsOnlyMainRows)
{
    auto fonte = Fonte(true);
    Inclui(fonte.get(), {"10", "1.01", "1.01.001-VENDAS", "1", "2024-03-11", 100, 10, 5});
    auto vinc = Vinculos("1", "1");
    TFluxoApropriacaoHandle h;
    Monta(h, {fonte.get()});
    h.LancaMovimentos(fonte.get(), false, vinc.get(), false, QString(), QString(), "B");
    EXPECT_DOUBLE_EQ(Celula(h, "10", "B", "dia_20240311"), 100);
    EXPECT_TRUE(std::isnan(Celula(h, "90", "B", "dia_20240311")));
    EXPECT_EQ(h.GetDados()->RecordCount(), 1);
}

TEST(FluxoApropriacao, MissingLinkRefusedWithItsMessage)
{
    auto fonte = Fonte(true);
    Inclui(fonte.get(), {"10", "1.01", "1.01.001-COMPRAS", "1", "2024-03-11", 100, 10, 0});
    auto vinc = Vinculos("1", "1", true);
    TFluxoApropriacaoHandle h;
    Monta(h, {fonte.get()});
    try {
        h.LancaMovimentos(fonte.get(), false, vinc.get(), true, QString(), QString(), "D");
        FAIL() << "sem recusa";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(),
                  QString("-Atenção, campo Desconto não está preenchido na opção Financeiro - Configurações - "
                          "Preferências (pasta \"Vínculo Deduções e Acréscimos - Pagtos.\")! Favor ajustar."));
    }
    // A missing link with no amount on the row is no refusal.
    auto semDesconto = Fonte(true);
    Inclui(semDesconto.get(), {"10", "1.01", "1.01.001-COMPRAS", "1", "2024-03-11", 100, 0, 0});
    EXPECT_NO_THROW(h.LancaMovimentos(semDesconto.get(), false, vinc.get(), true, QString(), QString(), "D"));
}

TEST(FluxoApropriacao, SummarisedUnreconciledKeepsDeductionsOnLinkedRows)
{
    auto fonte = Fonte(true);
    Inclui(fonte.get(), {"10", "1.01", "1.01.001-VENDAS", "1", "2024-03-11", 100, 10, 0});
    Inclui(fonte.get(), {"11", "1.02", "1.02.001-SERVICOS", "1", "2024-03-11", 50, 0, 0});
    Inclui(fonte.get(), {"11", "1.02", "1.02.001-SERVICOS", "1", "2024-03-12", 0, 0, 0});  // zero adds nothing
    auto vinc = Vinculos("1", "1");
    TFluxoApropriacaoHandle h;
    Monta(h, {fonte.get()});
    EXPECT_EQ(h.Colunas(), QStringList{"dia_20240311"});
    h.LancaMovimentos(fonte.get(), false, vinc.get(), true, "ENTRADAS NÃO CONCILIADAS", "EEEEEEE", "B");
    EXPECT_DOUBLE_EQ(Celula(h, "EEEEEEE", "B", "dia_20240311"), 160);  // two sources' rows in one cell
    EXPECT_DOUBLE_EQ(Celula(h, "90", "B", "dia_20240311"), -10);
    h.GetDados()->Locate("codigo", "EEEEEEE");
    EXPECT_EQ(h.GetDados()->FieldByName("descricao")->AsString(), QString("ENTRADAS NÃO CONCILIADAS"));
    EXPECT_EQ(h.GetDados()->FieldByName("codGrupoAprop")->AsString(), "EEEEEEE");
}

TEST(FluxoApropriacao, OverdueTitleLandsTodayMarked)
{
    auto titulos = Fonte(false);
    Inclui(titulos.get(), {"20", "2.01", "2.01.001-FORNECEDOR", "1", "2024-03-01", 70});
    Inclui(titulos.get(), {"21", "2.01", "2.01.002-ALUGUEL", "0", "2024-03-05", 30});
    Inclui(titulos.get(), {"20", "2.01", "2.01.001-FORNECEDOR", "1", "2024-03-12", 40});
    TFluxoApropriacaoHandle h;
    Monta(h, {titulos.get()}, true);
    EXPECT_EQ(h.Colunas(), (QStringList{"dia_20240310", "dia_20240312"}));
    EXPECT_EQ(h.GetDados()->FieldByName("dia_20240310")->DisplayLabel, "10-mar *");
    // every column first met in a title source read as overdue-aware is marked
    EXPECT_EQ(h.GetDados()->FieldByName("dia_20240312")->DisplayLabel, "12-mar *");
    h.LancaMovimentos(titulos.get(), true, nullptr, true, QString(), QString(), "D");
    EXPECT_DOUBLE_EQ(Celula(h, "YYYYYYY", "D", "dia_20240310"), 70);
    // non-operational overdue payment: sign changed, receipt-side text
    EXPECT_DOUBLE_EQ(Celula(h, "YYYYYYY", "G", "dia_20240310"), -30);
    EXPECT_EQ(h.GetDados()->FieldByName("descricao")->AsString(), "TÍTULOS À RECEBER VENCIDOS");
    EXPECT_DOUBLE_EQ(Celula(h, "20", "D", "dia_20240312"), 40);
    EXPECT_EQ(h.GetDados()->FieldByName("descricao")->AsString(), "2.01.001-Fornecedor");
}

// Balances over three columns: one before the start (hidden), the start, and an NCP column of today.
class FluxoSaldos : public ::testing::Test {
protected:
    void Monta(TFluxoApropriacaoHandle& h)
    {
        m_entradas = Fonte(true);
        Inclui(m_entradas.get(), {"10", "1.01", "1.01.001-VENDAS", "1", "2024-03-09", 100});
        Inclui(m_entradas.get(), {"10", "1.01", "1.01.001-VENDAS", "1", "2024-03-10", 200});
        Inclui(m_entradas.get(), {"12", "1.01.05", "1.01.05.001-FRETE", "1", "2024-03-11", 20});
        Inclui(m_entradas.get(), {"13", "9.99", "9.99.001-OUTROS", "0", "2024-03-11", 5});
        m_saidas = Fonte(true);
        Inclui(m_saidas.get(), {"30", "2.01", "2.01.001-FORNEC", "1", "2024-03-10", 50});
        m_ncp = Fonte(true);
        Inclui(m_ncp.get(), {"30", "2.01", "2.01.001-FORNEC", "1", "10.03.2024'B", 1000});
        h.CarregaGrupos({{"1", "RECEITAS"}, {"1.01", "VENDAS"}, {"1.01.05", "FRETES"}, {"2", "DESPESAS"}});
        h.Prepara(kHoje, QDate(2024, 3, 11), kHoje, false);
        for (auto* f : {m_entradas.get(), m_saidas.get(), m_ncp.get()})
            h.ColetaColunas(f, false);
        h.CriaEstrutura();
        h.LancaMovimentos(m_entradas.get(), false, nullptr, false, {}, {}, "B");
        h.LancaMovimentos(m_saidas.get(), false, nullptr, false, {}, {}, "D");
        h.LancaMovimentos(m_ncp.get(), false, nullptr, false, {}, {}, "D");
        h.GeraTotais();
    }
    std::unique_ptr<TKxDataSet> m_entradas, m_saidas, m_ncp;
};

TEST_F(FluxoSaldos, ColumnsAndTotals)
{
    TFluxoApropriacaoHandle h;
    Monta(h);
    EXPECT_EQ(h.MenorData(), QDate(2024, 3, 9));
    EXPECT_EQ(h.Colunas(), (QStringList{"dia_20240309", "dia_20240310", "dia_20240310B", "dia_20240311"}));
    TKxDataSet* ds = h.GetDados();
    EXPECT_FALSE(ds->FieldByName("dia_20240309")->Visible);
    EXPECT_EQ(ds->FieldByName("dia_20240310B")->DisplayLabel, "NCP");
    EXPECT_DOUBLE_EQ(Linha(h, "C", "dia_20240309"), 100);
    EXPECT_DOUBLE_EQ(Linha(h, "C", "Total"), 220);  // hidden column left out of the total
    EXPECT_DOUBLE_EQ(Linha(h, "E", "dia_20240310B"), 1000);
    EXPECT_DOUBLE_EQ(Linha(h, "H", "dia_20240311"), 5);
    EXPECT_DOUBLE_EQ(Celula(h, "10", "B", "Total"), 200);
}

TEST_F(FluxoSaldos, OpeningKinds)
{
    struct TCaso {
        const char* Nome;
        bool Zerado, Informado;
        double Informe, Contas;
        double Abertura10, Abertura11, Final11;
    } casos[] = {
        // accounts 1000 on 09/03: +100 hidden → 1100; 10/03: +200 −50 → 1250; NCP (−1000) not passed on
        {"contas", false, false, 0, 1000, 1100, 1250, 1275},
        {"zerado", true, false, 0, 1000, 0, 150, 175},
        {"informado", false, true, 500, 1000, 500, 650, 675},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Nome);
        TFluxoApropriacaoHandle h;
        Monta(h);
        h.GeraSaldos(c.Zerado, c.Informado, c.Informe, 0, c.Contas);
        EXPECT_DOUBLE_EQ(Linha(h, "A", "dia_20240310"), c.Abertura10);
        EXPECT_DOUBLE_EQ(Linha(h, "I", "dia_20240310B"), c.Abertura11 - 1000);
        EXPECT_DOUBLE_EQ(Linha(h, "A", "dia_20240311"), c.Abertura11);
        EXPECT_DOUBLE_EQ(Linha(h, "I", "dia_20240311"), c.Final11);
        EXPECT_TRUE(std::isnan(Linha(h, "J", "dia_20240311")));
    }
}

TEST_F(FluxoSaldos, RateAndResult)
{
    TFluxoApropriacaoHandle h;
    Monta(h);
    h.GeraSaldos(true, false, 0, 10, 0);
    EXPECT_DOUBLE_EQ(Linha(h, "F", "Total"), 220 - 1050);
    EXPECT_DOUBLE_EQ(Linha(h, "J", "dia_20240311"), 157.5);
    TKxDataSet* ds = h.GetDados();
    ASSERT_TRUE(ds->Locate("tipo", "J"));
    EXPECT_EQ(ds->FieldByName("descricao")->AsString(), "SALDO FINAL DO DIA (-10%)");
    ASSERT_TRUE(ds->Locate("tipo", "K"));
    EXPECT_EQ(ds->FieldByName("descricao")->AsString(), "RESULTADO DIA: (PREJUÍZO NO PERÍODO)   ");
    EXPECT_DOUBLE_EQ(ds->FieldByName("Total")->AsFloat(), 5 + 220 - 1050);
}

TEST_F(FluxoSaldos, GroupsSuperiorGroupsAndFilter)
{
    TFluxoApropriacaoHandle h;
    Monta(h);
    h.GeraSaldos(true, false, 0, 0, 0);
    h.GeraGrupos();
    h.GeraGruposSuperiores();
    TKxDataSet* ds = h.GetDados();
    // 1.01 has its own appropriation and subgroup 1.01.05: two rows
    EXPECT_EQ(ContaLinhas(h, "B", "1.01"), 3);  // the appropriation row and two group rows
    EXPECT_EQ(ContaLinhas(h, "B", "1"), 1);
    EXPECT_DOUBLE_EQ(Linha(h, "B", "dia_20240311", "1"), 20);
    // 9.99 is not among the groups: described as undefined; its parent 9 makes no row
    ASSERT_TRUE(ds->Locate("codigo;tipo", QVariantList{"  .GRUPO", "G"}));
    EXPECT_EQ(ds->FieldByName("descricao")->AsString(), "9.99-Grupo não definido");
    EXPECT_EQ(ds->FieldByName("nivel")->AsInteger(), 2);
    EXPECT_EQ(ContaLinhas(h, "G", "9"), 0);
    ASSERT_TRUE(ds->Locate("codigo;tipo", QVariantList{"10", "B"}));
    EXPECT_EQ(ds->FieldByName("descricao")->AsString(), "-1.01.001-Vendas");

    struct TCaso {
        int Agrupamento;
        QStringList Descricoes;  // rows kept of kind B, in order
    } casos[] = {
        {1, {"1-Receitas", "1.01-Vendas", "1.01-Vendas", "1.01.05-Fretes"}},
        {2, {"1-Receitas"}},
        {3, {"-1.01.001-Vendas", "-1.01.05.001-Frete"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Agrupamento);
        h.AplicaAgrupamento(c.Agrupamento);
        QStringList b;
        bool resumo = false;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (ds->FieldByName("tipo")->AsString() == "B")
                b << ds->FieldByName("descricao")->AsString();
            resumo = resumo || ds->FieldByName("tipo")->AsString() == "I";
        }
        EXPECT_EQ(b, c.Descricoes);
        EXPECT_TRUE(resumo);
    }
}

TEST(FluxoApropriacao, EmptySourcesStillGiveSummaryRows)
{
    TFluxoApropriacaoHandle h;
    h.Prepara(kHoje, kHoje, kHoje, false);
    h.CriaEstrutura();
    h.GeraTotais();
    h.GeraSaldos(false, false, 0, 0, 0);
    QString tipos;
    TKxDataSet* ds = h.GetDados();
    for (ds->First(); !ds->Eof(); ds->Next())
        tipos += ds->FieldByName("tipo")->AsString();
    EXPECT_EQ(tipos, "ACEFHIK");
    ASSERT_TRUE(ds->Locate("tipo", "K"));
    EXPECT_EQ(ds->FieldByName("descricao")->AsString(), "RESULTADO DIA: (LUCRO NO PERÍODO)   ");
}
