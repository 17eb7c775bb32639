// Goods coming back on an incoming note built from the outgoing note they
// left on: the items to return, the bound on what is typed, the note built in
// memory (items, links, formulas by what the return does, cost centres and
// messages), its save with the returned NF-e's key, and giving it up.
#include "retornodevolucao_fixture.h"

namespace {

TEST_F(RetornoDevolucaoTest, CarregaAsNotasDoClienteComSeusItens)
{
    TRetornoDevolucaoHandle h;
    // Filtros sets the handle up for the given mode, and CarregaNotas is called only after it,
    // both here and in every other test.
    Filtros(h, TRetornoDevolucaoHandle::OpRemessa);
    h.CarregaNotas();
    // The remessa filters load exactly one note, and the item checks below read whichever of its
    // three items is current.
    ASSERT_EQ(h.Notas()->RecordCount(), 1);
    EXPECT_EQ(h.Notas()->FieldByName(QStringLiteral("numero"))->AsString(), QStringLiteral("000777"));
    EXPECT_EQ(h.Itens()->RecordCount(), 3);
    // The current item already shows 4 as returned, while its to-return column stays null until
    // something is typed.
    EXPECT_EQ(h.ItemFieldByName(QStringLiteral("qtdDevolvida"))->AsBCD(), Dec("4"));
    EXPECT_TRUE(h.ItemFieldByName(QStringLiteral("qtdDevolver"))->IsNull());

    // "Somente Cobrança" returns only notes already returned (7, 8).
    TRetornoDevolucaoHandle cobranca;
    Filtros(cobranca, TRetornoDevolucaoHandle::OpSomenteCobranca);
    cobranca.CarregaNotas();
    // The same fixture data gives no note under Somente Cobrança, so the remessa note's status is
    // not one this mode loads.
    EXPECT_EQ(cobranca.Notas()->RecordCount(), 0);
}

// Exact decimals at the quantity mask: 0,125 pending never lets 0,13 back.
TEST_F(RetornoDevolucaoTest, QuantidadeLimitadaAoPendente)
{
    // Item 90102 is set to 0.125, so its pending is 0.125: the case typing 0.125 keeps it, and the
    // case typing 0.13 is refused.
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 0.125 WHERE PK_ITEMPEDIDONOTA = 90102"});
    // Each case has a modo, which is the OperacaoRealizar value. An esperado of "0" means the
    // typed quantity was refused and the field was zeroed.
    struct TCaso {
        const char* nome;
        int modo;
        qint64 item;
        const char* digitado;
        const char* esperado;
    };
    // The cases on item 90101 show it accepts 6 but refuses 7 and 6.001, so its pending is 6.
    // Under mode 1, 20 is kept, so that mode applies no bound.
    const TCaso casos[] = {
        {"todo o pendente", 0, 90101, "6", "6"},
        {"acima do pendente", 0, 90101, "7", "0"},
        {"acima do pendente (Ambos)", 2, 90101, "6.001", "0"},
        {"0,13 de 0,125", 0, 90102, "0.13", "0"},
        {"0,125 de 0,125", 0, 90102, "0.125", "0.125"},
        {"Somente Cobrança não limita", 1, 90101, "20", "20"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh handle per case keeps a quantity left by an earlier case out of the next one.
        TRetornoDevolucaoHandle h;
        Filtros(h, 0);
        h.CarregaNotas();
        // The mode is set after loading but before typing, because the bound is applied when
        // Devolver types the quantity.
        h.OperacaoRealizar = caso.modo;
        Devolver(h, caso.item, caso.digitado);
        EXPECT_EQ(h.ItemFieldByName(QStringLiteral("qtdDevolver"))->AsBCD(), Dec(caso.esperado));
        // Whether the quantity is kept or refused, the item dataset is left out of edit state.
        EXPECT_NE(h.Itens()->State(), dsEdit);
    }
}

TEST_F(RetornoDevolucaoTest, NotaGeradaComItensLinksFormulasCentrosEMensagens)
{
    TRetornoDevolucaoHandle h;
    // The fixture's usual path runs from filters to a generated note in Ambos mode. The note lives
    // in memory only.
    GeraDevolucaoTipica(h, TRetornoDevolucaoHandle::OpAmbos);
    TNotaEntrada* nota = h.GetNotaEntrada();
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor), 100);
    EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_operNota), 60);
    // The series is trimmed before comparing, so padding in the stored value does not matter.
    EXPECT_EQ(nota->GetFieldAsString(TNota::fk_serieNota).trimmed(), QStringLiteral("1"));
    // The mode reaches the note as a property, here 2 for Ambos.
    EXPECT_EQ(nota->property("OperacaoRealizar").toInt(), 2);

    const QMap<QString, TItemGerado> itens = Itens(nota);
    // On a size mismatch, the joined product keys show which rows were generated.
    ASSERT_EQ(itens.size(), 5) << itens.keys().join(',').toStdString();
    // Each expected row holds: devolvido, the source item the row links to; link, the quantity on
    // that link; and centros, the number of cost-centre rows.
    struct TEsperado {
        const char* produto;
        const char* formula;
        const char* quantidade;
        qint64 devolvido;
        const char* link;
        int centros;
    };
    // Only P1 carries a cost centre. The link quantities are 4+5+2+2+0 = 13, which is the sum the
    // saving test reads back from ITEMNOTALINK.
    const TEsperado esperados[] = {
        {"P1", "MD", "4", 90101, "4", 1},
        {"P2", "MD", "5", 90102, "5", 0},
        // The transformed row comes back under the formula of the shipment...
        {"P3", "MR", "2", 90103, "2", 0},
        // ...and its products share the quantity: all to the first, 0 to the next.
        {"T1", "MD", "1", 90103, "2", 0},
        {"T2", "MD", "1", 90103, "0", 0},
    };
    for (const TEsperado& e : esperados) {
        SCOPED_TRACE(e.produto);
        const TItemGerado item = itens.value(QString::fromLatin1(e.produto));
        EXPECT_EQ(item.formula, QString::fromLatin1(e.formula));
        EXPECT_EQ(item.quantidade, Dec(e.quantidade));
        EXPECT_EQ(item.devolvido, e.devolvido);
        EXPECT_EQ(item.quantidadeLink, Dec(e.link));
        EXPECT_EQ(item.centros, e.centros);
    }
    // There is a single message, built from the source note's number and date followed by the
    // separator.
    EXPECT_EQ(Mensagens(nota), QStringList{QStringLiteral("Sua(s) NF(s): 000777 - 10/03/2026 *** ")});
    ASSERT_EQ(h.NotasGeradas()->RecordCount(), 1);
    // The generated-notes list names the client of the note.
    EXPECT_EQ(h.NotasGeradas()->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("CLIENTE"));
    // Generating leaves the handle's transaction open; it stays open until the note is saved or
    // given up.
    EXPECT_TRUE(h.TransacaoAberta());
}

