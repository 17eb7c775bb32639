// The help-desk call objects: the client's condition and single contact, the
// item's product data, the billing checks of an item, and the service-order
// type that the stock's warranty check reads.
#include "campo_fixture.h"

#include "chamadotec.h"
#include "kxmessagesink.h"
#include "produtolotedao.h"

namespace campotest {
namespace {

// Adds units UN and CX (factor 12), fiscal class 9 and warranty-checking OS type 900. FOLEO is
// made to sell in CX and stock in UN under class 9.
class ChamadoTecTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (9, '84212300', 'FILTROS')",
            "UPDATE FATPRODUTO SET FK_UNIDADEVENDA = 'CX', FK_UNIDADEESTOQUE = 'UN', FK_CLASFISCAL = 9 "
            "WHERE PK_PRODUTO = 'FOLEO'",
            "INSERT INTO TIPOSOS (PK_TIPOSOS, DESCRICAO, VALIDAGARANTIA) VALUES (900, 'GARANTIA', '1')",
        });
    }

    // A call of the client with one product line, ready for items.
    void NovoChamado(TChamadoTec& c)
    {
        // Appends the header for client 100, then one product line, then one item of that line, so
        // the returned item belongs to the current product line.
        c.LoadNew();
        c.Append();
        c.SetFieldAsInteger(TChamadoTec::FK_CliFor, 100);
        c.GetProdutos()->Append();
        c.GetProdutos()->GetItens()->Append();
    }
};

// Append fills status 1 and company 1. With exactly one contact, choosing client 100 fills contact
// 7; once a second contact exists, the contact stays null.
TEST_F(ChamadoTecTest, OneContactSetsItTwoLeaveItEmpty)
{
    m_db.Execute({"UPDATE ALLCLIFOR SET FK_CONDPAGTO = NULL"});
    {
        TChamadoTec c;
        c.LoadNew();
        c.Append();
        EXPECT_EQ(c.GetFieldAsLargeInt(TChamadoTec::FK_ChamadoStatus), 1);
        EXPECT_EQ(c.GetFieldAsLargeInt(TChamadoTec::FK_Empresas), 1);
        c.SetFieldAsInteger(TChamadoTec::FK_CliFor, 100);
        EXPECT_EQ(c.GetFieldAsLargeInt(TChamadoTec::FK_ContatoClifor), 7);
    }
    m_db.Execute({"INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME) VALUES (8, 100, 'ANA')"});
    TChamadoTec c;
    c.LoadNew();
    c.Append();
    c.SetFieldAsInteger(TChamadoTec::FK_CliFor, 100);
    EXPECT_TRUE(c.IsFieldNull(TChamadoTec::FK_ContatoClifor));
}

TEST_F(ChamadoTecTest, ItemTakesTheSalesUnitAndClassification)
{
    TChamadoTec c;
    NovoChamado(c);
    TChamadoTecItem* item = c.GetProdutos()->GetItens();
    item->SetFieldAsString(TChamadoTecItem::FK_Produto, QStringLiteral("FOLEO"));
    // FOLEO stocks in UN but sells in CX, and the item takes CX, the sales unit.
    EXPECT_EQ(item->GetFieldAsString(TChamadoTecItem::FK_UnidadeFisica).trimmed(), QStringLiteral("CX"));
    EXPECT_EQ(item->GetFieldAsLargeInt(TChamadoTecItem::Fk_ClasFiscal), 9);
}

