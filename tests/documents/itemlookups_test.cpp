// The look-ups the order/note items make of stock places, packagings, the
// IBPT table and the client's configuration, and the divergence log.
#include "documentos_fixture.h"

#include "itemnotasaida.h"
#include "notasaida.h"
#include "pedidonotahandle.h"

#include "kxmessagesink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Seeds two physical operations, only the first linked to stock place 1, and two stock places.
// Four products get different stock-place rows: ATIVO is active in place 1, PARADO inactive there,
// LIVRE has no row, and OUTROLOCAL is inactive only in place 2. Note operation 3 is flagged
// BENEFICIAMENTO.
class ItemLookupsTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the database these inserts go to is ready.
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (1, 'SAIDA')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (2, 'SEM LOCAIS')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO) "
            "VALUES (1, 1, 1, 'S')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PESOBRUTO) VALUES ('ATIVO', 'A', 'P', 2)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('PARADO', 'B', 'P')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('LIVRE', 'C', 'P')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('OUTROLOCAL', 'D', 'P')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO) "
            "VALUES (1, 'ATIVO', 1, 1, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO) "
            "VALUES (2, 'PARADO', 1, 1, '0')",
            // Inactive only in a place the operation does not touch.
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ATIVO) "
            "VALUES (3, 'OUTROLOCAL', 1, 2, '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, BENEFICIAMENTO) VALUES (3, 'BENEFICIAMENTO', '1')",
        });
    }
};

// Cases traced against SetUp. ATIVO is active in place 1 and PARADO is inactive there. LIVRE has
// no stock-place row and passes. OUTROLOCAL is inactive only in place 2, which operation 1 does
// not touch. Operation 2 has no stock places, so even PARADO passes. The last key, with quotes, is
// matched as plain text; no product has it, so it passes.
TEST_F(ItemLookupsTest, ProdutoAtivoLocalFollowsTheOperationsStockPlaces)
{
    const struct {
        int OperFisica;
        const char* Produto;
        bool Ativo;
    } casos[] = {
        {1, "ATIVO", true},      {1, "PARADO", false}, {1, "LIVRE", true},
        {1, "OUTROLOCAL", true}, {2, "PARADO", true},  {1, "PARADO' OR '1'='1", true},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TPedidoNotaHandle::ProdutoAtivoLocal(caso.OperFisica, QString::fromLatin1(caso.Produto)), caso.Ativo)
            << caso.OperFisica << " " << caso.Produto;
}

TEST_F(ItemLookupsTest, ItemOfAProductInactiveInItsStockPlaceIsRefused)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "ATIVO", "1", "10");
    EXPECT_EQ(MensagemDe([&] { NovoItem(pedido, "PARADO", "1", "10"); }),
              QStringLiteral("-O produto esta desativado dentro do Local de Estoque."));
    // The refused item is left pending; Cancel drops it, leaving only the ATIVO item.
    pedido.GetItems()->Cancel();
    EXPECT_EQ(pedido.GetItems()->RecordCount(), 1);
}

TEST_F(ItemLookupsTest, ProcessingDocumentsCheckStockPlacesOnTheWholeDocument)
{
    TPedidoNota pedido;
    // The header is made with 3, the BENEFICIAMENTO note operation seeded in SetUp.
    NovoCabecalho(pedido, 3);
    // The item passes on a processing operation...
    NovoItem(pedido, "ATIVO", "1", "10");
    NovoItem(pedido, "PARADO", "2", "10");
    EXPECT_EQ(pedido.GetItems()->RecordCount(), 2);
    // ...and the document's check names the product, keeping the current item.
    pedido.GetItems()->First();
    // The whole-document check walks the items and names the inactive product in its message. The
    // items cursor is put back where it was, as the next check shows.
    EXPECT_EQ(MensagemDe([&] { TPedidoNotaHandle::ValidaProdutosAtivosLocal(&pedido); }),
              QStringLiteral("-O produto PARADO está desativado dentro do Local de Estoque."));
    EXPECT_EQ(pedido.GetItems()->GetFieldAsString(TItemPedidoNota::fk_produto), QStringLiteral("ATIVO"));

    TPedidoNota liberado;
    NovoCabecalho(liberado, 3);
    NovoItem(liberado, "ATIVO", "1", "10");
    NovoItem(liberado, "LIVRE", "1", "10");
    // MensagemDe gives "<no exception>" when the call throws nothing, so here both ATIVO and LIVRE
    // pass.
    EXPECT_EQ(MensagemDe([&] { TPedidoNotaHandle::ValidaProdutosAtivosLocal(&liberado); }),
              QStringLiteral("<no exception>"));
}

