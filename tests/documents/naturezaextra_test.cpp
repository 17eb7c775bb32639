// Extra fiscal natures of an order or note: saved and read back with the
// header, added into the header's tax row and their IPI and ST into the total,
// never counted twice; and the service address of an outgoing note.
#include "documentos_fixture.h"

#include "notaendprestservico.h"
#include "notasaida.h"
#include "pedidonotaimposto.h"
#include "pedidonotanaturezaextra.h"

#include <algorithm>
#include <vector>

namespace {

// The tax values typed on an extra nature.
struct TNaturezaCaso {
    const char* cfop;
    const char* formula;
    const char* baseIcms;
    const char* vlrIcms;
    const char* vlrIpi;
    const char* vlrSubst;
    const char* vlrPis;
    const char* vlrCofins;
    const char* vlrIss;
};

// Two natures whose values only add up exactly as decimals (0,1 + 0,2 ...).
const std::vector<TNaturezaCaso> kNaturezas = {
    {"5101", "NE", "100.10", "18.02", "10.55", "3.33", "1.65", "7.60", "0"},
    {"5949", "", "0.20", "0.04", "0.10", "0.01", "0", "0", "5.25"},
};

class NaturezaExtraTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5101', 'VENDA')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5949', 'OUTRA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, TOTALIZADOR, GERAFINANCEIRO) VALUES ('NE', 'EXTRA', '1', '1')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, TOTALIZADOR, GERAFINANCEIRO) VALUES ('T1', 'VENDA', '1', '1')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_CSOSN) VALUES ('S101', 'SIMPLES 101', 101)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_CSOSN) VALUES ('S201', 'SIMPLES 201', 201)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_CSOSN) VALUES ('S102', 'SIMPLES 102', 102)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('P-A', 'PRODUTO A', 'P')",
        });
    }

    static void Natureza(TPedidoNotaNaturezaExtra* natureza, const TNaturezaCaso& caso)
    {
        natureza->Append();
        natureza->SetFieldAsString(TPedidoNotaNaturezaExtra::Fk_CFOP, QString::fromLatin1(caso.cfop));
        if (*caso.formula)
            natureza->SetFieldAsString(TPedidoNotaNaturezaExtra::FK_MACRO, QString::fromLatin1(caso.formula));
        natureza->SetFieldDecimal(TPedidoNotaNaturezaExtra::BASEICMS, Dec(caso.baseIcms));
        natureza->SetFieldDecimal(TPedidoNotaNaturezaExtra::VLRICMS, Dec(caso.vlrIcms));
        natureza->SetFieldDecimal(TPedidoNotaNaturezaExtra::VLRIPI, Dec(caso.vlrIpi));
        natureza->SetFieldDecimal(TPedidoNotaNaturezaExtra::VLRSUBST, Dec(caso.vlrSubst));
        natureza->SetFieldDecimal(TPedidoNotaNaturezaExtra::VlrPis, Dec(caso.vlrPis));
        natureza->SetFieldDecimal(TPedidoNotaNaturezaExtra::VlrCofins, Dec(caso.vlrCofins));
        natureza->SetFieldDecimal(TPedidoNotaNaturezaExtra::VLRISS, Dec(caso.vlrIss));
        natureza->Post();
    }

    // A note of the operation that needs no items (with one item of 100 when
    // asked) and the two extra natures.
    void MontaNota(TPedidoNota& nota, bool comItem, const char* status = "C")
    {
        NovoCabecalho(nota, comItem ? 1 : 2);
        if (comItem) {
            NovoItem(nota, "P-A", "1", "100");
            TItemPedidoNota* item = nota.GetItems();
            item->Edit();
            item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("T1"));
            item->SetFieldAsString(TItemPedidoNota::statusCalc, QString::fromLatin1(status));
            item->Post();
        }
        for (const TNaturezaCaso& caso : kNaturezas)
            Natureza(nota.GetNaturezaExtra(), caso);
    }

    static TKxDecimal Soma(const char* TNaturezaCaso::*campo)
    {
        TKxDecimal soma(0, 2);
        for (const TNaturezaCaso& caso : kNaturezas)
            soma += Dec(caso.*campo);
        return soma;
    }

    // The header tax values as written in the database.
    TKxDecimal ImpostoGravado(qint64 nota, const char* coluna)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            m_db.Connection(),
            QStringLiteral("SELECT I.%1 FROM PEDIDONOTAIMPOSTO I INNER JOIN PEDIDONOTA P "
                           "ON P.FK_PEDIDONOTAIMPOSTO = I.PK_PEDIDONOTAIMPOSTO WHERE P.PK_PEDIDONOTA = :NOTA")
                .arg(QLatin1String(coluna)),
            {{QStringLiteral("NOTA"), nota}});
        TKxDecimal valor(0, 2);
        if (!linhas.isEmpty())
            TKxDecimal::TryParse(linhas[0][0].toString(), &valor);
        return valor;
    }
};