// After the note screen was cancelled the wizard generates again: the note
// holds what is typed now, not the same items twice.
TEST_F(RetornoDevolucaoTest, GerarDuasVezesReconstroiANota)
{
    TRetornoDevolucaoHandle h;
    GeraDevolucaoTipica(h, TRetornoDevolucaoHandle::OpAmbos);
    const QMap<QString, TItemGerado> primeira = Itens(h.GetNotaEntrada());
    // Generating again on the same handle rebuilds the note. Equal sizes and a single message show
    // that nothing was appended twice.
    h.GeraNotaEntrada();
    const QMap<QString, TItemGerado> segunda = Itens(h.GetNotaEntrada());
    ASSERT_EQ(segunda.size(), primeira.size());
    for (const QString& produto : primeira.keys()) {
        SCOPED_TRACE(produto.toStdString());
        EXPECT_EQ(segunda[produto].quantidade, primeira[produto].quantidade);
        EXPECT_EQ(segunda[produto].quantidadeLink, primeira[produto].quantidadeLink);
        EXPECT_EQ(segunda[produto].centros, primeira[produto].centros);
    }
    EXPECT_EQ(Mensagens(h.GetNotaEntrada()).size(), 1);

    // A quantity changed before the second run is what comes back.
    Devolver(h, 90101, "1");
    // Typing 0 drops P2 from the rebuilt note instead of keeping a zero row.
    Devolver(h, 90102, "0");
    h.GeraNotaEntrada();
    const QMap<QString, TItemGerado> terceira = Itens(h.GetNotaEntrada());
    EXPECT_FALSE(terceira.contains(QStringLiteral("P2")));
    EXPECT_EQ(terceira[QStringLiteral("P1")].quantidade, Dec("1"));
}

