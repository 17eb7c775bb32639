// Notes built from served order items: how rows group into notes, what every
// note carries from its own orders, saving all or nothing, and issuing.
#include "atendimento_fixture.h"

#include "cliforgeneric.h"
#include "itemnotasaida.h"
#include "notasaida.h"
#include "pedidonotacondpagto.h"
#include "pedidonotavendedor.h"
#include "pedidosaidaprogramacao.h"

namespace notasatendimento_test {
namespace {

// Records the notes handed over for issue.
class TEmissaoGravada final : public TPedidoSaidaAtendimentoParaNotaHandle::TEmissao {
public:
    // Adds the note's key to Notas in the order the notes are handed over and answers true for
    // every one, so every note given to it is counted as issued.
    bool Imprimir(TNotaSaida& nota) override
    {
        Notas << nota.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        return true;
    }
    // Keys of the issued notes in call order; the issuing test compares this list with the keys
    // read from the built notes, so order matters as well as content.
    QList<qint64> Notas;
};

// Fixture shared by every test here: it adds the series and payment condition the tests refer to
// and swaps the issue object for the recorder, putting back both the issue object and the hooks
// afterwards.
class NotasAtendimentoTest : public AtendimentoTest {
protected:
    void SetUp() override
    {
        AtendimentoTest::SetUp();
        // Series '1' is the one Gera uses by default, series '55' is the one the issuing test
        // moves the saved notes to, and condition 7 is the one CondicaoCustom puts on an order.
        m_db.Execute({
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('55', 'NFE', '55', 'NF')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (7, 'PARCELAS', 7)",
        });
        // The issue object and the hooks are reached through the handle class itself, not through
        // an instance, so whatever one test installs stays for the next; both are saved here so
        // TearDown can put them back.
        m_emissaoAnterior = TPedidoSaidaAtendimentoParaNotaHandle::Emissao();
        m_hooksAnteriores = TPedidoSaidaAtendimentoParaNotaHandle::Hooks;
        // m_emissao is a member of the fixture, so the installed pointer is valid only while this
        // test runs; TearDown reinstalls the earlier object before the fixture is destroyed.
        TPedidoSaidaAtendimentoParaNotaHandle::InstalaEmissao(&m_emissao);
    }

    void TearDown() override
    {
        // Done before the base TearDown, in the reverse order of SetUp.
        TPedidoSaidaAtendimentoParaNotaHandle::InstalaEmissao(m_emissaoAnterior);
        TPedidoSaidaAtendimentoParaNotaHandle::Hooks = m_hooksAnteriores;
        AtendimentoTest::TearDown();
    }

    // Serves every released order and builds its notes on the series.
    void Gera(TPedidoSaidaAtendimentoHandle& handle, const QString& serie = QStringLiteral("1"))
    {
        // The search loads the released orders into the handle; GeraItensNotas builds the notes
        // from what the search loaded, so the two calls must come in this order.
        handle.PesquisarPedidos();
        handle.GeraItensNotas(serie);
    }

    // The item quantities of each note, "5|3|2" for three notes of one item.
    static QString Quantidades(TPedidoSaidaAtendimentoParaNotaHandle& notas)
    {
        QStringList porNota;
        // Each note gives one group of item quantities joined by spaces, and the groups are joined
        // by '|'; a note of three items followed by a note of one reads "1 1 1|1".
        for (int n = 0; n < notas.QtdNotas(); ++n) {
            QStringList itens;
            TItemNotaSaida* linhas = notas.Nota(n)->GetItems();
            for (linhas->First(); !linhas->Eof(); linhas->Next())
                itens << linhas->GetFieldAsDecimal(TItemPedidoNota::quantidade).Rescaled(0).ToString();
            porNota << itens.join(QLatin1Char(' '));
        }
        return porNota.join(QLatin1Char('|'));
    }

    // Puts payment condition 7 with no financial charge on the order, then adds one custom
    // instalment row per (percentage, date) pair.
    void CondicaoCustom(qint64 pedido, std::initializer_list<std::pair<const char*, const char*>> parcelas)
    {
        // Instalment keys are derived from the order key: for order 42 the rows get 421, 422 and
        // 423, so orders with fewer than ten instalments never share a key.
        int chave = int(pedido) * 10;
        QStringList comandos{QStringLiteral("UPDATE PEDIDONOTA SET FK_CONDPAGTO = 7, PERCENCARGOFINAN = 0 "
                                            "WHERE PK_PEDIDONOTA = %1")
                                 .arg(pedido)};
        // The key is incremented before use, so the first instalment gets the order key times ten
        // plus one.
        for (const auto& [percentual, data] : parcelas)
            comandos << QStringLiteral("INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, "
                                       "PERCENTUAL, DATAPAGTO) VALUES (%1, %2, %3, '%4')")
                            .arg(++chave)
                            .arg(pedido)
                            .arg(QString::fromLatin1(percentual), QString::fromLatin1(data));
        m_db.Execute(comandos);
    }

