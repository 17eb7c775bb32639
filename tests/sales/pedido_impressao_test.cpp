// Order and quotation printing: which print the company's preferences choose,
// the dialog asked once for a batch, the e-mail sheet's checks, the order
// list of the batch screen and the item filter. The dialog, the layout print
// and the report generator are scripted here.
#include "vendas_fixture.h"

#include "selecionaimpressaonota.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "sqlcomando.h"

namespace pedido_impressao_test {
namespace {

// One recorded call of the layout print. Indice stays at -1 unless a call sets it.
struct TImpressao {
    QString Layout;
    QVariantList Parametros;
    QString Impressora;
    QString Tipo;
    int Indice = -1;
};

// Sets up a matrix layout and two generator reports as the company's print preferences. It
// replaces the print hooks and the print dialog with recorders, and restores both in TearDown.
class PedidoImpressaoTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        // L1 is the matrix layout for orders. R1, whose data is XML, and R2, whose data names a
        // .fr3 file, are the laser reports for orders and for quotations.
        m_db.Execute({
            "INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML) VALUES ('L1', 'PEDIDO PADRAO', 'NFS')",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, DATA) VALUES ('R1', 'PEDIDO', '<ROOT><QUERY/></ROOT>')",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, DATA) VALUES ('R2', 'PEDIDO FR', 'pedido.fr3')",
            "UPDATE FATPREFERENCIA SET LAYOUTMATRICPEDVENDA = 'L1', LAYOUTLASEJATOPEDVENDA = 'R1', "
            "LAYOUTLASEJATOORCAMENTO = 'R2'",
        });
        // Reloads the preferences so the handle sees the UPDATE just made.
        RecarregaPreferencias();
        m_hooksImpressao = TPedidoSaidaHandle::HooksImpressao;
        // Clears every print hook, so only the hooks a test installs are present. This is how the
        // refusal test runs without a report generator.
        TPedidoSaidaHandle::HooksImpressao = {};
        TPedidoSaidaHandle::HooksImpressao.ImprimeLayout = [this](const QString& layout, const QVariantList& params,
                                                                  const QString& impressora, const QString& tipo,
                                                                  int indice) {
            m_impressos.append({layout, params, impressora, tipo, indice});
        };
        // Records each dialog. When m_confirma is false it answers as a cancel; otherwise it picks
        // layout L9 on printer EPSON-LX, index 2. Expected prints therefore use the dialog's
        // choice, not the layout from the preferences.
        SetSelecionaImpressaoNotaHook([this](TSelecaoImpressaoNota& selecao) {
            m_dialogos.append(selecao);
            if (!m_confirma)
                return false;
            selecao.LayoutKey = QStringLiteral("L9");
            selecao.PrinterName = QStringLiteral("EPSON-LX");
            selecao.PrinterKind = QStringLiteral("Padrão Epson");
            selecao.PrinterIndex = 2;
            return true;
        });
    }

    void TearDown() override
    {
        // An empty function removes the scripted dialog before the print hooks are restored.
        SetSelecionaImpressaoNotaHook({});
        TPedidoSaidaHandle::HooksImpressao = m_hooksImpressao;
        VendasTest::TearDown();
    }

    // The generator's three doors, recorded.
    void InstalaGerador()
    {
        auto& hooks = TPedidoSaidaHandle::HooksImpressao;
        // A report whose data names a .fr3 file goes through ExibeModelo with the document key, as
        // the template cases show.
        hooks.ExibeModelo = [this](const QString& modelo, const QString& pk) {
            m_gerador << QStringLiteral("modelo %1 PK=%2").arg(modelo, pk);
        };
        // A report whose data is XML goes through ExecutaConsulta with the document number as a
        // parameter.
        hooks.ExecutaConsulta = [this](const QString& consulta, const QStringList& parametros) {
            m_gerador << QStringLiteral("consulta %1 %2").arg(consulta, parametros.join(QLatin1Char(';')));
        };
        hooks.EnviaPorEmail = [this](const QString& consulta, TKxDataSet* registro) {
            m_gerador << QStringLiteral("email %1 PK=%2").arg(
                consulta, registro->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsString());
        };
    }

    // The message of the step: "" when none, "<abort>" for a silent abort.
    static QString Resultado(const std::function<void()>& passo)
    {
        // EKxAbort is handled before EKxError, so a silent abort shows as "<abort>" and not as a
        // message.
        try {
            passo();
        } catch (const EKxAbort&) {
            return QStringLiteral("<abort>");
        } catch (const EKxError& erro) {
            return erro.Message();
        }
        return QString();
    }

    QString Numero(qint64 chave)
    {
        // Reads the stored number as the database returns it, without trimming.
        return Texto(QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(chave));
    }

    TPedidoSaidaHandle::THooksImpressao m_hooksImpressao;
    QVector<TImpressao> m_impressos;
    QVector<TSelecaoImpressaoNota> m_dialogos;
    QStringList m_gerador;
    // Decides the dialog's answer; true confirms.
    bool m_confirma = true;
};