TEST_F(NaturezaExtraTest, SavedReadBackAndCountedOnceInTheTaxRowAndTheTotal)
{
    struct TCaso {
        const char* nome;
        bool comItem;
        // The items with the header's charge: client 100 pays 2,5 % on the goods, not on the natures.
        const char* totalItens;
    };
    for (const TCaso& caso : {TCaso{"complement without items", false, "0"}, TCaso{"with an item", true, "102.50"}}) {
        SCOPED_TRACE(caso.nome);
        TPedidoNota nota;
        MontaNota(nota, caso.comItem);
        Salva(nota);
        const qint64 chave = nota.PKValue().toLongLong();

        const TKxDecimal ipi = Soma(&TNaturezaCaso::vlrIpi);
        const TKxDecimal subst = Soma(&TNaturezaCaso::vlrSubst);
        const TKxDecimal totalEsperado = Dec(caso.totalItens) + ipi + subst;

        // Read back in a fresh object: the rows, their values and the totals.
        TPedidoNota lida;
        ASSERT_TRUE(lida.LoadByPk(chave));
        TPedidoNotaNaturezaExtra* naturezas = lida.GetNaturezaExtra();
        ASSERT_TRUE(naturezas->Active());
        std::vector<QString> cfops;
        for (naturezas->First(); !naturezas->Eof(); naturezas->Next()) {
            cfops.push_back(naturezas->GetFieldAsString(TPedidoNotaNaturezaExtra::Fk_CFOP).trimmed());
            EXPECT_EQ(naturezas->GetFieldAsLargeInt(TPedidoNotaNaturezaExtra::Fk_PedidoNota), chave);
            if (cfops.back() == QLatin1String("5101")) {
                EXPECT_EQ(naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::VLRIPI), Dec("10.55"));
            }
        }
        std::sort(cfops.begin(), cfops.end());
        EXPECT_EQ(cfops, (std::vector<QString>{QStringLiteral("5101"), QStringLiteral("5949")}));

        EXPECT_EQ(lida.GetFieldAsDecimal(TPedidoNota::totalGeral), totalEsperado);
        EXPECT_EQ(ImpostoGravado(chave, "VLRIPI"), ipi);
        EXPECT_EQ(ImpostoGravado(chave, "VLRSUBST"), subst);
        EXPECT_EQ(ImpostoGravado(chave, "VLRICMS"), Soma(&TNaturezaCaso::vlrIcms));
        EXPECT_EQ(ImpostoGravado(chave, "BASEICMS"), Soma(&TNaturezaCaso::baseIcms));
        EXPECT_EQ(ImpostoGravado(chave, "VLRPIS"), Soma(&TNaturezaCaso::vlrPis));
        EXPECT_EQ(ImpostoGravado(chave, "VLRCOFINS"), Soma(&TNaturezaCaso::vlrCofins));
        EXPECT_EQ(ImpostoGravado(chave, "VLRISS"), Soma(&TNaturezaCaso::vlrIss));

        // Run again on the read note and saved again: nothing counted twice.
        lida.Edit();
        lida.CalculaTotais();
        lida.CalculaTotais();
        EXPECT_EQ(lida.GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI), ipi);
        EXPECT_EQ(lida.GetFieldAsDecimal(TPedidoNota::totalGeral), totalEsperado);
        Salva(lida);
        EXPECT_EQ(ImpostoGravado(chave, "VLRIPI"), ipi);
        EXPECT_EQ(ImpostoGravado(chave, "VLRSUBST"), subst);
    }
}