TEST_F(ItemLookupsTest, OutgoingProcessingNoteRefusesAnInactiveProductWhenPosted)
{
    // The delivery address, note series and preferences seeded here let an outgoing note reach its
    // post. The commercial preferences are then reloaded so the session sees the new series.
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, "
                  "FK_UF) VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ')",
                  "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
                  "UPDATE FATPREFERENCIA SET FK_SERIENOTASAIDA = '1', FK_SERIENOTA = '1'"});
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    for (const char* produto : {"PARADO", "ATIVO"}) {
        TNotaSaida nota;
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsInteger(TNotaSaida::fk_operNota, 3);
        nota.SetFieldAsInteger(TNotaSaida::fk_clifor, 100);
        nota.SetFieldAsInteger(TNotaSaida::fk_condPagto, 1);
        // The formula is not what this test looks at: the outgoing automation is left out.
        nota.GetItems()->DisableValidation();
        NovoItem(nota, produto, "1", "10");
        // Validation is switched back on before Post, so the post's own checks run, the
        // stock-place check among them.
        nota.GetItems()->EnableValidation();
        const QString mensagem = MensagemDe([&] { nota.Post(); });
        // PARADO must fail on the stock place with the exact text. ATIVO may still fail on other
        // checks, so only the absence of the stock-place message is asserted.
        if (QLatin1String(produto) == QLatin1String("PARADO"))
            EXPECT_EQ(mensagem, QStringLiteral("-O produto PARADO está desativado dentro do Local de Estoque."));
        else
            EXPECT_FALSE(mensagem.contains(QStringLiteral("Local de Estoque"))) << mensagem.toStdString();
    }
}

// PesoEmbalagem gives packaging weight times quantity over capacity. CX12 holds 12 and weighs 0.6,
// so 24 units give 0.6 × 24 / 12 = 1.2, 5 units give 0.25 and 1 unit gives 0.05. An empty or
// unknown key, a zero capacity and a null capacity all give 0.
TEST_F(ItemLookupsTest, PesoEmbalagemIsWeightTimesQuantityOverCapacity)
{
    m_db.Execute({
        "INSERT INTO FATEMBALAGEM (PK_EMBALAGEM, DESCRICAO, PESO, CAPACIDADE) VALUES ('CX12', 'CAIXA', 0.6, 12)",
        "INSERT INTO FATEMBALAGEM (PK_EMBALAGEM, DESCRICAO, PESO, CAPACIDADE) VALUES ('SEMCAP', 'SACO', 1, 0)",
        "INSERT INTO FATEMBALAGEM (PK_EMBALAGEM, DESCRICAO, PESO) VALUES ('NULA', 'FARDO', 1)",
    });
    const struct {
        const char* Embalagem;
        const char* Quantidade;
        const char* Peso;
    } casos[] = {
        {"CX12", "24", "1.2"}, {"CX12", "5", "0.25"}, {"CX12", "1", "0.05"}, {"", "10", "0"},
        {"NAOEXISTE", "10", "0"}, {"SEMCAP", "10", "0"}, {"NULA", "10", "0"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TPedidoNotaHandle::PesoEmbalagem(QString::fromLatin1(caso.Embalagem), Dec(caso.Quantidade)),
                  Dec(caso.Peso))
            << caso.Embalagem << " x " << caso.Quantidade;
}

TEST_F(ItemLookupsTest, ItemGrossWeightAddsItsPackaging)
{
    m_db.Execute({"INSERT INTO FATEMBALAGEM (PK_EMBALAGEM, DESCRICAO, PESO, CAPACIDADE) VALUES ('CX12', 'CX', 0.6, 12)"});
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "ATIVO", "24", "10");
    TItemPedidoNota* item = pedido.GetItems();
    // The item is put into edit before its packaging is set.
    item->Edit();
    item->SetFieldAsString(TItemPedidoNota::Fk_Embalagem, QStringLiteral("CX12"));
    item->CalculaTotaisItem();
    // 24 x 2 kg of product plus two boxes of 0,6 kg.
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("49.2"));
    // With the packaging cleared, only the product weight is left: 24 × 2 = 48.
    item->SetFieldAsString(TItemPedidoNota::Fk_Embalagem, QString());
    item->CalculaTotaisItem();
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("48"));
    item->Post();
}

