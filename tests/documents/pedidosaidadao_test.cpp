// The sales-order statements: numbering per company, look-ups by number,
// the search list, the billing lists (never quotations, only statuses 3 and
// 5) and the notes served from an order, with awkward values bound.
#include "pedidosaida_fixture.h"

#include "kxdataset.h"
#include "pedidosaidadao.h"

#include <QSet>

class PedidoSaidaDAOTest : public PedidoSaidaTest {
protected:
    // An order written as the processes leave it: header, one item of P1 not
    // billed, and one schedule row of the item due yesterday (finished when asked).
    qint64 Documento(const char* tipo, int status, const char* numero = nullptr, bool programacaoFinalizada = false)
    {
        const qint64 chave = ++m_ultimo;
        const QString texto = numero ? QString::fromUtf8(numero) : QStringLiteral("N%1").arg(chave);
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO, "
                           "DATAGERACAO, FK_CONDPAGTO, FK_OPERNOTA) VALUES (%1, '%2', 100, 1, '%3', CURRENT_DATE - 1, 1, 1)")
                .arg(chave)
                .arg(QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")), QLatin1String(tipo)),
            QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (%1)").arg(chave),
            QStringLiteral("INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS, FK_TABPRECO) "
                           "VALUES (%1, %2, 1)")
                .arg(chave)
                .arg(status),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, "
                           "NUMEROITEM) VALUES (%1, %1, 'P1', 2, 1)")
                .arg(chave),
            QStringLiteral("INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (%1, 0)").arg(chave),
            QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, "
                           "DATAPREVENTREGA, FINALIZADO, FK_ITEMPEDIDONOTA) VALUES (%1, 2, CURRENT_DATE - 1, '%2', %1)")
                .arg(chave)
                .arg(programacaoFinalizada ? 1 : 0),
        });
        return chave;
    }

    static QSet<qint64> Chaves(const TSqlComando& comando, int coluna = 0)
    {
        std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
        dados->Open();
        QSet<qint64> chaves;
        for (dados->First(); !dados->Eof(); dados->Next())
            chaves.insert(dados->Fields(coluna)->Value().toLongLong());
        return chaves;
    }

    qint64 m_ultimo = 9000;
};

TEST_F(PedidoSaidaDAOTest, EachCompanyCountsItsOwnNumbersWithTheSalesmansInitials)
{
    m_db.Execute({"CREATE SEQUENCE NEXTPEDIDOSAIDA1", "ALTER SEQUENCE NEXTPEDIDOSAIDA1 RESTART WITH 40",
                  "UPDATE ALLCLIFOR SET SIGLAVEND = ' AB ' WHERE PK_CLIFOR = 200"});
    EXPECT_EQ(TPedidoSaidaDAO::ProximoNumeroPedido(1), QStringLiteral("000041"));
    EXPECT_EQ(TPedidoSaidaDAO::ProximoNumeroPedido(1, 200), QStringLiteral("AB000042"));
    EXPECT_EQ(TPedidoSaidaDAO::ProximoNumeroPedido(2), QStringLiteral("000001"));
    EXPECT_EQ(TPedidoSaidaDAO::ProximoNumeroOrcamento(1), QStringLiteral("000001"));
    EXPECT_EQ(TPedidoSaidaDAO::ProximoNumeroOrcamento(1), QStringLiteral("000002"));
}

// Only sales orders of the company count, whatever the number holds.
TEST_F(PedidoSaidaDAOTest, OrderByNumberFindsOnlySalesOrdersOfTheCompany)
{
    const qint64 pedido = Documento("2", 1, "SP'000123");
    Documento("5", 1, "ORC-1");
    const qint64 outro = Documento("2", 1, "DUPLO");
    const qint64 duplo = Documento("2", 1, "DUPLO");
    const struct {
        const char* Numero;
        int Empresa;
        qint64 Excluir;
        QSet<qint64> Esperado;
    } casos[] = {
        {"SP'000123", 1, 0, {pedido}},
        {"SP'000123", 2, 0, {}},
        {"ORC-1", 1, 0, {}},
        {"' OR '1'='1", 1, 0, {}},
        {"DUPLO", 1, outro, {duplo}},
        {"DUPLO", 1, 0, {outro, duplo}},
    };
    for (const auto& caso : casos) {
        const QString numero = QString::fromUtf8(caso.Numero);
        const qint64 achado = TPedidoSaidaDAO::GetPedidoPorNumero(numero, caso.Empresa, caso.Excluir);
        if (caso.Esperado.isEmpty())
            EXPECT_EQ(achado, 0) << caso.Numero;
        else
            EXPECT_TRUE(caso.Esperado.contains(achado)) << caso.Numero;
        if (caso.Excluir == 0) {
            EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidoPorNumero(numero, caso.Empresa)), caso.Esperado) << caso.Numero;
        }
    }
}