// Each case sets the print kind. 'M' opens the dialog and prints the layout, 'L' goes to the
// generator, and NULL does nothing and raises nothing. A template ends in a silent abort.
TEST_F(PedidoImpressaoTest, ThePreferencesChooseTheKindOfPrint)
{
    InstalaGerador();
    const qint64 pedido = PedidoSalvo(1, "2");
    const qint64 orcamento = PedidoSalvo(1, "5");
    const QString pk = QString::number(pedido);
    const QString pkOrcamento = QString::number(orcamento);
    const struct {
        const char* Nome;
        qint64 Documento;
        const char* Preferencia;
        bool Confirma;
        const char* Resultado;
        const char* LayoutDoDialogo;  // nullptr: no dialog
        bool Imprime;
        QString Gerador;
    } casos[] = {
        {"order on the matrix printer", pedido, "TIPOIMPRESSAOPEDVENDA = 'M'", true, "", "PEDIDO PADRAO", true, ""},
        {"matrix dialog cancelled", pedido, "TIPOIMPRESSAOPEDVENDA = 'M'", false, "-Impressão Cancelada",
         "PEDIDO PADRAO", false, ""},
        {"order as a generator report", pedido, "TIPOIMPRESSAOPEDVENDA = 'L'", true, "", nullptr, false,
         QStringLiteral("consulta R1 pedidoNota.Numero=") + Numero(pedido)},
        {"order as a template", pedido, "TIPOIMPRESSAOPEDVENDA = 'L', LAYOUTLASEJATOPEDVENDA = 'R2'", true, "<abort>",
         nullptr, false, QStringLiteral("modelo pedido.fr3 PK=") + pk},
        {"order, no kind", pedido, "TIPOIMPRESSAOPEDVENDA = NULL", true, "", nullptr, false, ""},
        {"quotation on the matrix printer: nothing preselected", orcamento, "TIPOIMPRESSAOORCAMENTO = 'M'", true, "",
         "", true, ""},
        {"quotation as a template", orcamento, "TIPOIMPRESSAOORCAMENTO = 'L'", true, "<abort>", nullptr, false,
         QStringLiteral("modelo pedido.fr3 PK=") + pkOrcamento},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Both kinds are reset and the order report goes back to R1 before each case, so a case
        // that sets R2 does not carry into the next one.
        m_db.Execute({"UPDATE FATPREFERENCIA SET TIPOIMPRESSAOPEDVENDA = NULL, TIPOIMPRESSAOORCAMENTO = NULL, "
                      "LAYOUTLASEJATOPEDVENDA = 'R1'"});
        Preferencia(QString::fromUtf8(caso.Preferencia));
        m_confirma = caso.Confirma;
        m_dialogos.clear();
        m_impressos.clear();
        m_gerador.clear();
        TPedidoSaida documento;
        documento.LoadByPk(caso.Documento);
        // Quotations go through ImprimirOrcamento, and every other document through
        // ImprimirPedido.
        const bool ehOrcamento = caso.Documento == orcamento;
        EXPECT_EQ(Resultado([&] {
                      if (ehOrcamento)
                          TPedidoSaidaHandle::ImprimirOrcamento(documento);
                      else
                          TPedidoSaidaHandle::ImprimirPedido(documento);
                  }),
                  QString::fromUtf8(caso.Resultado));
        // The dialog is opened with group PEDIDO_VENDA, the layout's name from the preferences and
        // the connection's date. No matrix layout is set for quotations, so their dialog opens
        // with an empty name.
        if (caso.LayoutDoDialogo) {
            ASSERT_EQ(m_dialogos.size(), 1);
            EXPECT_EQ(m_dialogos[0].GroupName, QStringLiteral("PEDIDO_VENDA"));
            EXPECT_EQ(m_dialogos[0].LayoutName, QString::fromUtf8(caso.LayoutDoDialogo));
            EXPECT_EQ(m_dialogos[0].IssueDate, GetDefaultConnection()->DATE());
        } else {
            EXPECT_TRUE(m_dialogos.isEmpty());
        }
        // The print uses the dialog's layout and printer, and its only parameter is the document
        // key.
        if (caso.Imprime) {
            ASSERT_EQ(m_impressos.size(), 1);
            EXPECT_EQ(m_impressos[0].Layout, QStringLiteral("L9"));
            EXPECT_EQ(m_impressos[0].Parametros, QVariantList{caso.Documento});
            EXPECT_EQ(m_impressos[0].Impressora, QStringLiteral("EPSON-LX"));
            EXPECT_EQ(m_impressos[0].Tipo, QStringLiteral("Padrão Epson"));
            EXPECT_EQ(m_impressos[0].Indice, 2);
        } else {
            EXPECT_TRUE(m_impressos.isEmpty());
        }
        EXPECT_EQ(m_gerador.join(QLatin1Char('|')), caso.Gerador);
    }
}