TEST_F(ItemLookupsTest, CarregaIbptByNcmOrNbsOfTheCompanysState)
{
    // The company's state is read from the database, so the test follows whatever the fixture
    // seeded.
    const QVector<kxsql::TRow> uf = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT FK_UF FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1"), {});
    ASSERT_FALSE(uf.isEmpty());
    const QString ufEmpresa = uf[0][0].toString().trimmed();
    ASSERT_FALSE(ufEmpresa.isEmpty());
    // The other state is BA when the company is in MG and MG otherwise, so it never equals the
    // company's.
    const QString outraUf = ufEmpresa == QLatin1String("MG") ? QStringLiteral("BA") : QStringLiteral("MG");
    m_db.Execute({
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (900, '84713012')",
        "UPDATE FATPRODUTO SET FK_CLASFISCAL = 900 WHERE PK_PRODUTO = 'ATIVO'",
        "INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO, NBS) VALUES ('14.01', 'MANUTENCAO', '120011000')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, FK_CODIGOSERVICO) "
        "VALUES ('SERV', 'S', 'S', '14.01')",
    });
    // The same codes in another state must not be taken.
    for (const QString& estado : {outraUf, ufEmpresa}) {
        const bool daEmpresa = estado == ufEmpresa;
        // Product rows for NCM 84713012. The company state's row holds the expected rates; the
        // other state's row holds 99 in every rate, so reading the wrong state shows in each
        // field.
        kxsql::Exec(m_db.Connection(),
                       QStringLiteral("INSERT INTO IPBTAX (PK_IPBTAX, NCM, ALIQFED, ALIQEST, ALIQIMPORT, ALIQMUN, UF) "
                                      "VALUES (:PK, :NCM, :FED, :EST, :IMP, :MUN, :UF)"),
                       {{QStringLiteral("PK"), daEmpresa ? 2 : 1}, {QStringLiteral("NCM"), QStringLiteral("84713012")},
                        {QStringLiteral("FED"), daEmpresa ? QStringLiteral("13.45") : QStringLiteral("99")},
                        {QStringLiteral("EST"), daEmpresa ? QStringLiteral("18.0") : QStringLiteral("99")},
                        {QStringLiteral("IMP"), daEmpresa ? QStringLiteral("15.45") : QStringLiteral("99")},
                        {QStringLiteral("MUN"), QStringLiteral("0")},
                        {QStringLiteral("UF"), estado}});
        // Service rows keyed by the NBS of code 14.01; ALIQMUN is 2 only for the company's state.
        kxsql::Exec(m_db.Connection(),
                       QStringLiteral("INSERT INTO IPBTAX (PK_IPBTAX, NCM, ALIQFED, ALIQEST, ALIQIMPORT, ALIQMUN, UF) "
                                      "VALUES (:PK, '120011000', :FED, 0, :IMP, :MUN, :UF)"),
                       {{QStringLiteral("PK"), daEmpresa ? 4 : 3},
                        {QStringLiteral("FED"), daEmpresa ? QStringLiteral("13.45") : QStringLiteral("99")},
                        {QStringLiteral("IMP"), daEmpresa ? QStringLiteral("14.2") : QStringLiteral("99")},
                        {QStringLiteral("MUN"), daEmpresa ? QStringLiteral("2") : QStringLiteral("99")},
                        {QStringLiteral("UF"), estado}});
    }

    TPedidoNota pedido;
    NovoCabecalho(pedido);
    // Company 1 is set so the look-up uses that company's state.
    pedido.SetFieldAsInteger(TPedidoNota::fk_empresa, 1);
    TItemPedidoNota* item = pedido.GetItems();

    NovoItem(pedido, "ATIVO", "1", "10");
    // The product look-up fills the federal, state and import rates from the NCM row and leaves
    // AliqNBS at zero; 18.0 reads back equal to 18.
    TPedidoNotaHandle::CarregaIbptProduto(&pedido);
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::AliqIpbtaxFed), Dec("13.45"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::AliqIpbtaxEst), Dec("18"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::AliqIpbtaxImport), Dec("15.45"));
    EXPECT_TRUE(item->GetFieldAsDecimal(TItemPedidoNota::AliqNBS).IsZero());
    item->Post();

    NovoItem(pedido, "SERV", "1", "10");
    // The service look-up fills the federal and import rates and takes AliqNBS from ALIQMUN (2).
    // It leaves the state rate at zero.
    TPedidoNotaHandle::CarregaIbptServico(&pedido);
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::AliqIpbtaxFed), Dec("13.45"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::AliqIpbtaxImport), Dec("14.2"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::AliqNBS), Dec("2"));
    EXPECT_TRUE(item->GetFieldAsDecimal(TItemPedidoNota::AliqIpbtaxEst).IsZero());
    item->Post();

    // Without a row nothing changes.
    NovoItem(pedido, "LIVRE", "1", "10");
    item->Edit();
    // LIVRE has no fiscal class, so no row matches and the 7 written here must survive the
    // look-up.
    item->SetFieldDecimal(TItemPedidoNota::AliqIpbtaxFed, Dec("7"));
    TPedidoNotaHandle::CarregaIbptProduto(&pedido);
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::AliqIpbtaxFed), Dec("7"));
    item->Post();
}