TEST_F(PedidoSaidaDAOTest, SearchListTakesTheTypeAndOnlyIntegerFilters)
{
    const qint64 aberto = Documento("2", 1);
    const qint64 liberado = Documento("2", 3);
    const qint64 orcamento = Documento("5", 3);
    // Released orders that are not the company's sales orders: another
    // company's, one without its order row and one without its note.
    const qint64 outraEmpresa = Documento("2", 3);
    const qint64 semPedido = Documento("2", 3);
    m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET FK_EMPRESA = 2 WHERE PK_PEDIDONOTA = %1").arg(outraEmpresa),
                  QStringLiteral("DELETE FROM PEDIDO WHERE PK_PEDIDONOTA = %1").arg(semPedido),
                  QStringLiteral("INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS, FK_TABPRECO) "
                                 "VALUES (%1, 3, 1)")
                      .arg(++m_ultimo)});
    const struct {
        const char* Tipo;
        TPedidoSaidaDAO::TFiltroPesquisa Filtro;
        QSet<qint64> Esperado;
    } casos[] = {
        {"2", {}, {aberto, liberado}},
        {"5", {}, {orcamento}},
        {"2", {{3}, {}}, {liberado}},
        {"2", {{1, 3}, {}}, {aberto, liberado}},
        {"2", {{1, 3}, {liberado}}, {liberado}},
        {"2", {{7}, {}}, {}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPesquisa(QString::fromLatin1(caso.Tipo), caso.Filtro), 1), caso.Esperado)
            << caso.Tipo;
    for (const char* tipo : {"2' OR '1'='1", "", "9"})
        EXPECT_EQ(MensagemDe([&] { TPedidoSaidaDAO::SqlPesquisa(QString::fromLatin1(tipo)); }),
                  QStringLiteral("-Tipo de documento inválido!"))
            << tipo;
}

// Billing serves released and part-billed orders only; the schedule lists
// also leave out orders whose due rows are finished.
TEST_F(PedidoSaidaDAOTest, BillingListsShowOnlyOrdersInStatusThreeAndFive)
{
    QSet<qint64> atendiveis;
    for (int status : {1, 2, 3, 4, 5, 6, 7}) {
        const qint64 chave = Documento("2", status);
        if (status == 3 || status == 5)
            atendiveis.insert(chave);
    }
    for (int status : {3, 5}) {
        Documento("5", status);
        Documento("6", status);
    }
    const qint64 finalizado = Documento("2", 3, nullptr, true);
    const QDate hoje = GetDefaultConnection()->DATE();

    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidosAtendimento(1, hoje, {})), atendiveis + QSet<qint64>{finalizado});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidosAtendimento(1, hoje, {100})), atendiveis + QSet<qint64>{finalizado});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidosAtendimento(1, hoje, {999})), QSet<qint64>());
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidosAtendimento(1, hoje.addDays(-2), {})), QSet<qint64>())
        << "generated after the date";
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidosAtendimento(2, hoje, {})), QSet<qint64>());
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidosProgramacao(1, hoje, {})), atendiveis);
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlClientesAtendimento(1, hoje)), QSet<qint64>{100});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlClientesProgramacao(1, hoje, finalizado)), QSet<qint64>());
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlClientesAtendimento(1, hoje, finalizado)), QSet<qint64>{100});

    for (qint64 chave = 9001; chave <= m_ultimo; ++chave) {
        const bool atendivel = atendiveis.contains(chave);
        EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlItensAtendimento(chave), 9),
                  atendivel || chave == finalizado ? QSet<qint64>{chave} : QSet<qint64>())
            << chave;
        EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlItensProgramacao(chave, hoje), 9),
                  atendivel ? QSet<qint64>{chave} : QSet<qint64>())
            << chave;
        EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlProgramacaoItens(chave, hoje)),
                  atendivel ? QSet<qint64>{chave} : QSet<qint64>())
            << chave;
    }
}