// InstalaGerador is not called, so the generator hooks stay empty, and both the XML report and the
// .fr3 report are refused with the same message.
TEST_F(PedidoImpressaoTest, WithoutTheReportGeneratorTheLaserPrintIsRefused)
{
    TPedidoSaida pedido;
    pedido.LoadByPk(PedidoSalvo(1));
    for (const char* relatorio : {"R1", "R2"}) {
        SCOPED_TRACE(relatorio);
        Preferencia(QStringLiteral("TIPOIMPRESSAOPEDVENDA = 'L', LAYOUTLASEJATOPEDVENDA = '%1'").arg(QLatin1String(relatorio)));
        EXPECT_EQ(Resultado([&] { TPedidoSaidaHandle::ImprimirPedido(pedido); }),
                  QStringLiteral("-O gerador de relatórios não está disponível nesta instalação."));
    }
}

// Three orders, one dialog, and three prints in the order of the list, each given its own key. A
// single closing message follows.
TEST_F(PedidoImpressaoTest, ABatchAsksOnceAndPrintsEveryOrder)
{
    TKxScriptedMessageSink mensagens;
    const QStringList pedidos = {QString::number(PedidoSalvo(3)), QString::number(PedidoSalvo(3)),
                                 QString::number(PedidoSalvo(3))};
    EXPECT_EQ(Resultado([&] { TPedidoSaidaHandle::ImprimirPedidosEmLote(pedidos); }), QString());
    EXPECT_EQ(m_dialogos.size(), 1);
    ASSERT_EQ(m_impressos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_impressos[i].Layout, QStringLiteral("L9"));
        EXPECT_EQ(m_impressos[i].Parametros, QVariantList{pedidos[i].toLongLong()});
    }
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Pedidos Impressos")});
}