// A totals run asks the rates for every item: within one scope each product,
// kind and state is read once, a product without a row stays without, and
// the next scope reads them again.
TEST_F(ItemLookupsTest, IbptScopeReadsEachProductAndKindOnce)
{
    // Rows are written with the company's own state through INSERT ... SELECT: two NCMs and one
    // NBS.
    m_db.Execute({
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (900, '84713012')",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (901, '22030000')",
        "UPDATE FATPRODUTO SET FK_CLASFISCAL = 900 WHERE PK_PRODUTO = 'ATIVO'",
        "UPDATE FATPRODUTO SET FK_CLASFISCAL = 901 WHERE PK_PRODUTO = 'OUTROLOCAL'",
        "INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO, NBS) VALUES ('14.01', 'MANUTENCAO', '120011000')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, FK_CODIGOSERVICO) VALUES ('SERV', 'S', 'S', '14.01')",
        "INSERT INTO IPBTAX (PK_IPBTAX, NCM, ALIQFED, ALIQEST, ALIQIMPORT, ALIQMUN, UF) "
        "SELECT 1, '84713012', 13.45, 18, 15.45, 0, FK_UF FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1",
        "INSERT INTO IPBTAX (PK_IPBTAX, NCM, ALIQFED, ALIQEST, ALIQIMPORT, ALIQMUN, UF) "
        "SELECT 2, '22030000', 20, 12, 21, 0, FK_UF FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1",
        "INSERT INTO IPBTAX (PK_IPBTAX, NCM, ALIQFED, ALIQEST, ALIQIMPORT, ALIQMUN, UF) "
        "SELECT 3, '120011000', 5, 0, 6, 2, FK_UF FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1",
    });
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    pedido.SetFieldAsInteger(TPedidoNota::fk_empresa, 1);
    TItemPedidoNota* item = pedido.GetItems();
    // The federal rate the item ends with; "7" is what it had before.
    const auto federal = [&](const char* produto, bool servico) {
        NovoItem(pedido, produto, "1", "10");
        item->Edit();
        item->SetFieldDecimal(TItemPedidoNota::AliqIpbtaxFed, Dec("7"));
        TPedidoNotaHandle::CarregaIbpt(&pedido, servico);
        const TKxDecimal taxa = item->GetFieldAsDecimal(TItemPedidoNota::AliqIpbtaxFed);
        item->Post();
        return taxa;
    };
    // ATIVO and OUTROLOCAL read their NCM rows (13.45 and 20), LIVRE has none and keeps 7, and
    // SERV as a service reads 5. ATIVO asked as a service and SERV asked as a product find nothing
    // and keep 7. The repeated ATIVO and LIVRE give their first answers again.
    const struct {
        const char* Produto;
        bool Servico;
        const char* Federal;
    } casos[] = {
        {"ATIVO", false, "13.45"}, {"OUTROLOCAL", false, "20"}, {"LIVRE", false, "7"},  {"SERV", true, "5"},
        // The same product asked as the other kind has its own answer.
        {"ATIVO", true, "7"},      {"SERV", false, "7"},    {"ATIVO", false, "13.45"}, {"LIVRE", false, "7"},
    };
    {
        // While this object lives, the rates read for a product, kind and state are kept and
        // reused.
        TPedidoNotaHandle::TEscopoIbpt escopo;
        for (const auto& caso : casos)
            EXPECT_EQ(federal(caso.Produto, caso.Servico), Dec(caso.Federal)) << caso.Produto << ' ' << caso.Servico;
        // A nested scope shares the outer one's rates.
        m_db.Execute({"UPDATE IPBTAX SET ALIQFED = 1"});
        TPedidoNotaHandle::TEscopoIbpt interno;
        EXPECT_EQ(federal("ATIVO", false), Dec("13.45"));
    }
    // The scope gone, the table is read again.
    EXPECT_EQ(federal("ATIVO", false), Dec("1"));
    EXPECT_EQ(federal("SERV", true), Dec("1"));
}