TEST_F(PedidoSaidaDAOTest, ReleaseListsTakeOpenOrdersAndQuotations)
{
    const qint64 aberto = Documento("2", 1);
    const qint64 aguardando = Documento("2", 2);
    Documento("2", 3);
    const qint64 orcamento = Documento("5", 1);
    Documento("5", 3);
    const QDate hoje = GetDefaultConnection()->DATE();
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidosLiberacao(1, {})), (QSet<qint64>{aberto, aguardando}));
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlOrcamentosLiberacao(1, {100})), QSet<qint64>{orcamento});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlClientesLiberacao(1, hoje)), QSet<qint64>{100});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlClientesOrcamentosLiberacao(1, hoje)), QSet<qint64>{100});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlStatus()).size(), 11);
    EXPECT_TRUE(TPedidoSaidaDAO::GetStatus()->Active());
}

// A document with live notes is never cancelled through its quotation; the
// cancelled and denied notes do not count.
TEST_F(PedidoSaidaDAOTest, NotesServedFromTheOrderBlockTheLinkedCancel)
{
    m_db.Execute({"UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'EMITIDA') "
                  "MATCHING (PK_NOTASAIDASTATUS)",
                  "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (4, 'CANCELADA') "
                  "MATCHING (PK_NOTASAIDASTATUS)"});
    const struct {
        int StatusNota;
        bool Bloqueia;
    } casos[] = {{2, true}, {4, false}};
    for (const auto& caso : casos) {
        const qint64 pedido = PedidoSalvo(3);
        const qint64 nota = ++m_ultimo;
        const qint64 itemPedido = kxsql::Select(m_db.Connection(),
                                                QStringLiteral("SELECT MIN(PK_ITEMPEDIDONOTA) FROM ITEMPEDIDONOTA "
                                                               "WHERE FK_PEDIDONOTA = ") +
                                                    QString::number(pedido),
                                                {})[0][0]
                                      .toLongLong();
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
                           "VALUES (%1, 'NF%1', 100, 1, '1')")
                .arg(nota),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA) VALUES (%1)").arg(nota),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, %2)")
                .arg(nota)
                .arg(caso.StatusNota),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) "
                           "VALUES (%1, %1, 'P1', 2)")
                .arg(nota),
            QStringLiteral("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(nota),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) "
                           "VALUES (%1, %1, %2)")
                .arg(nota)
                .arg(itemPedido),
        });
        EXPECT_EQ(TPedidoSaidaDAO::PossuiNotasGeradas(pedido), caso.Bloqueia) << caso.StatusNota;
        TPedidoSaida documento;
        documento.LoadByPk(pedido);
        EXPECT_EQ(MensagemDe([&] { documento.CancelarVinculado(QStringLiteral("X")); }),
                  caso.Bloqueia ? QStringLiteral("-O status do pedido não permite cancelamento!")
                                : QStringLiteral("<no exception>"))
            << caso.StatusNota;
        EXPECT_EQ(StatusGravado(pedido), caso.Bloqueia ? 3 : 7) << caso.StatusNota;
    }
}