    TEmissaoGravada m_emissao;
    TPedidoSaidaAtendimentoParaNotaHandle::TEmissao* m_emissaoAnterior = nullptr;
    TPedidoSaidaAtendimentoParaNotaHandle::THooks m_hooksAnteriores;
};

// Ten units split 50/30/20 under the one-note-per-instalment preference give quantities 10×50% =
// 5, 10×30% = 3 and 10×20% = 2, and each note must hold only its own instalment and date.
TEST_F(NotasAtendimentoTest, EachCustomInstalmentOfAKindSevenOrderMakesItsOwnNote)
{
    Preferencia(QStringLiteral("GERARUMANFCADACUSTOM = '1'"));
    const qint64 pedido = Pedido({{"P1", "10"}});
    CondicaoCustom(pedido, {{"50", "2026-07-10"}, {"30", "2026-08-10"}, {"20", "2026-09-10"}});
    TPedidoSaidaAtendimentoHandle handle;
    Gera(handle);
    TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
    // ASSERT rather than EXPECT, because the loop below reads three notes by index.
    ASSERT_EQ(notas.QtdNotas(), 3);
    EXPECT_TEXTO(Quantidades(notas), QStringLiteral("5|3|2"));
    QStringList datas;
    for (int n = 0; n < notas.QtdNotas(); ++n) {
        TPedidoNotaCondPagto* parcelas = notas.Nota(n)->GetCondPagtoCustom();
        ASSERT_EQ(parcelas->RecordCount(), 1);
        parcelas->First();
        datas << parcelas->GetFieldAsDateTime(TPedidoNotaCondPagto::datapagto).date().toString(Qt::ISODate);
        EXPECT_EQ(notas.Nota(n)->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), 9);
    }
    EXPECT_EQ(datas, (QStringList{"2026-07-10", "2026-08-10", "2026-09-10"}));
}

// No one-note-per-instalment preference is set here, so the three instalments stay on a single
// note.
TEST_F(NotasAtendimentoTest, CustomInstalmentsAddUpToTheNoteToTheCent)
{
    // The third value of the item is its price: one unit at 100.01 gives a note total of 100.01.
    const qint64 pedido = Pedido({{"P1", "1", "100.01"}});
    CondicaoCustom(pedido, {{"33.33", "2026-07-10"}, {"33.33", "2026-08-10"}, {"33.34", "2026-09-10"}});
    TPedidoSaidaAtendimentoHandle handle;
    Gera(handle);
    ASSERT_EQ(handle.ParaNota()->QtdNotas(), 1);
    TNotaSaida* nota = handle.ParaNota()->Nota(0);
    const TKxDecimal total = nota->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    ASSERT_EQ(total, Dec("100.01"));
    QStringList valores;
    TPedidoNotaCondPagto* parcelas = nota->GetCondPagtoCustom();
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        valores << parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor).Rescaled(2).ToString();
    // 33.33% of 100.01 is 33.333…, so the first two instalments are 33.33 each (66.66 in all), and
    // the last takes the remainder, 100.01 − 66.66 = 33.35, not 33.34; the instalments add up to
    // the total to the cent.
    EXPECT_EQ(valores, (QStringList{"33.33", "33.33", "33.35"}));
}

// Client 100 serves orders made without a client; clients 10 and 102 are added so the second case
// can use them.
TEST_F(NotasAtendimentoTest, OrdersShareANoteOnlyWhenEveryPartOfTheKeyMatches)
{
    Cliente(10);
    Cliente(102);
    const struct {
        const char* Caso;
        qint64 Clientes[2];
        const char* Descontos[2];
        int Notas;
    } casos[] = {
        {"same client and terms", {100, 100}, {"3", "3"}, 1},
        {"client 10 with 23 % against client 102 with 3 %", {10, 102}, {"23", "3"}, 2},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        // Every order left by the previous case is moved to status 4 before the two new orders are
        // made, so the search of each case finds only its own pair; the note counts of both cases
        // rely on this.
        m_db.Execute({"UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 4"});
        for (int i = 0; i < 2; ++i) {
            // Two orders of one unit at 50 for the case's clients, each then given the case's
            // discount on its header.
            const qint64 pedido = Pedido({{"P2", "1", "50"}}, caso.Clientes[i]);
            m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET PERCDESCONTO = %1 WHERE PK_PEDIDONOTA = %2")
                              .arg(QString::fromLatin1(caso.Descontos[i]))
                              .arg(pedido)});
        }
        TPedidoSaidaAtendimentoHandle handle;
        Gera(handle);
        EXPECT_EQ(handle.ParaNota()->QtdNotas(), caso.Notas);
    }
}