TEST_F(RetornoDevolucaoTest, SomenteCobrancaLigaANotaEZeraOsLinks)
{
    // Note 901 is moved to status 7 so that Somente Cobrança loads it.
    m_db.Execute({"UPDATE NOTASAIDA SET FK_NOTASAIDASTATUS = 7 WHERE PK_PEDIDONOTA = 901"});
    InsereNota(905, false, {{QStringLiteral("FK_CLIFOR"), 100}}, 4);
    TRetornoDevolucaoHandle h;
    Filtros(h, TRetornoDevolucaoHandle::OpSomenteCobranca);
    // The generated note's note link points to 905, not to the source note 901.
    h.NotaVinculada = 905;
    h.CarregaNotas();
    ASSERT_EQ(h.Notas()->RecordCount(), 1);
    // 8 is above the 6 pending on 90101, yet this mode keeps it.
    Devolver(h, 90101, "8");
    h.GeraNotaEntrada();
    TNotaEntrada* nota = h.GetNotaEntrada();
    TNotaLink* links = nota->GetNotaLinks();
    // Exactly one note link exists, and it points at the chosen note 905.
    ASSERT_EQ(links->RecordCount(), 1);
    EXPECT_EQ(links->GetFieldAsLargeInt(TNotaLink::fk_PedidoNota), 905);
    const TItemGerado item = Itens(nota).value(QStringLiteral("P1"));
    EXPECT_EQ(item.formula, QStringLiteral("MS"));
    EXPECT_EQ(item.quantidade, Dec("8"));
    // The item returns 8 under formula MS, but its link quantity is 0, so nothing is counted as
    // returned against the source item.
    EXPECT_EQ(item.quantidadeLink, Dec("0"));
}

TEST_F(RetornoDevolucaoTest, GravaComAChaveDaNFeDevolvida)
{
    TRetornoDevolucaoHandle h;
    GeraDevolucaoTipica(h, TRetornoDevolucaoHandle::OpAmbos);
    // The key is taken from the in-memory note before saving and then used to read the saved rows.
    const qint64 chave = h.GetNotaEntrada()->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // If saving throws, the sink's messages are printed to show why.
    ASSERT_NO_THROW(h.GravaNota()) << m_sink->Texts().join('|').toStdString();
    EXPECT_FALSE(h.TransacaoAberta());
    // Both the handle's transaction and the default connection's are closed, so the save
    // committed.
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    const QVector<kxsql::TRow> nota =
        kxsql::Select(m_db.Connection(), QStringLiteral("SELECT CHV_NFEORIGEM FROM NOTA WHERE PK_PEDIDONOTA = :N"),
                      {{QStringLiteral("N"), chave}});
    ASSERT_EQ(nota.size(), 1);
    EXPECT_EQ(kxsql::Text(nota[0][0]).trimmed(), QStringLiteral("NFe35260311222333000144550010000007771"));
    // The saved links add up to 13, the same 4+5+2+2+0 as the note built in memory.
    EXPECT_EQ(Decimal(QStringLiteral("SELECT SUM(L.QUANTIDADE) FROM ITEMNOTALINK L INNER JOIN ITEMPEDIDONOTA I "
                                     "ON (I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) WHERE I.FK_PEDIDONOTA = :N"),
                      {{QStringLiteral("N"), chave}}),
              Dec("13"));
    // One cost-centre row reaches the database, the one on P1.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMCENTROCUSTO C INNER JOIN ITEMPEDIDONOTA I "
                                   "ON (I.PK_ITEMPEDIDONOTA = C.FK_ITEMPEDIDONOTA) WHERE I.FK_PEDIDONOTA = :N"),
                    {{QStringLiteral("N"), chave}}),
              1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = :N"),
                    {{QStringLiteral("N"), chave}}),
              1);
}