// Points the divergence log at a file in a fresh temporary folder for each test. TearDown sets an
// empty path so the handle is not left naming a folder that QTemporaryDir removes.
class LogDivergenciaTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        ASSERT_TRUE(m_pasta.isValid());
        m_arquivo = QDir(m_pasta.path()).filePath(QStringLiteral("LogNf.txt"));
        TPedidoNotaHandle::SetArquivoLogDivergencia(m_arquivo);
    }
    void TearDown() override { TPedidoNotaHandle::SetArquivoLogDivergencia(QString()); }

    // Returns an empty string when the file cannot be opened, as happens when nothing was logged.
    QString Conteudo()
    {
        QFile arquivo(m_arquivo);
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }

    QTemporaryDir m_pasta;
    QString m_arquivo;
};

TEST_F(LogDivergenciaTest, OnlyAChangedTotalIsLogged)
{
    // Collects the texts of the messages shown while it lives; in this test it must stay empty.
    TKxScriptedMessageSink caixas;
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    pedido.SetFieldAsString(TPedidoNota::numero, QStringLiteral("000123"));
    pedido.SetFieldDecimal(TPedidoNota::totalGeral, Dec("100.50"));

    // A difference below a cent is no difference in money.
    EXPECT_TRUE(TPedidoNotaHandle::GravaLogDivergencia(&pedido, Dec("100.501")));
    // The call returned true without writing anything; the file is not even created.
    EXPECT_FALSE(QFile::exists(m_arquivo));

    // A real difference is logged and the call still returns true; each call appends one line.
    EXPECT_TRUE(TPedidoNotaHandle::GravaLogDivergencia(&pedido, Dec("1100.4")));
    EXPECT_TRUE(TPedidoNotaHandle::GravaLogDivergencia(&pedido, Dec("99")));
    const QStringList linhas = Conteudo().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("DtLog: "))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral(" NF: 000123, PK: "))) << linhas[0].toStdString();
    // The value passed in is logged as the original and the document's total as the recalculated
    // one. Both use a dot for thousands and a comma for decimals, so 1100.4 becomes 1.100,40.
    EXPECT_TRUE(linhas[0].contains(
        QStringLiteral(" ,divergencia no Valor Total ,Vrl. Original: 1.100,40 Vlr. Recalc.: 100,50 Colaborador: ")))
        << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("Vrl. Original: 99,00 Vlr. Recalc.: 100,50")));
    EXPECT_TRUE(caixas.Texts().isEmpty());
}

TEST_F(LogDivergenciaTest, AnUnwritableLogIsToldToTheUser)
{
    TKxScriptedMessageSink caixas;
    // A folder where the file should be: it cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(m_arquivo));
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    pedido.SetFieldDecimal(TPedidoNota::totalGeral, Dec("10"));
    // The write fails, so the call returns false and shows the user one message whose two lines
    // are split by CRLF.
    EXPECT_FALSE(TPedidoNotaHandle::GravaLogDivergencia(&pedido, Dec("20")));
    EXPECT_EQ(caixas.Texts(),
              QStringList{QStringLiteral("A Nota apresentou divergencias de valores, mais não conseguiu gerar o log.\r\n"
                                         "Verifique seu direito de acesso a pasta do Sistem.")});
}

} // namespace

// The first total, 48 + 0.6 × 24 / 12 = 49.2, uses the packaging weight as first read.
TEST_F(ItemLookupsTest, APackagingChangedWhileTheDocumentIsOpenCountsOnceTheSaveForgetsTheLookups)
{
    m_db.Execute({"INSERT INTO FATEMBALAGEM (PK_EMBALAGEM, DESCRICAO, PESO, CAPACIDADE) VALUES ('CX12', 'CX', 0.6, 12)"});
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "ATIVO", "24", "10");
    TItemPedidoNota* item = pedido.GetItems();
    item->Edit();
    item->SetFieldAsString(TItemPedidoNota::Fk_Embalagem, QStringLiteral("CX12"));
    item->CalculaTotaisItem();
    ASSERT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("49.2"));
    item->Post();

    // Another workstation makes the box heavier; a save starts by forgetting
    // what the document looked up.
    m_db.Execute({"UPDATE FATEMBALAGEM SET PESO = 1.2 WHERE PK_EMBALAGEM = 'CX12'"});
    // Dropping the document's cached look-ups makes the next total read the new weight: 48 + 1.2 ×
    // 24 / 12 = 50.4.
    item->EsqueceCacheDocumento();
    item->CalculaTotaisItem();
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("50.4"));
    item->Post();
}

