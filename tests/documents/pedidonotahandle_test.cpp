// The shared order/note routines: expense shares, typed instalments against
// the total, chemical licences and the look-ups of the note queries.
#include "documentos_fixture.h"

#include "notasaida.h"
#include "notadao.h"
#include "pedidonotacondpagto.h"
#include "pedidonotahandle.h"

#include "kxdataset.h"

namespace {

class PedidoNotaHandleTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, ALIQISS, FK_GRUPOPROD) "
            "VALUES ('LEVE', 'L', 'P', 2.5, NULL)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('PESADO', 'P', 'P')",
        });
    }

    void PreferenciaRateio(const char* regra, const char* tolerancia = "0")
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("UPDATE FATPREFERENCIA SET RATEIODESPESAS = :REGRA, TOLERANCIACONDCUSTOM = :TOL"),
                    {{QStringLiteral("REGRA"), QString::fromLatin1(regra)},
                     {QStringLiteral("TOL"), QString::fromLatin1(tolerancia)}});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // Two items of 30 kg and 70 kg on a document with freight 100,00,
    // insurance 10,00 and other expenses 0,01.
    void DocumentoComDespesas(TPedidoNota& pedido)
    {
        NovoCabecalho(pedido);
        pedido.SetFieldAsInteger(TPedidoNota::fk_empresa, 1);
        pedido.SetFieldDecimal(TPedidoNota::vlrFrete, Dec("100"));
        pedido.SetFieldDecimal(TPedidoNota::vlrSeguro, Dec("10"));
        pedido.SetFieldDecimal(TPedidoNota::vlrOutrasDesp, Dec("0.01"));
        pedido.SetFieldDecimal(TPedidoNota::pesobruto, Dec("100"));
        for (const auto& [produto, peso] : {std::pair{"LEVE", "30"}, std::pair{"PESADO", "70"}}) {
            NovoItem(pedido, produto, "1", "10");
            TItemPedidoNota* item = pedido.GetItems();
            item->Edit();
            item->SetFieldDecimal(TItemPedidoNota::pesoBrutoTotal, Dec(peso));
            item->Post();
        }
    }
};

TEST_F(PedidoNotaHandleTest, ExpenseSharesFollowTheCompanysRuleAndAddUpToTheHeader)
{
    PreferenciaRateio("1");
    TPedidoNota pedido;
    DocumentoComDespesas(pedido);
    TItemPedidoNota* items = pedido.GetItems();
    struct TEsperado {
        const char* frete;
        const char* seguro;
        const char* outras;
    };
    // By weight, in cents; the last item takes what rounding left.
    const TEsperado esperados[] = {{"30", "3", "0"}, {"70", "7", "0.01"}};
    int i = 0;
    for (items->First(); !items->Eof(); items->Next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TPedidoNotaHandle::RateioFrete(&pedido), Dec(esperados[i].frete));
        EXPECT_EQ(TPedidoNotaHandle::RateioSeguro(&pedido), Dec(esperados[i].seguro));
        EXPECT_EQ(TPedidoNotaHandle::RateioOutrasDesp(&pedido), Dec(esperados[i].outras));
    }
    // The position is where the caller left it.
    items->First();
    TPedidoNotaHandle::RateioFrete(&pedido);
    EXPECT_EQ(items->GetInternalDataSet()->RecNo(), 1);

    // No rule: nothing to share.
    PreferenciaRateio("");
    pedido.GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    EXPECT_TRUE(TPedidoNotaHandle::RateioFrete(&pedido).IsZero());
}