// Not a devolution operation, or not a return CFOP: no key is looked up.
TEST_F(RetornoDevolucaoTest, ChaveDaNFeSoEmDevolucaoComCfopDeRetorno)
{
    // devolucao is the operation's DEVOLUCAO flag, cfop is put on item 90102, and numero is handed
    // to Completa.
    struct TCaso {
        const char* nome;
        const char* devolucao;
        const char* cfop;
        const char* numero;
    };
    // A processing return (beneficiamento) is no devolution.
    const TCaso casos[] = {{"operação sem devolução", "0", "5202", "000201"},
                             {"CFOP de venda", "1", "5102", "000202"}};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // UPDATE OR INSERT lets this run in every iteration without a duplicate-key failure.
        m_db.Execute({"UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5102', 'VENDA') MATCHING (PK_CFOP)"});
        const QString devolucao = QString::fromLatin1(caso.devolucao);
        // BENEFICIAMENTO is always set opposite to DEVOLUCAO, so the first case is a processing
        // return and the second is a devolution sold under CFOP 5102.
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("UPDATE FATOPERNOTA SET DEVOLUCAO = :D, BENEFICIAMENTO = :B WHERE PK_OPERNOTA = 60"),
                    {{QStringLiteral("D"), devolucao},
                     {QStringLiteral("B"), devolucao == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1")}});
        // Operation 1 gets the same BENEFICIAMENTO value as operation 60.
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE FATOPERNOTA SET BENEFICIAMENTO = :B WHERE PK_OPERNOTA = 1"),
                    {{QStringLiteral("B"), devolucao == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1")}});
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE ITEMPEDIDONOTA SET FK_CFOP = :C WHERE PK_ITEMPEDIDONOTA = 90102"),
                    {{QStringLiteral("C"), QString::fromLatin1(caso.cfop)}});
        TRetornoDevolucaoHandle h;
        Filtros(h, TRetornoDevolucaoHandle::OpRemessa);
        h.CarregaNotas();
        Devolver(h, 90102, "1");
        h.GeraNotaEntrada();
        Completa(h, caso.numero);
        ASSERT_NO_THROW(h.GravaNota());
        // In both cases the saved note's origin key is left empty.
        EXPECT_TRUE(h.GetNotaEntrada()->GetFieldAsString(TNota::Chv_NFeOrigem).trimmed().isEmpty());
    }
}

TEST_F(RetornoDevolucaoTest, AbandonarDepoisDeGravarCancelaEZeraOsLinks)
{
    TRetornoDevolucaoHandle h;
    GeraDevolucaoTipica(h, TRetornoDevolucaoHandle::OpAmbos);
    ASSERT_NO_THROW(h.GravaNota());
    // The key is read after the save.
    const qint64 chave = h.GetNotaEntrada()->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    ASSERT_NO_THROW(h.AbandonaNota()) << m_sink->Texts().join('|').toStdString();
    // Giving up the saved note sets its stored status to 5.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_NOTAENTRADASTATUS FROM NOTAENTRADA WHERE PK_PEDIDONOTA = :N"),
                    {{QStringLiteral("N"), chave}}),
              5);
    // Its links now add up to 0, down from the 13 the save wrote.
    EXPECT_EQ(Decimal(QStringLiteral("SELECT SUM(L.QUANTIDADE) FROM ITEMNOTALINK L INNER JOIN ITEMPEDIDONOTA I "
                                     "ON (I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) WHERE I.FK_PEDIDONOTA = :N"),
                      {{QStringLiteral("N"), chave}}),
              Dec("0"));
}

// A failure while saving rolls back everything and leaves the note in memory
// to be saved again.
TEST_F(RetornoDevolucaoTest, ErroAoGravarDesfazTudo)
{
    TRetornoDevolucaoHandle h;
    GeraDevolucaoTipica(h, TRetornoDevolucaoHandle::OpAmbos);
    const qint64 notasAntes = Conta(QStringLiteral("PEDIDONOTA"));
    // The links are written after the note and its items.
    m_db.Execute({"CREATE EXCEPTION E_RETORNO_TESTE 'falha no link'",
                  "CREATE TRIGGER T_RETORNO_TESTE FOR ITEMNOTALINK BEFORE INSERT AS BEGIN "
                  "EXCEPTION E_RETORNO_TESTE; END"});
    // The trigger makes every insert into ITEMNOTALINK raise, so the save fails after the note and
    // its items were written.
    EXPECT_ANY_THROW(h.GravaNota());
    EXPECT_FALSE(h.TransacaoAberta());
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    // The note count is back to its value before the save, so the note rows written before the
    // failure were rolled back.
    EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTA")), notasAntes);
    // Only the 3 source item rows of the fixture remain; the new items were rolled back with the
    // note.
    EXPECT_EQ(Conta(QStringLiteral("ITEMPEDIDONOTA")), 3);
    m_db.Execute({"DROP TRIGGER T_RETORNO_TESTE"});
    // With the trigger gone, the same in-memory note saves, adding exactly one note.
    EXPECT_NO_THROW(h.GravaNota());
    EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTA")), notasAntes + 1);
}