// RESPQTITENSPORNF switches on the item limit per note and QTDITENSNOTA sets it to 3; for client
// 100 the limit applies only while RECEBEEMAILRESUMOFAT is '1': seven items become 3 + 3 + 1,
// otherwise one note of seven.
TEST_F(NotasAtendimentoTest, NotesSplitByItemCountEachCarryTheirOrdersSalesmenAndNumbers)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET RESPQTITENSPORNF = '1'",
                  "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, RECEBEEMAILRESUMOFAT) VALUES (100, '1')"});
    Preferencia(QStringLiteral("QTDITENSNOTA = 3"));
    const struct {
        const char* Resumo;
        const char* Quantidades;
    } casos[] = {{"1", "1 1 1|1 1 1|1"}, {"0", "1 1 1 1 1 1 1"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Resumo);
        // Earlier orders go to status 4 and the client's flag takes this case's value before the
        // new order is made.
        m_db.Execute({"UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 4",
                      QStringLiteral("UPDATE ALLCLIFORCONFIG SET RECEBEEMAILRESUMOFAT = '%1'")
                          .arg(QString::fromLatin1(caso.Resumo))});
        const qint64 pedido = Pedido({{"P2", "1"}, {"P2", "1"}, {"P2", "1"}, {"P2", "1"}, {"P2", "1"}, {"P2", "1"},
                                      {"P2", "1"}});
        // The salesman row reuses the order key as its own key, so each case's row has a key of
        // its own; every note split from the order must carry this one salesman.
        m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, "
                                     "FK_VENDEDOR, ESCOPOCOMISSAO, PERCCOMISSAO) VALUES (%1, %1, 200, '0', 3)")
                          .arg(pedido),
                      QStringLiteral("UPDATE PEDIDO SET SEUPEDIDO = 'OC-7' WHERE PK_PEDIDONOTA = %1").arg(pedido)});
        // The order number is read before generating so each note's own order number can be
        // compared with it.
        const QString numero = Texto(QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(pedido));
        TPedidoSaidaAtendimentoHandle handle;
        Gera(handle);
        TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
        EXPECT_TEXTO(Quantidades(notas), QString::fromLatin1(caso.Quantidades));
        for (int n = 0; n < notas.QtdNotas(); ++n) {
            SCOPED_TRACE(n);
            TNotaSaida* nota = notas.Nota(n);
            EXPECT_EQ(nota->GetVendedores()->RecordCount(), 1);
            EXPECT_TEXTO(nota->GetFieldAsString(TNotaSaida::nossoPedido), numero);
            EXPECT_TEXTO(nota->GetFieldAsString(TNotaSaida::seuPedido), QStringLiteral("OC-7"));
        }
    }
}

// The general configuration is read once per run: a change made between two
// runs is seen by the second.
TEST_F(NotasAtendimentoTest, AConfigurationChangeBetweenRunsIsSeenByTheNextRun)
{
    // The client flag and a limit of 2 stay fixed; only RESPQTITENSPORNF changes between runs. No
    // order is moved out, so each run serves the same three-item order.
    m_db.Execute({"INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, RECEBEEMAILRESUMOFAT) VALUES (100, '1')"});
    Preferencia(QStringLiteral("QTDITENSNOTA = 2"));
    Pedido({{"P2", "1"}, {"P2", "1"}, {"P2", "1"}});
    const struct {
        const char* Limita;
        const char* Quantidades;
    } casos[] = {{"1", "1 1|1"}, {"0", "1 1 1"}, {"1", "1 1|1"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Limita);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET RESPQTITENSPORNF = '%1'")
                          .arg(QString::fromLatin1(caso.Limita))});
        TPedidoSaidaAtendimentoHandle handle;
        Gera(handle);
        EXPECT_TEXTO(Quantidades(*handle.ParaNota()), QString::fromLatin1(caso.Quantidades));
    }
}