// Every other statement runs on the schema with awkward texts bound (the
// quote in them never reaches the SQL text).
TEST_F(PedidoSaidaDAOTest, NeighbourStatementsRunWithAwkwardValues)
{
    const qint64 pedido = Documento("2", 3, "O'BRIEN");
    const QString aspas = QStringLiteral("X' OR '1'='1");
    const QString curta = QStringLiteral("A'B");  // for the short columns: a longer text is a truncation error
    const QDate hoje = GetDefaultConnection()->DATE();
    const std::vector<std::pair<const char*, TSqlComando>> comandos = {
        {"SqlPedidosPorItem", TPedidoSaidaDAO::SqlPedidosPorItem(aspas)},
        {"SqlRMsDoPedido", TPedidoSaidaDAO::SqlRMsDoPedido(pedido)},
        {"SqlRMs", TPedidoSaidaDAO::SqlRMs(pedido)},
        {"SqlNotasGeradas", TPedidoSaidaDAO::SqlNotasGeradas(pedido)},
        {"SqlStatusPedidosDerivados", TPedidoSaidaDAO::SqlStatusPedidosDerivados(pedido)},
        {"SqlMensagemPadraoCliente", TPedidoSaidaDAO::SqlMensagemPadraoCliente(100)},
        {"SqlMensagensCliente", TPedidoSaidaDAO::SqlMensagensCliente(100)},
        {"SqlGeraWorkflow", TPedidoSaidaDAO::SqlGeraWorkflow(1)},
        {"SqlPrecosItens", TPedidoSaidaDAO::SqlPrecosItens({pedido, 1})},
        {"SqlListaPedidos clients", TPedidoSaidaDAO::SqlListaPedidos(100, 100, {}, {}, 2)},
        {"SqlListaPedidos dates", TPedidoSaidaDAO::SqlListaPedidos(0, 0, hoje.addDays(-5), hoje, 1)},
        {"SqlQuantidadeNegativa", TPedidoSaidaDAO::SqlQuantidadeNegativa(aspas)},
        {"SqlNotasDevolucao", TPedidoSaidaDAO::SqlNotasDevolucao(1, curta, hoje.addDays(-5), hoje, 1, true, 100)},
        {"SqlItensNotaDevolucao", TPedidoSaidaDAO::SqlItensNotaDevolucao(pedido)},
        {"SqlNotaSaida", TPedidoSaidaDAO::SqlNotaSaida(1, pedido)},
        {"SqlPedidosEntradaAtendiveis", TPedidoSaidaDAO::SqlPedidosEntradaAtendiveis(1, aspas, false)},
        {"SqlPedidosEntradaAtendiveis keys", TPedidoSaidaDAO::SqlPedidosEntradaAtendiveis(1, QString(), true)},
        {"SqlNotasTransferencia", TPedidoSaidaDAO::SqlNotasTransferencia(1, 100)},
        {"SqlTitulosBaixados", TPedidoSaidaDAO::SqlTitulosBaixados(pedido)},
        {"SqlCliForPorCpf", TPedidoSaidaDAO::SqlCliForPorCpf(aspas)},
        {"SqlEmbalagem", TPedidoSaidaDAO::SqlEmbalagem(1)},
        {"SqlOperFisicaEmpresa", TPedidoSaidaDAO::SqlOperFisicaEmpresa(1, curta)},
        {"SqlAliquotaIssMunicipio", TPedidoSaidaDAO::SqlAliquotaIssMunicipio(1, aspas)},
        {"SqlAliquotaIssProduto", TPedidoSaidaDAO::SqlAliquotaIssProduto(aspas)},
        {"SqlGrupoProduto", TPedidoSaidaDAO::SqlGrupoProduto(aspas)},
        {"SqlRegistrosCliente", TPedidoSaidaDAO::SqlRegistrosCliente(100)},
        {"SqlNotasEntradaCliente", TPedidoSaidaDAO::SqlNotasEntradaCliente(1, 100)},
        {"SqlComplementoPorLink", TPedidoSaidaDAO::SqlComplementoPorLink(100)},
        {"SqlRastreabilidade", TPedidoSaidaDAO::SqlRastreabilidade(pedido)},
    };
    for (const auto& [nome, comando] : comandos) {
        EXPECT_FALSE(comando.Sql.contains(QLatin1String("1'='1"))) << nome;
        EXPECT_EQ(MensagemDe([&] { Chaves(comando); }), QStringLiteral("<no exception>")) << nome;
    }
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlListaPedidos(100, 100, {}, {}, 0), 1), QSet<qint64>{pedido});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlPedidosPorItem(QStringLiteral("P1"))), QSet<qint64>())
        << "the client's own code is searched by default";
    EXPECT_EQ(TPedidoSaidaDAO::GetBeneficiamento(1), QStringLiteral("0"));
    QString numero;
    QString nome;
    EXPECT_EQ(TPedidoSaidaDAO::GetOrcamentoOrigem(pedido, numero, nome), 0);
    EXPECT_FALSE(TPedidoSaidaDAO::ExisteNotaAguardandoFaturamento(pedido));
}

