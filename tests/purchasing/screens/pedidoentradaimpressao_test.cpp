// Printing a purchase order by the company's print type: nothing without a
// type, the layout only after the dialog was confirmed, the report types
// refused until a report is laid out for them; a new database prints through
// the layout it ships.
#include "pedidoentradaimpressao.h"

#include "empresa.h"
#include "impressoratestes.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "pedidoentrada.h"
#include "pedidoentradahandle.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "selecionaimpressaonota.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class PedidoEntradaImpressaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        InstalaPedidoEntradaImpressao(std::make_unique<TPedidoEntradaImpressaoLayout>());
    }
    // Resetting the hook to an empty function after each test means a lambda that captured one
    // test's locals by reference is never called once those locals are gone.
    void TearDown() override { SetSelecionaImpressaoNotaHook({}); }

    // Writes the print type into every FATPREFERENCIA row, since the update has no WHERE, and sets
    // LAYOUTMATRICPEDCOMP to '77'. It then reloads the session's commercial preferences so the
    // next print call reads the new type rather than what was loaded before.
    void TipoImpressao(const char* tipo)
    {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET TIPOIMPRESSAOPEDCOMPRA = '%1', "
                                     "LAYOUTMATRICPEDCOMP = '77'")
                          .arg(QString::fromLatin1(tipo))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // Database the fixture's setup statements run against through Execute.
    TKxTestDatabase m_db;
};

TEST_F(PedidoEntradaImpressaoTest, ACancelledDialogPrintsNothing)
{
    // "M" is the matrix print, which asks for a layout through the selection dialog before
    // printing.
    TipoImpressao("M");
    int dialogos = 0;
    QString grupo;
    // The hook is called in place of the dialog. Returning false is a cancel, and the group name
    // it was offered is kept so the test can check which layouts the dialog would have listed.
    SetSelecionaImpressaoNotaHook([&](TSelecaoImpressaoNota& selecao) {
        ++dialogos;
        grupo = selecao.GroupName;
        return false;
    });
    TPedidoEntrada pedido;
    // Collects every message box shown while it lives; a count of zero below shows that a cancel
    // prints nothing and warns about nothing.
    TKxScriptedMessageSink caixas;
    EXPECT_NO_THROW(TPedidoEntradaHandle::Imprimir(pedido));
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(grupo, QStringLiteral("PEDIDO_COMPRA"));
    EXPECT_EQ(caixas.Count(), 0);

    // Confirmed, the chosen layout is printed: here one that does not exist.
    SetSelecionaImpressaoNotaHook([](TSelecaoImpressaoNota& selecao) {
        // No layout has key "999", so a confirmed dialog makes Imprimir throw EKxError instead of
        // returning quietly.
        selecao.LayoutKey = QStringLiteral("999");
        return true;
    });
    EXPECT_THROW(TPedidoEntradaHandle::Imprimir(pedido), EKxError);
}

TEST_F(PedidoEntradaImpressaoTest, WithoutAPrintTypeOnlyTheWarningIsShownAndReportTypesAreRefused)
{
    TPedidoEntrada pedido;
    TipoImpressao("");
    TKxScriptedMessageSink caixas;
    // No throw is expected here: a missing type ends in the warning box alone.
    TPedidoEntradaHandle::Imprimir(pedido);
    EXPECT_EQ(caixas.Texts().join('|'), QStringLiteral("Tipo de Impressão do Pedido de Compra não configurado."));

    // The e-mail mails the laser print's stored report: with none chosen the
    // user is told so; with the matrix print it is refused as the sales order's.
    TipoImpressao("M");
    const QString recusa = QStringLiteral("Tipo de Impressão do Pedido de Compra inválido, Verifique as Configurações.");
    // With the matrix type, the e-mail is refused with the invalid-type message.
    TPedidoEntradaHandle::EnviaPorEmail(pedido);
    TipoImpressao("L");
    // With "L" and no report set in the preferences, the user gets the "not defined" message
    // instead.
    TPedidoEntradaHandle::EnviaPorEmail(pedido);
    // mid(1) drops the first warning, which went to this same sink, so the list is exactly the two
    // e-mail messages in the order they were shown.
    EXPECT_EQ(caixas.Texts().mid(1).join('|'), recusa + QStringLiteral("|Relatório não definido nas Configurações."));
    // The laser print goes to the report generator, which this program lacks.
    try {
        TPedidoEntradaHandle::Imprimir(pedido);
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& erro) {
        // A message other than the refusal shows that the laser print got past the print-type
        // check before failing.
        EXPECT_NE(erro.Message(), recusa);
    }
}