// Each order of a run lends its client to the next while they are the same:
// a note of another client's order still carries that client.
TEST_F(NotasAtendimentoTest, EachNoteOfARunCarriesItsOwnOrdersClient)
{
    // Orders of clients 100, 300, 300, 100, each kept out of grouping so each gets a note of its
    // own.
    Cliente(300);
    const qint64 clientes[] = {100, 300, 300, 100};
    QList<qint64> pedidos;
    for (const qint64 cliente : clientes)
        pedidos << Pedido({{"P2", "1"}}, cliente);
    TPedidoSaidaAtendimentoHandle handle;
    handle.PesquisarPedidos();
    for (const qint64 pedido : std::as_const(pedidos)) {
        // ASSERT so the edit below cannot land on another order when the cursor cannot reach this
        // one.
        ASSERT_TRUE(VaiParaPedido(handle, pedido));
        handle.Pedidos()->Edit();
        handle.Pedidos()->FieldByName(QStringLiteral("Agrupado"))->SetAsString(QStringLiteral("N"));
        handle.Pedidos()->Post();
    }
    // Only the search was run above, so generation is called directly, on series 1.
    handle.GeraItensNotas(QStringLiteral("1"));
    TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
    ASSERT_EQ(notas.QtdNotas(), 4);
    QStringList lidos;
    QStringList esperados;
    TKxDataSet* linhas = notas.Notas();
    linhas->First();
    // The dataset cursor moves with the index, so row n of Notas() is read together with note n.
    for (int n = 0; n < notas.QtdNotas(); ++n, linhas->Next()) {
        TNotaSaida* nota = notas.Nota(n);
        const qint64 cliente = nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
        lidos << QStringLiteral("%1 %2 %3")
                     .arg(cliente)
                     .arg(nota->GetCliFor()->GetFieldAsLargeInt(TCliForGeneric::pk_clifor))
                     .arg(linhas->FieldByName(QStringLiteral("nome"))->AsString().trimmed());
        // For each note: the key on its header, the key of its loaded client and the name on its
        // list row must all belong to the same client.
        esperados << QStringLiteral("%1 %1 %2")
                         .arg(cliente)
                         .arg(Texto(QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = %1").arg(cliente)));
    }
    EXPECT_EQ(lidos, esperados);
    QList<qint64> porNota;
    for (int n = 0; n < notas.QtdNotas(); ++n)
        porNota << notas.Nota(n)->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    // Sorted because the test fixes which clients the notes carry, not the order of the notes.
    std::sort(porNota.begin(), porNota.end());
    EXPECT_EQ(porNota, (QList<qint64>{100, 100, 300, 300}));
}

TEST_F(NotasAtendimentoTest, EveryNoteOfAnIndexedOrderIsConvertedByTheIndex)
{
    // Index 'US' is worth 5 on the current date; UPDATE OR INSERT … MATCHING replaces value row 1
    // if it already exists instead of failing on a duplicate key.
    m_db.Execute({"UPDATE CONFIGGERAL SET RESPQTITENSPORNF = '1'",
                  "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, RECEBEEMAILRESUMOFAT) VALUES (100, '1')",
                  "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('US', 'DOLAR')",
                  "UPDATE OR INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (1, 'US', CURRENT_DATE, 5) MATCHING (PK_VLRINDICE)"});
    Preferencia(QStringLiteral("QTDITENSNOTA = 1"));
    // Two items priced 2 and 3; with one item per note the order becomes two notes.
    const qint64 pedido = Pedido({{"P2", "1", "2"}, {"P2", "1", "3"}});
    m_db.Execute({QStringLiteral("UPDATE PEDIDO SET FK_INDICE = 'US' WHERE PK_PEDIDONOTA = %1").arg(pedido),
                  QStringLiteral("UPDATE PEDIDONOTA SET VLRFRETE = 10 WHERE PK_PEDIDONOTA = %1").arg(pedido)});
    TPedidoSaidaAtendimentoHandle handle;
    Gera(handle);
    TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
    ASSERT_EQ(notas.QtdNotas(), 2);
    QStringList valores;
    for (int n = 0; n < notas.QtdNotas(); ++n) {
        TNotaSaida* nota = notas.Nota(n);
        nota->GetItems()->First();
        valores << nota->GetItems()->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).Rescaled(0).ToString() + "/"
                + nota->GetFieldAsDecimal(TPedidoNota::vlrFrete).Rescaled(0).ToString();
    }
    // Unit prices 2 × 5 = 10 and 3 × 5 = 15, and each note carries the order's whole freight
    // converted: 10 × 5 = 50.
    EXPECT_EQ(valores, (QStringList{"10/50", "15/50"}));
}

TEST_F(NotasAtendimentoTest, ANoteOfSeveralOrdersKeepsNoCustomerReferenceAndEachSalesmanOnce)
{
    // Two orders of client 100 with nothing keeping them apart, so they share one note.
    QList<qint64> pedidos{Pedido({{"P2", "1"}}), Pedido({{"P2", "2"}})};
    for (const qint64 pedido : pedidos)
        m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, "
                                     "FK_VENDEDOR, ESCOPOCOMISSAO, PERCCOMISSAO) VALUES (%1, %1, 200, '0', 3)")
                          .arg(pedido),
                      QStringLiteral("UPDATE PEDIDO SET SEUPEDIDO = 'OC-%1' WHERE PK_PEDIDONOTA = %1").arg(pedido)});
    TPedidoSaidaAtendimentoHandle handle;
    Gera(handle);
    ASSERT_EQ(handle.ParaNota()->QtdNotas(), 1);
    TNotaSaida* nota = handle.ParaNota()->Nota(0);
    // References that differ between the orders leave the shared note with an empty reference, and
    // salesman 200 appears once although both orders name him.
    EXPECT_TEXTO(nota->GetFieldAsString(TNotaSaida::seuPedido), QString());
    EXPECT_EQ(nota->GetVendedores()->RecordCount(), 1);
}