TEST_F(PedidoNotaHandleTest, TypedInstalmentsMustMatchTheFinancialTotalWithinTheTolerance)
{
    struct TCaso {
        const char* tolerancia;
        bool aceito;
    };
    for (const TCaso& caso : {TCaso{"0.05", true}, TCaso{"0.01", false}}) {
        SCOPED_TRACE(caso.tolerancia);
        PreferenciaRateio("1", caso.tolerancia);
        TPedidoNota pedido;
        NovoCabecalho(pedido, 1, 5);
        EXPECT_TRUE(TPedidoNotaHandle::ValidaRateioCondPagto(&pedido)) << "no typed instalment";
        pedido.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, Dec("1000"));
        TPedidoNotaCondPagto* parcelas = pedido.GetCondPagtoCustom();
        for (const char* valor : {"500", "499.95"}) {
            parcelas->Append();
            parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, Dec(valor));
            parcelas->Post();
        }
        EXPECT_EQ(TPedidoNotaHandle::ValidaRateioCondPagto(&pedido), caso.aceito);
    }
}

TEST_F(PedidoNotaHandleTest, LookUpsOfProductsLicencesAndFormulas)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'SEM LICENCA', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (102, 'EM DIA', '1')",
        "INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, FK_CLIFOR, VALIDADE) VALUES (1, 100, DATEADD(-1 DAY TO CURRENT_DATE))",
        "INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, FK_CLIFOR, VALIDADE) VALUES (2, 100, DATEADD(1 YEAR TO CURRENT_DATE))",
        "INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, FK_CLIFOR, VALIDADE) VALUES (3, 102, CURRENT_DATE)",
        "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (7, 'PARAFUSOS')",
        "UPDATE FATPRODUTO SET FK_GRUPOPROD = 7 WHERE PK_PRODUTO = 'PESADO'",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (4, 'SAIDA FILIAL')",
        "INSERT INTO FATMACROOPERFISICAEMPRESA (PK_MACROOPERFISICAEMPRESA, FK_EMPRESA, FK_MACRO, FK_OPERFISICA) "
        "VALUES (1, 1, 'M1', 4)",
    });
    // One expired licence is enough; one valid through today is not expired.
    EXPECT_TRUE(TPedidoNotaHandle::LicencaQuimicaVencida(100));
    EXPECT_FALSE(TPedidoNotaHandle::LicencaQuimicaVencida(101));
    EXPECT_FALSE(TPedidoNotaHandle::LicencaQuimicaVencida(102));

    EXPECT_EQ(TPedidoNotaHandle::GetGrupoProduto(QStringLiteral("PESADO")), 7);
    EXPECT_EQ(TPedidoNotaHandle::GetGrupoProduto(QStringLiteral("LEVE")), 0);
    EXPECT_EQ(TPedidoNotaHandle::GetAliquotaIssProduto(QStringLiteral("LEVE")), Dec("2.5"));
    EXPECT_TRUE(TPedidoNotaHandle::GetAliquotaIssProduto(QStringLiteral("NENHUM")).IsZero());
    EXPECT_TRUE(TPedidoNotaHandle::GetAliquotaIssMunicipio(1, QStringLiteral("LEVE")).IsZero());
    EXPECT_EQ(TPedidoNotaHandle::GetOperFisicaEmpresa(1, QStringLiteral("M1")), QStringLiteral("4"));
    EXPECT_EQ(TPedidoNotaHandle::GetOperFisicaEmpresa(2, QStringLiteral("M1")), QString());
    EXPECT_EQ(TPedidoNotaHandle::GetOperFisicaEmpresa(1, QStringLiteral("M1' OR '1")), QString());
}