TEST_F(NaturezaExtraTest, HeaderKeptFromAnImportedFileTakesNoNatureButTheTotalCountsThem)
{
    TPedidoNota nota;
    MontaNota(nota, true, "D");
    TPedidoNotaImposto* cabecalho = nota.GetImposto();
    cabecalho->Edit();
    cabecalho->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, Dec("9.99"));
    cabecalho->Post();

    nota.CalculaTotais();
    nota.CalculaTotais();

    EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI), Dec("9.99"));
    // The imported item counts in no total; the natures' IPI and ST do.
    EXPECT_EQ(nota.GetFieldAsDecimal(TPedidoNota::totalGeral),
              Soma(&TNaturezaCaso::vlrIpi) + Soma(&TNaturezaCaso::vlrSubst));
}

TEST_F(NaturezaExtraTest, SimplesCreditFormulasAddNothingToTheTaxRowOfANote)
{
    struct TCaso {
        const char* formula;
        bool daNota;
        bool soma;
    };
    const std::vector<TCaso> casos = {
        {"", true, true},     {"NE", true, true},    {"S102", true, true},
        {"S101", true, false}, {"S201", true, false}, {"S101", false, true},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.formula) + (caso.daNota ? " of a note" : " on its own"));
        TPedidoNota nota;
        NovoCabecalho(nota, 2);
        TPedidoNotaNaturezaExtra avulsa;
        TPedidoNotaNaturezaExtra* natureza = nota.GetNaturezaExtra();
        if (!caso.daNota) {
            avulsa.LoadByPk(-1);
            natureza = &avulsa;
        }
        TNaturezaCaso valores = kNaturezas[0];
        valores.formula = caso.formula;
        Natureza(natureza, valores);

        TPedidoNotaImposto* cabecalho = nota.GetImposto();
        cabecalho->Edit();
        cabecalho->ZeraValores();
        cabecalho->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, Dec("1"));
        cabecalho->AcumulaNaturezaExtra(natureza);

        const TKxDecimal ipi = caso.soma ? Dec("11.55") : Dec("1");
        const TKxDecimal icms = caso.soma ? Dec("18.02") : Dec("0");
        EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI), ipi);
        EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS), icms);
        // Columns outside the pairs stay as they were.
        EXPECT_EQ(cabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrII), Dec("0"));
    }
}

TEST_F(NaturezaExtraTest, ANatureWithoutCfopIsRefusedAndNothingIsWritten)
{
    TPedidoNota nota;
    NovoCabecalho(nota, 2);
    TPedidoNotaNaturezaExtra* natureza = nota.GetNaturezaExtra();
    natureza->Append();
    natureza->SetFieldDecimal(TPedidoNotaNaturezaExtra::VLRIPI, Dec("1"));
    EXPECT_TRUE(MensagemDe([&] { natureza->Post(); }).contains(QStringLiteral("não pode estar em branco")));
    EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTANATUREZAEXTRA")), 0);
}

TEST_F(NaturezaExtraTest, TheServiceAddressIsKeyedByItsNoteAndRefusedWithoutOne)
{
    TNotaSaida nota;
    nota.LoadByPk(-1);
    nota.Append();
    TNotaEndPrestServico* endereco = nota.GetNotaEndPrestServico();
    ASSERT_NE(endereco, nullptr);
    endereco->Append();
    endereco->SetFieldAsString(TNotaEndPrestServico::endereco, QStringLiteral("RUA DO SERVICO"));
    endereco->Post();
    EXPECT_FALSE(nota.PKValue().isNull());
    EXPECT_EQ(endereco->GetFieldAsLargeInt(TNotaEndPrestServico::pk_pedidoNota), nota.PKValue().toLongLong());

    TNotaEndPrestServico avulso;
    avulso.LoadByPk(-1);
    avulso.Append();
    avulso.SetFieldAsString(TNotaEndPrestServico::endereco, QStringLiteral("RUA DO SERVICO"));
    EXPECT_TRUE(MensagemDe([&] { avulso.Post(); }).contains(QStringLiteral("não pode estar em branco")));
}

} // namespace