// The item history is read once per run, yet each order's notes carry their
// own order's text, and an order without one keeps its item descriptions.
TEST_F(NotasAtendimentoTest, EachNoteTakesTheItemHistoryOfItsOwnOrder)
{
    m_db.Execute({"INSERT INTO HISTORICOITEM (PK_HISTORICO, DESCRICAO) VALUES (5, 'SERVICOS PRESTADOS')",
                  "INSERT INTO HISTORICOITEM (PK_HISTORICO, DESCRICAO) VALUES (6, 'MANUTENCAO')"});
    const struct {
        const char* Historico;
        const char* Descricao;
    } casos[] = {{"5", "SERVICOS PRESTADOS"}, {"NULL", "Produto P2"}, {"6", "MANUTENCAO"}, {"5", "SERVICOS PRESTADOS"}};
    QStringList esperadas;
    qint64 cliente = 10;
    for (const auto& caso : casos) {
        // A client each: a note each, in the order of the clients.
        Cliente(cliente);
        // Post-increment: the order uses the current client and the next case gets the next one,
        // 10 to 13.
        const qint64 pedido = Pedido({{"P2", "1"}}, cliente++);
        // The text is put into the SQL unquoted, so "NULL" leaves the order without a history and
        // its item keeps the product description.
        m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_HISTORICOITEM = %1 WHERE PK_PEDIDONOTA = %2")
                          .arg(QString::fromLatin1(caso.Historico))
                          .arg(pedido)});
        esperadas << QString::fromLatin1(caso.Descricao);
    }
    TPedidoSaidaAtendimentoHandle handle;
    Gera(handle);
    TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
    ASSERT_EQ(notas.QtdNotas(), 4);
    QStringList descricoes;
    for (int n = 0; n < notas.QtdNotas(); ++n) {
        notas.Nota(n)->GetItems()->First();
        descricoes << notas.Nota(n)->GetItems()->GetFieldAsString(TItemPedidoNota::descricao).trimmed();
    }
    EXPECT_EQ(descricoes, esperadas);
}

// Fixture for saving and issuing; m_pedidos holds the keys of the orders made by TresNotas.
class SalvaNotasTest : public NotasAtendimentoTest {
protected:
    // Three orders the user keeps out of grouping: a note each.
    void TresNotas(TPedidoSaidaAtendimentoHandle& handle)
    {
        // Three orders of four units of P2, twelve units in all.
        for (int i = 0; i < 3; ++i)
            m_pedidos << Pedido({{"P2", "4"}});
        handle.PesquisarPedidos();
        TKxDataSet* pedidos = handle.Pedidos();
        // Every listed order is marked not grouped before generating; left grouped, the three
        // orders of one client would share a note.
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
            pedidos->Edit();
            pedidos->FieldByName(QStringLiteral("Agrupado"))->SetAsString(QStringLiteral("N"));
            pedidos->Post();
        }
        handle.GeraItensNotas(QStringLiteral("1"));
        ASSERT_EQ(handle.ParaNota()->QtdNotas(), 3);
    }

    // Total delivered quantity over every schedule row as integer text; COALESCE makes a row with
    // no delivery count as 0.
    QString Entregue()
    {
        return Texto(QStringLiteral("SELECT CAST(SUM(COALESCE(IPE.QUANTENTREGUE, 0)) AS INTEGER) "
                                    "FROM ITEMPROGRAMACAOENTREGA IPE"));
    }

    QList<qint64> m_pedidos;
};