TEST_F(PedidoNotaHandleTest, NoteQueriesReachOrdersSchedulesAndReturns)
{
    // Order 1 with items 11 and 12; note 2 whose items 21 and 22 bill them;
    // note 3 whose item 31 returns 2 of item 21.
    m_db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, TIPODOCUMENTO, FK_EMPRESA) VALUES (1, '000001', '2', 1)",
        "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (1)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, TIPODOCUMENTO, FK_EMPRESA) VALUES (2, '000010', '4', 1)",
        "INSERT INTO NOTA (PK_PEDIDONOTA) VALUES (2)",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (2, 2)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, TIPODOCUMENTO, FK_EMPRESA) VALUES (3, '000011', '4', 1)",
        "INSERT INTO NOTA (PK_PEDIDONOTA) VALUES (3)",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (3, 9)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, QUANTIDADE) "
        "VALUES (11, 1, 1, 'LEVE', 5)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, QUANTIDADE) "
        "VALUES (12, 1, 2, 'PESADO', 5)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, QUANTIDADE) "
        "VALUES (21, 2, 1, 'LEVE', 5)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, QUANTIDADE) "
        "VALUES (22, 2, 2, 'PESADO', 5)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, QUANTIDADE) "
        "VALUES (31, 3, 1, 'LEVE', 2)",
        "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (21)",
        "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (22)",
        "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (31)",
        "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (1, 21, 11)",
        "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (2, 22, 12)",
        "INSERT INTO ITEMPROGENTREGANOTALINK (PK_ITEMPROGENTREGANOTALINK, FK_ITEMNOTA, FK_ITEMPROGRAMACAOENTREGA, "
        "QUANTENTREGUE) VALUES (1, 21, NULL, 5)",
        "INSERT INTO ITEMNOTALINK (PK_ITEMNOTALINK, FK_ITEMNOTA, FK_ITEMNOTADEST, QUANTIDADE) VALUES (1, 21, 31, 2)",
        "INSERT INTO ITEMNOTALINK (PK_ITEMNOTALINK, FK_ITEMNOTA, FK_ITEMNOTADEST, QUANTIDADE) VALUES (2, 21, 31, 0)",
        "INSERT INTO IMPOSTORETIDO (PK_IMPOSTORETIDO, FK_NOTAFISCAL, VALOR) VALUES (1, 2, 15)",
        "INSERT INTO IMPOSTORETIDO (PK_IMPOSTORETIDO, FK_NOTAFISCAL, VALOR) VALUES (2, 3, 15)",
        "INSERT INTO IMPOSTOACUM (PK_IMPOSTOACUM, FK_NOTAFISCAL, VALOR) VALUES (1, 2, 15)",
    });

    std::unique_ptr<TKxDataSet> pedidos = TNotaDAO::GetPedidosItensDaNota(2);
    QStringList linhas;
    for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
        linhas << pedidos->Fields(0)->AsString() + QLatin1Char('/') + pedidos->Fields(1)->AsString() +
                      QLatin1Char('/') + pedidos->Fields(2)->AsString();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("1/11/0.00000"), QStringLiteral("1/12/0.00000")}));

    std::unique_ptr<TKxDataSet> programacao = TNotaDAO::SqlProgramacaoEntregaDaNota(2).CriaQuery();
    programacao->Open();
    EXPECT_EQ(programacao->RecordCount(), 1);

    // Only links that returned something count.
    std::unique_ptr<TKxDataSet> devolvidos = TNotaDAO::SqlItensDevolvidos(21).CriaQuery();
    devolvidos->Open();
    ASSERT_EQ(devolvidos->RecordCount(), 1);
    EXPECT_EQ(devolvidos->FieldByName(QStringLiteral("NUMERO"))->AsString(), QStringLiteral("000011"));
    EXPECT_EQ(devolvidos->FieldByName(QStringLiteral("QTDDEVOLVIDA"))->AsBCD(), Dec("2"));
    EXPECT_EQ(devolvidos->FieldByName(QStringLiteral("Status"))->AsString().trimmed(),
              QStringLiteral("Aguardando Emissão"));

    // The note's withheld and accumulated taxes go; another note's stay.
    TNotaSaida nota;
    ASSERT_TRUE(nota.LoadByPk(2));
    TNotaDAO::ExcluiImpostosRetidos(&nota);
    EXPECT_EQ(Conta(QStringLiteral("IMPOSTORETIDO")), 1);
    EXPECT_EQ(Conta(QStringLiteral("IMPOSTOACUM")), 0);
}

} // namespace