// The incoming notes of a client, the complement a link points to and the
// requisitions raised for an order each find their own rows only.
TEST_F(PedidoSaidaDAOTest, IncomingNotesComplementsAndTraceabilityFindTheirRows)
{
    const qint64 pedido = Documento("2", 3);
    const qint64 outro = Documento("2", 3);
    m_db.Execute({
        "INSERT INTO NOTAENTRADASTATUS (PK_NOTAENTRADASTATUS, DESCRICAO) VALUES (4, 'RECEBIDA')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO, FK_OPERNOTA) "
        "VALUES (9501, 'E1', 100, 1, '3', 1)",
        "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS) VALUES (9501, 4)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO, FK_OPERNOTA) "
        "VALUES (9502, 'E2', 100, 2, '3', 1)",
        "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS) VALUES (9502, 4)",
        "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, "
        "FK_OPERFISICA, FK_TRANSP) VALUES (1, 1, 1, 7, 200)",
        "INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, IDLINK, "
        "TIPOLINK) VALUES (1, 1, 100, 2)",
        QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, DATA, FK_RMSTATUS, FK_PEDIDONOTA) "
                       "VALUES (1, 1, CURRENT_DATE, 1, %1)")
            .arg(pedido),
        QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, DATA, FK_RMSTATUS, FK_PEDIDONOTA) "
                       "VALUES (2, 1, CURRENT_DATE, 2, %1)")
            .arg(outro),
    });
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlNotasEntradaCliente(1, 100)), QSet<qint64>{9501});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlNotasEntradaCliente(1, 300)), QSet<qint64>());
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlComplementoPorLink(100), 2), QSet<qint64>{7});
    EXPECT_EQ(Chaves(TPedidoSaidaDAO::SqlComplementoPorLink(101), 2), QSet<qint64>());

    std::unique_ptr<TKxDataSet> rastro = TPedidoSaidaDAO::SqlRastreabilidade(pedido).CriaQuery();
    rastro->Open();
    ASSERT_FALSE(rastro->IsEmpty());
    EXPECT_EQ(rastro->FieldByName(QStringLiteral("ID"))->Value().toLongLong(), 1);
    EXPECT_EQ(rastro->FieldByName(QStringLiteral("STATUS"))->Value().toString(), QStringLiteral("EM ABERTO"));
    rastro->Next();
    EXPECT_TRUE(rastro->Eof()) << "only the order's own requisitions";
}

// An order whose item has several due schedule rows is one row of the
// schedule-based billing lists: the wizard serves each order once.
TEST_F(PedidoSaidaDAOTest, OrderWithSeveralDueScheduleRowsIsListedOnce)
{
    const qint64 pedido = Documento("2", 3);
    m_db.Execute({QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, "
                                 "DATAPREVENTREGA, FINALIZADO, FK_ITEMPEDIDONOTA) VALUES (9901, 1, CURRENT_DATE - 3, "
                                 "'0', %1)")
                      .arg(pedido)});
    const QDate hoje = GetDefaultConnection()->DATE();
    for (const auto& [nome, comando] :
         std::vector<std::pair<const char*, TSqlComando>>{
             {"SqlPedidosProgramacao", TPedidoSaidaDAO::SqlPedidosProgramacao(1, hoje, {})},
             {"SqlClientesProgramacao", TPedidoSaidaDAO::SqlClientesProgramacao(1, hoje)},
             {"SqlItensProgramacao", TPedidoSaidaDAO::SqlItensProgramacao(pedido, hoje)},
         }) {
        std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
        dados->Open();
        EXPECT_EQ(dados->RecordCount(), 1) << nome;
    }
}