TEST_F(SalvaNotasTest, AFailureAtTheThirdNoteSavesNoneAndBooksNoScheduleThenARetrySavesAll)
{
    // A trigger refuses, with a database exception, any note inserted with reference 'FALHA', so
    // the third note can be made to fail after the first two were written.
    m_db.Execute({"CREATE EXCEPTION E_NOTA_RECUSADA 'nota recusada'",
                  "CREATE TRIGGER T_RECUSA_NOTA FOR NOTASAIDA BEFORE INSERT AS BEGIN "
                  "IF (NEW.REFERENCIA = 'FALHA') THEN EXCEPTION E_NOTA_RECUSADA; END"});
    TPedidoSaidaAtendimentoHandle handle;
    TresNotas(handle);
    TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
    // Building the notes delivers nothing; only saving books the schedule.
    EXPECT_TEXTO(Entregue(), QStringLiteral("0"));
    TNotaSaida* terceira = notas.Nota(2);
    terceira->Edit();
    terceira->SetFieldAsString(TNotaSaida::referencia, QStringLiteral("FALHA"));
    terceira->Post();

    // MensagemDe answers "<no exception>" when the call does not throw, so any other text means
    // the save failed.
    EXPECT_NE(MensagemDe([&] { notas.SalvaNotas(); }), QStringLiteral("<no exception>"));
    // The first two notes were inserted before the third failed, yet none remains: the save keeps
    // all or nothing, links and schedule included.
    EXPECT_EQ(Conta(QStringLiteral("NOTASAIDA")), 0);
    EXPECT_EQ(Conta(QStringLiteral("ITEMPROGENTREGANOTALINK")), 0);
    EXPECT_TEXTO(Entregue(), QStringLiteral("0"));

    // Clearing the reference on the same, already built notes lets the retry go through without
    // building again.
    terceira->Edit();
    terceira->SetFieldAsString(TNotaSaida::referencia, QString());
    terceira->Post();
    EXPECT_TEXTO(MensagemDe([&] { notas.SalvaNotas(); }), QStringLiteral("<no exception>"));
    EXPECT_EQ(Conta(QStringLiteral("NOTASAIDA NS INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = NS.PK_PEDIDONOTA) "
                                    "WHERE NS.FK_NOTASAIDASTATUS = 9 AND N.FK_SERIENOTA = '1'")), 3);
    EXPECT_EQ(Conta(QStringLiteral("ITEMPROGENTREGANOTALINK")), 3);
    // 12 is the three orders of four units each, now all delivered.
    EXPECT_TEXTO(Entregue(), QStringLiteral("12"));
}

// Three notes of one order (its 50/30/20 instalments, 5, 3 and 2 of one item)
// saved together: each note links and books the schedule as the notes before
// it left it, so no row is booked twice and what the schedule cannot hold
// becomes excess rows.
TEST_F(SalvaNotasTest, NotesOfOneOrderSavedTogetherBookItsScheduleOneAfterAnother)
{
    const struct {
        const char* Caso;
        int Programado;
        const char* Linhas;  // quantity, delivered, finished, excess of each schedule row
        const char* Links;   // quantity of each link, note by note
    } casos[] = {
        {"schedule holds it all", 10, "10 10 1 0", "5 / 3 / 2"},
        {"schedule of 6", 6, "6 6 1 0|2 2 1 1|2 2 1 1", "5 / 1|2 / 2"},
    };
    Preferencia(QStringLiteral("GERARUMANFCADACUSTOM = '1'"));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        // Orders from the previous case go to status 4 so this case serves only its new order.
        m_db.Execute({"UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 4"});
        const qint64 pedido = Pedido({{"P2", "10"}});
        CondicaoCustom(pedido, {{"50", "2026-07-10"}, {"30", "2026-08-10"}, {"20", "2026-09-10"}});
        // Subquery text for the order's item, put into the SQL below and into the final schedule
        // query.
        const QString item = QStringLiteral("(SELECT PK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1)")
                                 .arg(pedido);
        m_db.Execute({QStringLiteral("UPDATE ITEMPROGRAMACAOENTREGA SET QUANTIDADE = %1 WHERE FK_ITEMPEDIDONOTA = %2")
                          .arg(caso.Programado)
                          .arg(item)});
        TPedidoSaidaAtendimentoHandle handle;
        Gera(handle);
        TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
        ASSERT_EQ(notas.QtdNotas(), 3);
        EXPECT_TEXTO(MensagemDe([&] { notas.SalvaNotas(); }), QStringLiteral("<no exception>"));

        // Texto gives the columns of a row joined by spaces and the rows joined by '|'. With 6
        // scheduled: note 1 takes 5 of the 6 and leaves 1; note 2 needs 3, takes that 1 and its
        // other 2 become an excess row; note 3's 2 become a second excess row.
        EXPECT_TEXTO(Texto(QStringLiteral("SELECT CAST(QUANTIDADE AS INTEGER), CAST(QUANTENTREGUE AS INTEGER), "
                                          "FINALIZADO, EXCEDENTE FROM ITEMPROGRAMACAOENTREGA WHERE FK_ITEMPEDIDONOTA = "
                                          "%1 ORDER BY PK_ITEMPROGRAMACAOENTREGA")
                               .arg(item)),
                     QString::fromLatin1(caso.Linhas));
        QStringList links;
        for (int n = 0; n < notas.QtdNotas(); ++n) {
            const qint64 nota = notas.Nota(n)->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
            links << Texto(QStringLiteral("SELECT CAST(L.QUANTENTREGUE AS INTEGER) FROM ITEMPROGENTREGANOTALINK L "
                                          "INNER JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) "
                                          "WHERE I.FK_PEDIDONOTA = %1 ORDER BY L.FK_ITEMPROGRAMACAOENTREGA")
                                .arg(nota));
        }
        // Within a note the link quantities are joined by '|' in schedule row order, and the notes
        // by " / ": "5 / 1|2 / 2".
        EXPECT_TEXTO(links.join(QStringLiteral(" / ")), QString::fromLatin1(caso.Links));
    }
}