// None of these cases prints anything. An empty list only shows a message and opens no dialog. A
// cancelled dialog raises. A key that is not a number rejects the whole list before the dialog,
// even the valid key ahead of it.
TEST_F(PedidoImpressaoTest, ABatchStopsBeforePrintingWhenThereIsNothingToPrint)
{
    const QString pedido = QString::number(PedidoSalvo(3));
    const struct {
        const char* Nome;
        QStringList Pedidos;
        bool Confirma;
        const char* Resultado;
        int Dialogos;
        const char* Mensagem;
    } casos[] = {
        {"empty list", {}, true, "", 0, "Nenhum Pedido Selecionado."},
        {"dialog cancelled", {pedido}, false, "-Impressão Cancelada", 1, ""},
        {"a key that is not a number", {pedido, QStringLiteral("12 OR 1=1")}, true,
         "-Pedido inválido na lista de impressão: \"12 OR 1=1\".", 0, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxScriptedMessageSink mensagens;
        m_confirma = caso.Confirma;
        m_dialogos.clear();
        EXPECT_EQ(Resultado([&] { TPedidoSaidaHandle::ImprimirPedidosEmLote(caso.Pedidos); }),
                  QString::fromUtf8(caso.Resultado));
        EXPECT_EQ(m_dialogos.size(), caso.Dialogos);
        EXPECT_TRUE(m_impressos.isEmpty());
        EXPECT_EQ(mensagens.Texts().join(QLatin1Char('|')), QString::fromUtf8(caso.Mensagem));
    }
}

// Every problem here is shown as a message and never raised, so Resultado stays empty. An order
// uses the order kind and report R1, and a quotation uses its own kind and report R2. Only kind
// 'L' with a report set sends anything.
TEST_F(PedidoImpressaoTest, EmailNeedsALaserReportInThePreferences)
{
    InstalaGerador();
    const qint64 pedido = PedidoSalvo(1, "2");
    const qint64 orcamento = PedidoSalvo(1, "5");
    const struct {
        const char* Nome;
        qint64 Documento;
        const char* Preferencia;
        const char* Mensagem;
        QString Gerador;
    } casos[] = {
        {"order with a laser report", pedido, "TIPOIMPRESSAOPEDVENDA = 'L'", "",
         QStringLiteral("email R1 PK=%1").arg(pedido)},
        {"order printed on the matrix printer", pedido, "TIPOIMPRESSAOPEDVENDA = 'M'",
         "Tipo de Impressão do Pedido de Compra inválido, Verifique as Configurações.", ""},
        {"order without a report", pedido, "TIPOIMPRESSAOPEDVENDA = 'L', LAYOUTLASEJATOPEDVENDA = NULL",
         "Relatório não definido nas Configurações.", ""},
        {"quotation takes its own preferences", orcamento,
         "TIPOIMPRESSAOPEDVENDA = 'M', TIPOIMPRESSAOORCAMENTO = 'L'", "",
         QStringLiteral("email R2 PK=%1").arg(orcamento)},
        {"quotation printed on the matrix printer", orcamento,
         "TIPOIMPRESSAOPEDVENDA = 'L', TIPOIMPRESSAOORCAMENTO = 'M'",
         "Tipo de Impressão do Orçamento inválido, Verifique as Configurações.", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The same reset as in the preference test: both kinds cleared and the order report back
        // to R1.
        m_db.Execute({"UPDATE FATPREFERENCIA SET TIPOIMPRESSAOPEDVENDA = NULL, TIPOIMPRESSAOORCAMENTO = NULL, "
                      "LAYOUTLASEJATOPEDVENDA = 'R1'"});
        Preferencia(QString::fromUtf8(caso.Preferencia));
        m_gerador.clear();
        TKxScriptedMessageSink mensagens;
        TPedidoSaida documento;
        documento.LoadByPk(caso.Documento);
        EXPECT_EQ(Resultado([&] { TPedidoSaidaHandle::EnviarPedidoPorEmail(documento); }), QString());
        EXPECT_EQ(mensagens.Texts().join(QLatin1Char('|')), QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(m_gerador.join(QLatin1Char('|')), caso.Gerador);
    }
}

// In March, orders 12 (CLIENTE), 13 (ANTONIO) and 15 (BEATRIZ); 14 is of
// company 2, 16 a quotation, 17 of April. Only 12, 14 and 15 hold P1.
class PedidosListaTest : public PedidoImpressaoTest {
protected:
    // Inserts six documents directly, each with status 1 and one item keyed as its key times ten,
    // and then adds a second P1 item to order 15.
    void SetUp() override
    {
        PedidoImpressaoTest::SetUp();
        // UPDATE OR INSERT adds company 2 whether or not it already exists.
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (300, 'ANTONIO', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (400, 'BEATRIZ', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) VALUES ('P2', 'DOIS', 'P', '1')",
            "UPDATE OR INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (2, 'FILIAL') MATCHING (PK_EMPRESAS)",
        });
        const struct {
            int Chave;
            int Empresa;
            int Cliente;
            const char* Numero;
            const char* Data;
            const char* Produto;
            const char* Tipo;
        } pedidos[] = {
            {12, 1, 100, "000012", "2026-03-01", "P1", "2"}, {13, 1, 300, "000013", "2026-03-03", "P2", "2"},
            {14, 2, 100, "000014", "2026-03-04", "P1", "2"}, {15, 1, 400, "000015", "2026-03-05", "P1", "2"},
            {16, 1, 100, "000016", "2026-03-02", "P2", "5"}, {17, 1, 300, "000017", "2026-04-01", "P2", "2"},
        };
        for (const auto& p : pedidos) {
            m_db.Execute({
                QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO, "
                               "DATAGERACAO) VALUES (%1, %2, %3, '%4', '%5', '%6')")
                    .arg(p.Chave)
                    .arg(p.Empresa)
                    .arg(p.Cliente)
                    .arg(QLatin1String(p.Numero), QLatin1String(p.Tipo), QLatin1String(p.Data)),
                QStringLiteral("INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (%1, 1)").arg(p.Chave),
                QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) "
                               "VALUES (%1, %2, '%3')")
                    .arg(p.Chave * 10)
                    .arg(p.Chave)
                    .arg(QLatin1String(p.Produto)),
            });
        }
        // A second item of the same product does not repeat the order.
        m_db.Execute({"INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (151, 15, 'P1')"});
        // The item-search preference is fixed for the item filter test.
        Preferencia(QStringLiteral("TIPOPESQUISAITEM = 1"));
    }

    // Builds a one-row dataset of the two dates and the client range, opened, and passes it to the
    // list query. The keys found are joined with commas in the order returned.
    QString Consulta(const char* inicio, const char* fim, bool porCliente, int cliI, int cliF, int ordem)
    {
        std::unique_ptr<TKxDataSet> parametros =
            TSqlComando{QStringLiteral("SELECT CAST(:DATAI AS DATE) AS DataI, CAST(:DATAF AS DATE) AS DataF, "
                                       "CAST(:CLII AS INTEGER) AS CliI, CAST(:CLIF AS INTEGER) AS CliF "
                                       "FROM RDB$DATABASE"),
                        {{QStringLiteral("DATAI"), QDate::fromString(QLatin1String(inicio), Qt::ISODate)},
                         {QStringLiteral("DATAF"), QDate::fromString(QLatin1String(fim), Qt::ISODate)},
                         {QStringLiteral("CLII"), cliI},
                         {QStringLiteral("CLIF"), cliF}}}
                .CriaQuery();
        parametros->Open();
        std::unique_ptr<TKxDataSet> lista =
            TPedidoSaidaHandle::ConsultaPedidosParaImpressao(parametros.get(), porCliente, ordem);
        QStringList linhas;
        for (lista->First(); !lista->Eof(); lista->Next())
            linhas << lista->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsString();
        return linhas.join(QLatin1Char(','));
    }
};