// AtualizaTotaisItem recomputes and writes only when a stored total differs, and enters edit only
// then. CalculaTotaisItem enters edit every time.
TEST_F(ItemLookupsTest, ItemTotalsAreWrittenOnlyWhenTheyMoveButCalculaTotaisItemAlwaysEdits)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    // 3 × 2.5 gives a gross and net total of 7.5, and 3 × 2 kg gives a gross weight of 6.
    NovoItem(pedido, "ATIVO", "3", "2.5");
    TItemPedidoNota* item = pedido.GetItems();
    item->CalculaTotaisItem();
    item->Post();
    ASSERT_FALSE(item->IsEditing());

    // Settled: nothing to write, the item is left as it stands.
    EXPECT_FALSE(item->AtualizaTotaisItem());
    EXPECT_FALSE(item->IsEditing());
    // Callers that post afterwards count on the edit.
    item->CalculaTotaisItem();
    EXPECT_TRUE(item->IsEditing());
    item->Post();

    // A stale total (a row written by an older program) is brought up to date.
    item->Edit();
    // A wrong net total and a null net weight are posted first, so they become the stored values
    // of a stale row.
    item->SetFieldDecimal(TItemPedidoNota::totalLiquido, Dec("1"));
    item->SetFieldNull(TItemPedidoNota::pesoLiquidoTotal);
    item->Post();
    // Either stale value makes it write: it returns true, leaves the item in edit and puts back
    // 7.5, the net weight and the gross weight of 6.
    EXPECT_TRUE(item->AtualizaTotaisItem());
    EXPECT_TRUE(item->IsEditing());
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("7.5"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec("7.5"));
    EXPECT_FALSE(item->IsFieldNull(TItemPedidoNota::pesoLiquidoTotal));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("6"));
    item->Post();
}

TEST_F(ItemLookupsTest, ANoteTakesTheCarriersOfItsClientsDeliveryAddress)
{
    // Client 100 has the default delivery address 1002, with carrier 300 and transfer carrier 301.
    // It also has the non-default address 1003 with carrier 302 only. Client 110 has only a
    // commercial address.
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA) VALUES (300, 'TRANSP', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA) VALUES (301, 'REDESPACHO', '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA) VALUES (302, 'OUTRA', '1')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF, "
        "FK_TRANSP, FK_TRANSPREDESP) VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ', 300, 301)",
        // A client without a default delivery address of its own.
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (110, 'SEM ENTREGA', '1', 'J')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1101, 110, 1, '1', '1', 'RUA UNICA', 'RJ')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF, "
        "FK_TRANSP) VALUES (1003, 100, 1, '1', '0', 'OUTRA ENTREGA', 'RJ', 302)",
    });
    TNotaSaida nota;
    nota.LoadByPk(-1);
    nota.Append();
    // Choosing the client fills the delivery address from its default one and takes both carriers
    // from that address.
    nota.SetFieldAsInteger(TNotaSaida::fk_clifor, 100);
    EXPECT_EQ(nota.GetFieldAsInteger(TNotaSaida::fk_endEntrega), 1002);
    EXPECT_EQ(nota.GetFieldAsInteger(TNota::fk_transpNota), 300);
    EXPECT_EQ(nota.GetFieldAsInteger(TPedidoNota::fk_transpRedesp), 301);

    // No default delivery address: the one the note holds decides, read by its key.
    nota.SetFieldAsInteger(TNotaSaida::fk_endEntrega, 1003);
    nota.SetFieldAsInteger(TNotaSaida::fk_clifor, 110);
    EXPECT_EQ(nota.GetFieldAsInteger(TNotaSaida::fk_endEntrega), 1003);
    EXPECT_EQ(nota.GetFieldAsInteger(TNota::fk_transpNota), 302);
    EXPECT_TRUE(nota.IsFieldNull(TPedidoNota::fk_transpRedesp));
    // Cancel drops the note, which was never saved.
    nota.Cancel();
}