TEST_F(RetornoDevolucaoTest, TitulosBaixadosPerguntamEGeramOcorrencia)
{
    // Two receivables come from document 901, in situations 2 and 1. Only 777/1, in situation 2,
    // is listed later as a settled title.
    Insere(QStringLiteral("FINCREC"), {{QStringLiteral("PK_CREC"), 1},
                                        {QStringLiteral("FK_ORIGEMDOCID"), 901},
                                        {QStringLiteral("FK_SITUACAO"), 2},
                                        {QStringLiteral("NUMDOCTO"), QStringLiteral("777/1")}});
    Insere(QStringLiteral("FINCREC"), {{QStringLiteral("PK_CREC"), 2},
                                        {QStringLiteral("FK_ORIGEMDOCID"), 901},
                                        {QStringLiteral("FK_SITUACAO"), 1},
                                        {QStringLiteral("NUMDOCTO"), QStringLiteral("777/2")}});
    {
        // Declined: nothing is generated.
        TRetornoDevolucaoHandle h;
        Filtros(h, TRetornoDevolucaoHandle::OpRemessa);
        h.CarregaNotas();
        Devolver(h, 90101, "1");
        // Answering no to the settled-titles question cancels generation with an exception.
        m_sink->Answer(IDNO);
        // MensagemDe returns the thrown message, which starts with a dash.
        EXPECT_EQ(MensagemDe([&] { h.GeraNotaEntrada(); }), QStringLiteral("-Operação Cancelada."));
        EXPECT_EQ(m_sink->Last().Text, TRetornoDevolucaoHandle::MsgTitulosBaixados);
        // After the refusal there is no note and no open transaction.
        EXPECT_EQ(h.GetNotaEntrada(), nullptr);
        EXPECT_FALSE(h.TransacaoAberta());
    }
    // Occurrence type 45 is mapped with status '0'.
    m_db.Execute({"UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (45, 'TITULOS')",
                  "UPDATE OR INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO) "
                  "VALUES (45, '0', 0, 5)"});
    TRetornoDevolucaoHandle h;
    Filtros(h, TRetornoDevolucaoHandle::OpRemessa);
    h.CarregaNotas();
    Devolver(h, 90101, "1");
    // Answering yes lets generation go on.
    m_sink->Answer(IDYES);
    ASSERT_NO_THROW(h.GeraNotaEntrada());
    Completa(h);
    // Each title is written as number and situation, ending in "\n\r".
    EXPECT_EQ(h.TitulosBaixados(), QStringLiteral("Número: 777/1 Situação: LIBERADO P/ BANCO\n\r"));
    ASSERT_NO_THROW(h.GravaNota());
    // An inactive map raises nothing; an active one, the occurrence with the titles.
    EXPECT_EQ(h.GeraOcorrenciaTitulos(), 0);
    // Switching the map's status to '1' makes GeraOcorrenciaTitulos return a positive value.
    m_db.Execute({"UPDATE WFOCORRENCIAMAP SET STATUS = '1' WHERE FK_OCORRENCIATIPO = 45"});
    EXPECT_GT(h.GeraOcorrenciaTitulos(), 0);
    const QVector<kxsql::TRow> tarefa =
        kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COMENTARIOS FROM WFTAREFA"), {});
    ASSERT_EQ(tarefa.size(), 1);
    // The task's comment is the fixed prefix followed by the same title text.
    EXPECT_EQ(kxsql::Text(tarefa[0][0]),
              QStringLiteral("Nota(s) devolvida(s) referente(s) aos Titulos a Rebecer: Número: 777/1 Situação: "
                             "LIBERADO P/ BANCO\n\r"));
}