TEST_F(PedidoEntradaImpressaoTest, TheSuggestionIsWrittenAsTempHtmlInsideTheTemporaryFolder)
{
    // The XXXXXX template makes the folder name unique under the work directory, and QTemporaryDir
    // removes the folder when pasta goes out of scope.
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("sugestao-XXXXXX")));
    ASSERT_TRUE(pasta.isValid());
    // Points the temporary folder at that directory, then adds product P1 with a minimum stock of
    // 10, stock location 1 'GERAL' for company 1, and the row linking P1 to that location.
    m_db.Execute({
        QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(pasta.path()),
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, ESTOQUEMIN) VALUES ('P1', 'PARAFUSO', 'PARAF', 10)",
        "UPDATE OR INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'GERAL', 1) "
        "MATCHING (PK_LOCALESTOQUE)",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (1, 'P1', 1, 1)",
    });
    const QString arquivo = TPedidoEntradaHandle::SugestaoCompra(1, 1, QStringLiteral("GERAL"));
    // The page is written as Temp.html inside the configured folder, not somewhere of the code's
    // own choosing.
    EXPECT_EQ(arquivo, QDir(pasta.path()).filePath(QStringLiteral("Temp.html")));
    QFile pagina(arquivo);
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(pagina.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Sugestão de Compra")));
    // The location appears as key and description joined by " - ".
    EXPECT_TRUE(html.contains(QStringLiteral("Local de Estoque: 1 - GERAL")));
    EXPECT_TRUE(html.contains(QStringLiteral("PARAF")));
    // Nothing but the page is left in the folder.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList({QStringLiteral("Temp.html")}));
}

// A new database's preferences print the order through the shipped layout,
// which the dialog offers preselected; the page holds the order's number,
// supplier, item and total.
TEST_F(PedidoEntradaImpressaoTest, ANewDatabasePrintsTheOrderThroughTheShippedLayout)
{
    // The totals are consistent with each other. The item is 10 × 12.55 = 125.5 (TOTALPRODUTO),
    // and with the IPI row's 5 the order's TOTALGERAL is 125.5 + 5 = 130.5.
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, CPF) "
        "VALUES (100, 'FORNECEDOR ABC', '1', 'J', 'A', '11222333000181')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
        "VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1')",
        "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRIPI) VALUES (500, 5)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, "
        "TIPODOCUMENTO, DATAGERACAO, TOTALPRODUTO, TOTALGERAL, FK_ENDCOMERCIAL, FK_PEDIDONOTAIMPOSTO) "
        "VALUES (50, 1, 100, 1, 9001, '000050', '1', CURRENT_DATE, 125.5, 130.5, 1001, 500)",
        "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (50)",
        "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE) VALUES (50, 1, CURRENT_DATE)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
        "VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, NUMEROITEM, DESCRICAO) "
        "VALUES (501, 50, 'P1', 'CX', 10, 12.55, 125.5, 125.5, 1, 'PARAFUSO')",
    });
    // Preferences are reloaded without TipoImpressao, so the type comes from the new database's
    // own values.
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    QStringList dialogos;
    SetSelecionaImpressaoNotaHook([&](TSelecaoImpressaoNota& selecao) {
        // Records the group and the layout name the dialog would show preselected.
        dialogos << selecao.GroupName + QLatin1Char('/') + selecao.LayoutName;
        // Copies the key of the group's layout whose name equals the preselected one, so that
        // shipped layout is what gets printed.
        for (const TLayoutDoGrupo& layout : LayoutsDoGrupo(selecao.GroupName))
            if (layout.Name == selecao.LayoutName)
                selecao.LayoutKey = layout.Key;
        selecao.PrinterName = QStringLiteral("LASER");
        selecao.PrinterKind = QStringLiteral("Padrão HP Laser/DeskJet");
        return true;
    });
    // Created before Imprimir so that the printed output lands in Paginas.
    impressoratestes::TImpressoraCapturada impressora;
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(50));
    TKxScriptedMessageSink caixas;
    TPedidoEntradaHandle::Imprimir(pedido);
    // On failure, the message texts are streamed so it is clear which box appeared.
    EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(dialogos, QStringList{QStringLiteral("PEDIDO_COMPRA/Pedido de Compra")});
    ASSERT_EQ(impressora.Paginas.size(), 1);
    const QString pagina = impressora.Paginas[0];
    using impressoratestes::Linha;
    EXPECT_TRUE(Linha(pagina, QStringLiteral("PEDIDO DE COMPRA")).contains(QStringLiteral("000050")))
        << pagina.toStdString();
    EXPECT_TRUE(Linha(pagina, QStringLiteral("Fornecedor:")).endsWith(QStringLiteral("100 - FORNECEDOR ABC")));
    // The stored digits 11222333000181 come out punctuated as 11.222.333/0001-81.
    EXPECT_TRUE(Linha(pagina, QStringLiteral("CNPJ/CPF:")).contains(QStringLiteral("11.222.333/0001-81")));
    // "À vista", its accent overstruck on the printer.
    EXPECT_TRUE(Linha(pagina, QStringLiteral("Cond. Pagto:")).contains(QStringLiteral("A vista")));
    // The item line starts with the item number padded to four places and the product code.
    // Splitting on spaces while skipping empties yields one entry per column.
    const QStringList item = Linha(pagina, QStringLiteral("   1 P1 ")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Decimal commas are used: quantity to three places, unit price to four, total to two, with 10
    // × 12,5500 = 125,50.
    EXPECT_EQ(item, QStringList({"1", "P1", "PARAFUSO", "CX", "10,000", "12,5500", "125,50"}));
    EXPECT_TRUE(Linha(pagina, QStringLiteral("IPI:")).contains(QStringLiteral(" 5,00")));
    // 125,50 of products plus 5,00 of IPI gives 130,50.
    EXPECT_TRUE(Linha(pagina, QStringLiteral("TOTAL GERAL:")).endsWith(QStringLiteral(" 130,50")));
}

} // namespace