TEST_F(PedidosListaTest, BatchListTakesTheDatesAndTheClients)
{
    // The list keeps orders of company 1, of type 2, dated within the range: 12, 13 and 15. Order
    // 0 sorts by number and 1 by date. Order 2 sorts by client name: ANTONIO 13, BEATRIZ 15,
    // CLIENTE 12. The client range is used only with the flag.
    const struct {
        const char* Nome;
        bool PorCliente;
        int CliI;
        int CliF;
        int Ordem;
        const char* Pedidos;
    } casos[] = {
        {"by number", false, 0, 0, 0, "12,13,15"},
        {"by date, clients ignored without the flag", false, 300, 400, 1, "12,13,15"},
        {"by client name", false, 0, 0, 2, "13,15,12"},
        {"clients within the dates", true, 300, 400, 0, "13,15"},
        {"one client", true, 100, 100, 0, "12"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(Consulta("2026-03-01", "2026-03-31", caso.PorCliente, caso.CliI, caso.CliF, caso.Ordem),
                  QString::fromLatin1(caso.Pedidos));
    }
}

// The filter replaces whatever the string held, even with an empty one. P1 gives 12 and 15 but not
// 14, which is of company 2, and order 15's second P1 item does not repeat it. P2 includes
// quotation 16 and the April order 17. Text that matches no product gives an empty filter.
TEST_F(PedidosListaTest, ItemFilterJoinsTheOrdersHoldingTheItem)
{
    const struct {
        const char* Texto;
        const char* Filtro;
    } casos[] = {
        {"P1", "( pn.pk_pedidonota = 12 or pn.pk_pedidonota = 15    )"},
        {"P2", "( pn.pk_pedidonota = 13 or pn.pk_pedidonota = 16 or pn.pk_pedidonota = 17    )"},
        {"P3", ""},
        {"P1' OR '1'='1", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Texto);
        QString filtro = QStringLiteral("anterior");
        TPedidoSaidaHandle::FiltroPedidosPorItem(QString::fromLatin1(caso.Texto), filtro);
        EXPECT_EQ(filtro, QString::fromLatin1(caso.Filtro));
    }
}

} // namespace
} // namespace pedido_impressao_test