// Goods transferred from another company of the group come in to the
// session company, from the client register of the issuing company.
TEST_F(RetornoDevolucaoTest, TransferenciaEntraNaEmpresaDaSessao)
{
    // Company 2 is created, supplier 500 is registered with company 2's CNPJ in its CPF column,
    // and note 901 is moved to company 2.
    m_db.Execute({"INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, CNPJ) VALUES (2, 'FILIAL', '99888777000166')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, CPF, VENDEDOR, REPRESENTANTE) "
                  "VALUES (500, 'FILIAL FORNECEDORA', '1', '99888777000166', '0', '0')",
                  "UPDATE PEDIDONOTA SET FK_EMPRESA = 2 WHERE PK_PEDIDONOTA = 901"});
    TRetornoDevolucaoHandle h;
    Filtros(h, TRetornoDevolucaoHandle::OpRemessa);
    h.Empresa = 2;
    // Cliente starts at 0 and CarregaNotas fills it in from note 901 as 100.
    h.Cliente = 0;
    h.Transferencia = true;
    h.NotaVinculada = 901;
    h.CarregaNotas();
    ASSERT_EQ(h.Notas()->RecordCount(), 1);
    EXPECT_EQ(h.Cliente, 100);
    Devolver(h, 90102, "5");
    h.GeraNotaEntrada();
    TNotaEntrada* nota = h.GetNotaEntrada();
    // The note enters company 1, not company 2, the company of note 901.
    EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_empresa), 1);
    // The supplier is 500, the register carrying company 2's CNPJ.
    EXPECT_EQ(nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor), 500);
    // A transferred item gets formula MT.
    EXPECT_EQ(Itens(nota).value(QStringLiteral("P2")).formula, QStringLiteral("MT"));
}

TEST_F(RetornoDevolucaoTest, SaldoDeEstoqueDoEditor)
{
    // The stock place and the 'S' adjustment are tied to physical operation 1; P2 is allowed to go
    // negative.
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
                  "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
                  "TIPOBAIXA) VALUES (11, 1, 1, 'S', 'N')",
                  "UPDATE FATPRODUTO SET QUANTIDADENEGAT = '1' WHERE PK_PRODUTO = 'P2'"});
    struct TCaso {
        const char* nome;
        const char* produto;
        int operacao;
        bool esperado;
    };
    // Under operation 1, P1 has no balance for 1 unit, while P2 passes only through its negative
    // flag. Operation 2 passes P1 with the same empty stock.
    const TCaso casos[] = {
        {"sem saldo", "P1", 1, false},
        {"produto aceita negativo", "P2", 1, true},
        {"operação sem estoque", "P1", 2, true},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(TRetornoDevolucaoHandle::TemSaldoEstoque(QString::fromLatin1(caso.produto), caso.operacao, Dec("1")),
                  caso.esperado);
    }
}

// A product coming back tied to the purchase order it serves: the order's
// schedule moves in the wizard's transaction and goes with its rollback.
TEST_F(RetornoDevolucaoTest, PedidoDoEditorSegueATransacaoDoAssistente)
{
    // PedidoCompra creates purchase order 710.
    PedidoCompra(710);
    // The lambda reads the delivered quantity on schedule row 7100.
    const auto entregue = [this] {
        return Decimal(QStringLiteral("SELECT QUANTENTREGUE FROM ITEMPROGRAMACAOENTREGA WHERE "
                                      "PK_ITEMPROGRAMACAOENTREGA = 7100"));
    };
    TRetornoDevolucaoHandle h;
    Filtros(h, TRetornoDevolucaoHandle::OpAmbos);
    h.CarregaNotas();
    Devolver(h, 90102, "5");
    h.GeraNotaEntrada();
    TNotaEntrada* nota = h.GetNotaEntrada();
    ASSERT_TRUE(h.TransacaoAberta());
    // VinculaPedido receives only the note, so the item cursor is put on P2 first.
    ASSERT_TRUE(nota->GetItems()->Locate({TItemPedidoNota::fk_produto}, {QStringLiteral("P2")}));
    ASSERT_NO_THROW(TRetornoDevolucaoHandle::VinculaPedido(nota, 710, 7101));
    // Tying the item to order 710, item 7101, writes the 5 returned units as delivered, while the
    // wizard's transaction stays open.
    EXPECT_EQ(entregue(), Dec("5"));
    EXPECT_TRUE(h.TransacaoAberta());
    h.DesfazTransacao();
    // Rolling back the wizard's transaction returns the delivered quantity to 0.
    EXPECT_EQ(entregue(), Dec("0"));
}

} // namespace