// The save books on the order object its notes were built from while nobody
// committed a change to the order's rows since; after any change it reads
// the order again, and books the schedule as it then stands.
TEST_F(SalvaNotasTest, AChangeToTheOrderAfterItsNotesWereBuiltIsWhatTheSaveBooksFrom)
{
    const struct {
        const char* Caso;
        QStringList Mudancas;  // %1 the order item
        bool LidoDeNovo;
        const char* Linhas;    // quantity, delivered, finished, excess of each schedule row
    } casos[] = {
        {"nothing changed", {}, false, "4 4 1 0"},
        {"partly delivered elsewhere",
         {"UPDATE ITEMPROGRAMACAOENTREGA SET QUANTENTREGUE = 3 WHERE FK_ITEMPEDIDONOTA = %1"}, true,
         "4 4 1 0|3 3 1 1"},
        {"schedule split in two",
         {"UPDATE ITEMPROGRAMACAOENTREGA SET QUANTIDADE = 2 WHERE FK_ITEMPEDIDONOTA = %1",
          "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, FINALIZADO, "
          "EXCEDENTE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (%1 + 900000, 2, 0, '0', '0', '2099-01-01', %1)"},
         true, "2 2 1 0|2 2 1 0"},
        {"item written again", {"UPDATE ITEMPEDIDO SET QUANTFATURADA = 0 WHERE PK_ITEMPEDIDONOTA = %1"}, true, "4 4 1 0"},
    };
    // The tracer's state is kept to restore after the save, so tracing stays as it was for other
    // code.
    TKxTracer* tracer = GetTracer();
    const bool tracerAtivo = tracer->Active;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        m_db.Execute({"UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 4"});
        const qint64 pedido = Pedido({{"P2", "4"}});
        const qint64 item = ItemDoPedido(pedido);
        TPedidoSaidaAtendimentoHandle handle;
        Gera(handle);
        TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
        ASSERT_EQ(notas.QtdNotas(), 1);
        QStringList mudancas;
        for (const QString& mudanca : caso.Mudancas)
            mudancas << mudanca.arg(item);
        m_db.Execute(mudancas);

        // Cleared before and after, and switched on only around the save, so only the save's own
        // queries are counted.
        tracer->Clear();
        tracer->Active = true;
        const QString mensagem = MensagemDe([&] { notas.SalvaNotas(); });
        tracer->Active = tracerAtivo;
        // A line containing "FROM PEDIDOSAIDA T1" is taken as a read of the order; any such line
        // counts as reading it again.
        const qsizetype leituras = tracer->Lines().filter(QStringLiteral("FROM PEDIDOSAIDA T1")).size();
        tracer->Clear();
        EXPECT_TEXTO(mensagem, QStringLiteral("<no exception>"));
        // "item written again" leaves the schedule as it was, yet the write alone is enough to
        // make the save read the order again.
        EXPECT_EQ(leituras > 0, caso.LidoDeNovo);
        EXPECT_TEXTO(Texto(QStringLiteral("SELECT CAST(QUANTIDADE AS INTEGER), CAST(QUANTENTREGUE AS INTEGER), "
                                          "FINALIZADO, EXCEDENTE FROM ITEMPROGRAMACAOENTREGA WHERE FK_ITEMPEDIDONOTA = "
                                          "%1 ORDER BY PK_ITEMPROGRAMACAOENTREGA")
                               .arg(item)),
                     QString::fromLatin1(caso.Linhas));
    }
}