TEST_F(ChamadoTecTest, AnItemToBillStopsAtTheFirstMissingFiscalData)
{
    m_db.Execute({"UPDATE OR INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (62, 'VENDA', 1) "
                  "MATCHING (PK_OPERFISICA)",
                  "UPDATE OR INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_OPERFISICA) VALUES "
                  "('V1', 'VENDA', '1', '1', 62) MATCHING (PK_MACRO)",
                  "UPDATE OR INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA) VALUES "
                  "('V2', 'SEM OPERACAO', '1', '1') MATCHING (PK_MACRO)"});
    // Each case leaves out one datum; Mensagem names the single warning expected, and nullptr
    // means the item posts.
    struct Caso {
        const char* Nome;
        qint64 Operacao;
        const char* Formula;
        qint64 Classificacao;
        const char* Mensagem;   // nullptr: posts
    };
    const Caso casos[] = {
        {"no note operation", 0, "V1", 9, "Operação da Nota não preenchida"},
        {"no formula", 5, "", 9, "Fórmula Fiscal não preenchida"},
        {"no classification", 5, "V1", 0, "Classificação Fiscal não preenchida"},
        {"formula without physical operation", 5, "V2", 9, "Operação Física não preenchida"},
        {"complete", 5, "V1", 9, nullptr},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.Nome);
        // A sink per case, so Count and Last see only this case's boxes.
        TKxScriptedMessageSink caixas;
        TChamadoTec c;
        NovoChamado(c);
        TChamadoTecItem* item = c.GetProdutos()->GetItens();
        item->SetFieldAsString(TChamadoTecItem::FK_Produto, QStringLiteral("FOLEO"));
        item->SetFieldAsString(TChamadoTecItem::Faturar, QStringLiteral("1"));
        item->SetFieldAsInteger(TChamadoTecItem::fk_operNota, k.Operacao);
        item->SetFieldAsString(TChamadoTecItem::fk_macro, QString::fromLatin1(k.Formula));
        item->SetFieldAsInteger(TChamadoTecItem::Fk_ClasFiscal, k.Classificacao);
        if (!k.Mensagem) {
            // In the complete case, physical operation 62 comes from formula V1's FK_OPERFISICA.
            EXPECT_EQ(item->GetFieldAsLargeInt(TChamadoTecItem::Fk_OperFisica), 62);
            item->Post();
            EXPECT_EQ(caixas.Count(), 0);
            continue;
        }
        // A refused Post throws EKxAbort after exactly one "Atenção" box with the case's text.
        EXPECT_THROW(item->Post(), EKxAbort);
        ASSERT_EQ(caixas.Count(), 1);
        EXPECT_EQ(caixas.Last().Text, QString::fromUtf8(k.Mensagem));
        EXPECT_EQ(caixas.Last().Caption, QStringLiteral("Atenção"));
    }
    // Not billed: nothing fiscal is asked.
    TKxScriptedMessageSink caixas;
    TChamadoTec c;
    NovoChamado(c);
    TChamadoTecItem* item = c.GetProdutos()->GetItens();
    item->SetFieldAsString(TChamadoTecItem::FK_Produto, QStringLiteral("FOLEO"));
    item->Post();
    EXPECT_EQ(caixas.Count(), 0);
}

// A type saved through TTiposOs gets a key above 0. The warranty query returns one row whose first
// column is '1'. The listing sorts on its first column, and the expected text puts the new type
// before 900, so it assumes the generated key is below 900.
TEST_F(ChamadoTecTest, TypeMadeHereIsReadByTheWarrantyCheck)
{
    TTiposOs tipo;
    tipo.LoadNew();
    tipo.Append();
    tipo.SetFieldAsString(TTiposOs::descricao, QStringLiteral("REVISAO"));
    tipo.SetFieldAsString(TTiposOs::ValidaGarantia, QStringLiteral("1"));
    tipo.Post();
    tipo.ApplyUpdates(0);
    const qint64 chave = tipo.GetFieldAsLargeInt(TTiposOs::pk_tiposos);
    ASSERT_GT(chave, 0);
    const TSqlComando cmd = TProdutoLoteDAO::SQLValidaGarantiaTipoOs(chave);
    const auto linhas = kxsql::Select(m_db.Connection(), cmd.Sql, cmd.Params);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Text(linhas.first().value(0)).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(Texto(TTiposOsDAO::SQLConsulta() + QStringLiteral(" ORDER BY 1")), QStringLiteral("%1 REVISAO|900 GARANTIA").arg(chave));
}

} // namespace
} // namespace campotest