// Any committed write to a row the order object reads, in any of its
// tables, changes the order's signature; nothing else does.
TEST_F(SalvaNotasTest, TheSignatureOfAnOrderChangesWithEveryWriteToItsRows)
{
    const qint64 pedido = Pedido({{"P2", "4"}});
    const qint64 outro = Pedido({{"P2", "2"}});
    const qint64 item = ItemDoPedido(pedido);
    const qint64 itemOutro = ItemDoPedido(outro);
    const struct {
        const char* Caso;
        const char* Escrita;  // %1 the order, %2 its item, %3 another order, %4 the other's item
        bool Muda;
    } casos[] = {
        {"another order's header", "UPDATE PEDIDONOTA SET PERCDESCONTO = 0 WHERE PK_PEDIDONOTA = %3", false},
        {"header, same values", "UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = FK_PEDIDOSAIDASTATUS WHERE PK_PEDIDONOTA = %1",
         true},
        {"item", "UPDATE ITEMPEDIDONOTA SET DESCRICAO = 'OUTRA' WHERE PK_ITEMPEDIDONOTA = %2", true},
        {"message added", "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, MENSAGEM) "
                          "VALUES (%1 + 900000, %1, 'NOVA')", true},
        {"schedule row removed", "DELETE FROM ITEMPROGRAMACAOENTREGA WHERE FK_ITEMPEDIDONOTA = %2", true},
        // Tables read through the same parent row share one walk to it.
        {"instalment added", "INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, PERCENTUAL) "
                             "VALUES (%1 + 900000, %1, 100)", true},
        {"item cost centre added", "INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                                   "VALUES (%2 + 900000, %2, 1)", true},
        {"item copy link added", "INSERT INTO ITEMLINK (PK_ITEMLINK, FK_ORIGEM) VALUES (%2 + 900000, %2)", true},
        {"another order's item cost centre", "INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_ITEMPEDIDONOTA, "
                                             "QUANTIDADE) VALUES (%4 + 900000, %4, 1)", false},
        {"another order's instalment", "INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, "
                                       "PERCENTUAL) VALUES (%3 + 900000, %3, 100)", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        // Read before each write; every case runs on the order as earlier cases left it, so each
        // write is compared with the one before it.
        const QString antes = assinaturapedido::Le(pedido);
        ASSERT_FALSE(antes.isEmpty());
        // replace is used instead of arg because a case uses only some of the four placeholders,
        // and arg would give a missing placeholder's value to the next one present; keys written
        // as key + 900000 are computed by the database.
        m_db.Execute({QString::fromLatin1(caso.Escrita)
                          .replace(QLatin1String("%1"), QString::number(pedido))
                          .replace(QLatin1String("%2"), QString::number(item))
                          .replace(QLatin1String("%3"), QString::number(outro))
                          .replace(QLatin1String("%4"), QString::number(itemOutro))});
        EXPECT_EQ(assinaturapedido::Le(pedido) != antes, caso.Muda);
    }
    // An order key that was never created has an empty signature.
    EXPECT_TRUE(assinaturapedido::Le(pedido + 1000).isEmpty());
}

TEST_F(SalvaNotasTest, IssuingGoesNoteByNoteAndAnNFeSeriesOnlyOpensTheSendingScreen)
{
    TPedidoSaidaAtendimentoParaNotaHandle vazio;
    // A handle with no notes refuses both issuing and saving with the same message.
    EXPECT_TEXTO(MensagemDe([&] { vazio.ImprimeNotas(); }), QStringLiteral("-Não existe notas para salvar!"));
    EXPECT_TEXTO(MensagemDe([&] { vazio.SalvaNotas(); }), QStringLiteral("-Não existe notas para salvar!"));

    TPedidoSaidaAtendimentoHandle handle;
    TresNotas(handle);
    TPedidoSaidaAtendimentoParaNotaHandle& notas = *handle.ParaNota();
    // The notes are saved first, so they have the keys the recorder will be handed.
    notas.SalvaNotas();
    QList<qint64> chaves;
    for (int n = 0; n < notas.QtdNotas(); ++n)
        chaves << notas.Nota(n)->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    notas.ImprimeNotas();
    // Issuing hands every note to the issue object, one by one, in note order.
    EXPECT_EQ(m_emissao.Notas, chaves);

    m_emissao.Notas.clear();
    // Every saved note is moved in the database to series 55; issuing then goes by that stored
    // series, not the series 1 the notes were built on.
    m_db.Execute({"UPDATE NOTA SET FK_SERIENOTA = '55'"});
    QList<qint64> enviadas;
    // The hook records the note key it is given instead of opening the sending screen; TearDown
    // puts the earlier hooks back.
    TPedidoSaidaAtendimentoParaNotaHandle::Hooks.AbreEnvioNFe = [&](qint64 nota) { enviadas << nota; };
    notas.ImprimeNotas();
    // On series 55 only the first note's key reaches the hook, and the issue object gets no note
    // at all.
    EXPECT_EQ(enviadas, QList<qint64>{chaves.first()});
    EXPECT_TRUE(m_emissao.Notas.isEmpty());
}

} // namespace
} // namespace notasatendimento_test
