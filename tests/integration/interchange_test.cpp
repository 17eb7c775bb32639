// The outside order system's orders turned into notes: the waiting orders
// listed from the staging database, the note built from an order with the
// complement's defaults, saved only when confirmed and with only its own
// staging row marked read; and the deletion of one waiting order.
#include "../documents/documentos_fixture.h"
#include "../invoicing/zizirar_fixture.h"

#include "notasaidainteghandle.h"

#include "itemnotasaida.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "nota.h"
#include "notasaida.h"
#include "pedidonotamensagem.h"

namespace {

// Builds an order document for the importer. codref carries the client's reference and ordemVenda
// the order number, followed by the given item elements. A trailing unrelated element is added
// that the reader must skip. For example, Pedido("C100", "12", {}) gives a pedido with codref
// C100, ordemVenda 12 and no items.
QString Pedido(const char* referencia, const char* ordem, const QString& itens)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><pedido><codref value=\"%1\"/>"
                          "<ordemVenda value=\"%2\"/>%3<outro value=\"x\"/></pedido></root>")
        .arg(QString::fromLatin1(referencia), QString::fromLatin1(ordem), itens);
}

// Every test starts from the same data: clients 100 and 101 with references C100 and C101,
// products P1 and P2, and the operation's default formulas. It also holds one active complement
// (row 1) linked by PEDIDONOTACOMPLEMENTOLINK, whose defaults the generated note is checked
// against.
class InterchangeTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        // Client 101 is a person (TIPOPESSOA 'F'), so its items take the operation's person
        // formula PF; client 100 takes M1. The complement gives payment condition 1, series '1',
        // physical operation 7 and carrier 100, which the conversion test expects back on the
        // note.
        m_db.Execute({
            "UPDATE ALLCLIFOR SET REFERENCIA = 'C100' WHERE PK_CLIFOR = 100",
            "UPDATE ALLENDCLIFOR SET ENTREGA = '1', FATURAMENTO = '1' WHERE PK_ENDCLIFOR = 1001",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, REFERENCIA) VALUES (101, 'MARIA', '1', 'F', 'C101')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, FATURAMENTO, ENDDEFAULT, "
            "ENDERECO, FK_UF) VALUES (1011, 101, 1, '1', '1', '1', '1', 'RUA DELA', 'MG')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADEVENDA) VALUES ('P1', 'PARAFUSO', "
            "'PARAFUSO', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, FK_UNIDADEVENDA) VALUES ('P2', 'PORCA', "
            "'PORCA', 'UN', 'UN')",
            // The order brings no prices: the note screen or its price table gives them.
            "UPDATE FATPRODUTO SET PERMITEVALORZERO = '1'",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (7, 'SAIDA', 1)",
            "UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE) VALUES ('1', 'SERIE UM', '1') "
            "MATCHING (PK_SERIENOTA)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN) VALUES ('PF', 'PESSOA FISICA', 7)",
            "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1'",
            // The operation's default formulas: M1 for companies, PF for persons.
            "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1', VENDA = '1' WHERE PK_OPERNOTA = 1",
            "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (1, 1, 'M1', 'PF')",
            "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, "
            "FK_SERIENOTA, DESDOBRAMENTOIPI, FK_MACRO, FK_OPERFISICA, FK_TRANSP, FK_MACROPESFISICA, ATIVO) "
            "VALUES (1, 1, 1, '1', '0', 'M1', 7, 100, 'PF', 1)",
            "INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, IDLINK, "
            "TIPOLINK) VALUES (1, 1, 1, 1)",
        });
        // TelaNota is static and some tests replace it with a lambda. The previous value is saved
        // here and put back in TearDown, so a replaced screen never leaks into a later test.
        m_telaAnterior = TNotaSaidaIntegHandle::TelaNota;
    }

    void TearDown() override { TNotaSaidaIntegHandle::TelaNota = m_telaAnterior; }

    // Reads the first column of the first row as an integer; the tests use it only for COUNT(*)
    // queries.
    qint64 Conta(const char* sql)
    {
        return kxsql::Select(m_db.Connection(), QString::fromLatin1(sql)).value(0).value(0).toLongLong();
    }

    // Each Insere call takes the XML text, the row's origin, a kind and a time. As the tests
    // check, origin 1 means waiting and 0 means read, and kind 20 marks a row posted by this
    // system.
    TZizirarTeste m_staging;
    TNotaSaidaIntegHandle::TTelaNota m_telaAnterior;
};

// Only waiting rows of kind 10 are expected: the read row (origin 0) and the kind 20 row stay out.
// The list runs newest first: order 5 at +240s, 12 at +60s, then 77 at base.
TEST_F(InterchangeTest, WaitingOrdersAreListedWithNumberReferenceAndClient)
{
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0));
    m_staging.Insere(Pedido("C101", "77", {}), 1, 10, base);
    m_staging.Insere(Pedido("C100", "12", {}), 1, 10, base.addSecs(60));
    m_staging.Insere(Pedido("C100", "13", {}), 0, 10, base.addSecs(120));        // read
    m_staging.Insere(QStringLiteral("<NotaVenda/>"), 1, 20, base.addSecs(180));  // posted by this system
    // No client has the reference SEM, so the order still appears but with an empty name, giving
    // the line "5 SEM ".
    m_staging.Insere(Pedido("SEM", "5", {}), 1, 10, base.addSecs(240));
    TNotaSaidaIntegHandle handle;
    handle.CarregaPendentes();
    TKxDataSet* lista = handle.Pendentes();
    QStringList linhas;
    // The name is trimmed so that a listed order without a client ends in a bare space, as in "5
    // SEM ".
    for (lista->First(); !lista->Eof(); lista->Next())
        linhas << lista->FieldByName(QStringLiteral("origem"))->AsString() + QLatin1Char(' ') +
                      lista->FieldByName(QStringLiteral("codref"))->AsString() + QLatin1Char(' ') +
                      lista->FieldByName(QStringLiteral("nome"))->AsString().trimmed();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("5 SEM "), QStringLiteral("12 C100 CLIENTE"),
                                   QStringLiteral("77 C101 MARIA")}));
}

// C100 is a company client, so its items get the company formula M1; C101 is a person, so they get
// PF.
TEST_F(InterchangeTest, OrderBecomesANoteWithTheComplementsDefaults)
{
    // Each case pairs a reference with the client it must resolve to and the formula its items
    // must get.
    const struct {
        const char* Referencia;
        qint64 Cliente;
        const char* Formula;
    } casos[] = {{"C100", 100, "M1"}, {"C101", 101, "PF"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Referencia);
        auto nota = TNotaSaidaIntegHandle::GeraNotaSaida(
            Pedido(caso.Referencia, "4711",
                   QStringLiteral("<item codProduto=\"P1\" quantidade=\"2,5\"/><item codProduto=\"P2\" "
                                  "quantidade=\"3\"/>")));
        EXPECT_EQ(nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor), caso.Cliente);
        EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_empresa), 1);
        EXPECT_EQ(nota->GetFieldAsString(TNota::fk_serieNota).trimmed(), QStringLiteral("1"));
        EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_operNota), 1);
        EXPECT_EQ(nota->GetFieldAsInteger(TNotaSaida::fk_tabPreco), 1);
        EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_condPagto), 1);
        // The complement's carrier 100 fills both the carrier and the redispatch carrier.
        EXPECT_EQ(nota->GetFieldAsInteger(TNota::fk_transp), 100);
        EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_transpRedesp), 100);
        // seuPedido keeps the order number from ordemVenda, 4711, so the saved note can be traced
        // back to its order.
        EXPECT_EQ(nota->GetFieldAsString(TNotaSaida::seuPedido), QStringLiteral("4711"));
        // Exactly one message is added, "Nota Importada" with obs "1" and order 1. The import test
        // then looks for this same row after saving.
        TPedidoNotaMensagem* mensagens = nota->GetMensagens();
        ASSERT_EQ(mensagens->RecordCount(), 1);
        mensagens->First();
        EXPECT_EQ(mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem), QStringLiteral("Nota Importada"));
        EXPECT_EQ(mensagens->GetFieldAsString(TPedidoNotaMensagem::obs), QStringLiteral("1"));
        EXPECT_EQ(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem), 1);
        TItemNotaSaida* itens = nota->GetItems();
        ASSERT_EQ(itens->RecordCount(), 2);
        itens->First();
        EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_produto), QStringLiteral("P1"));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::quantidade), Dec("2.5"));
        // The formula field is compared trimmed, since the code M1 or PF may come back padded.
        EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed(), QString::fromLatin1(caso.Formula));
        EXPECT_EQ(itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica), 7);
        EXPECT_EQ(itens->GetFieldAsInteger(TItemPedidoNota::fk_operNota), 1);
        EXPECT_FALSE(itens->GetFieldAsBoolean(TItemPedidoNota::consumo));
        itens->Next();
        EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_produto), QStringLiteral("P2"));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::quantidade), Dec("3"));
    }
    // No party of that reference: refused by its names, no note.
    EXPECT_EQ(MensagemDe([] { TNotaSaidaIntegHandle::GeraNotaSaida(Pedido("NINGUEM", "4712", {})); }),
              QString::fromUtf8("-Nenhum cliente tem a referência \"NINGUEM\" do pedido 4712."));
}

// Four documents are fed in: text that is not XML, a root without a pedido, a DOCTYPE declaring an
// external entity, and an empty string. Each must either be refused with a '-' message or produce
// nothing.
TEST_F(InterchangeTest, HostileDocumentsAreRefusedPlainly)
{
    for (const QString& xml : {QStringLiteral("nao e xml"), QStringLiteral("<root><outro/></root>"),
                               QStringLiteral("<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                              "<r><pedido><codref value=\"&e;\"/></pedido></r>"),
                               QString()}) {
        SCOPED_TRACE(xml.toStdString());
        const QString mensagem = MensagemDe([&] { TNotaSaidaIntegHandle::GeraNotaSaida(xml); });
        // A leading '-' is the form every refusal message in these tests takes; "<no exception>"
        // is what MensagemDe returns when the call did not throw.
        EXPECT_TRUE(mensagem.startsWith(QLatin1Char('-')) || mensagem == QLatin1String("<no exception>"))
            << mensagem.toStdString();
        // When the document passes without error, LePedido must still see an empty reference, so
        // &e; was not replaced by the file's content.
        if (mensagem == QLatin1String("<no exception>")) {
            // The entity is never read: the reference stays empty.
            EXPECT_TRUE(TNotaSaidaIntegHandle::LePedido(xml).Referencia.isEmpty());
        }
    }
    // A quantity "x" cannot be read as a number, so the whole order must be refused.
    EXPECT_TRUE(MensagemDe([] {
                    TNotaSaidaIntegHandle::GeraNotaSaida(Pedido("C100", "1", QStringLiteral(
                                                                                 "<item codProduto=\"P1\" quantidade=\"x\"/>")));
                }).startsWith(QLatin1Char('-')));
}

// A row used to be marked read (or deleted) by XML LIKE '%' + text + '%', so a
// waiting order whose text contained the imported one was lost with it.
TEST_F(InterchangeTest, ConfirmedOrderIsSavedAndOnlyItsRowMarkedRead)
{
    // One order row plus two look-alikes: an envelope holding the same order text, and "<p>%</p>"
    // whose text is the LIKE wildcard. Only the first may change.
    const QString itens = QStringLiteral("<item codProduto=\"P1\" quantidade=\"2\"/>");
    const QString pedido = Pedido("C100", "12", itens);
    const QString contem = QStringLiteral("<envelope>") + pedido + QStringLiteral("</envelope>");
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0));
    m_staging.Insere(pedido, 1, 10, base);
    m_staging.Insere(contem, 1, 10, base.addSecs(60));
    m_staging.Insere(QStringLiteral("<p>%</p>"), 1, 10, base.addSecs(120));

    // Not confirmed: nothing saved, the row still waits.
    int chamadas = 0;
    // The screen hook stands in for the note screen. Returning 0 means not confirmed, and -1 (set
    // below) confirms; the counter proves the screen was shown exactly once.
    TNotaSaidaIntegHandle::TelaNota = [&](TNotaSaida* nota) {
        ++chamadas;
        EXPECT_EQ(nota->GetFieldAsString(TNotaSaida::seuPedido), QStringLiteral("12"));
        return 0;
    };
    TNotaSaidaIntegHandle handle;
    const qint64 notasAntes = Conta("SELECT COUNT(*) FROM NOTASAIDA");
    // Without confirmation Importa returns false, writes no NOTASAIDA row and leaves every staging
    // row at origin 1.
    EXPECT_FALSE(handle.Importa(pedido));
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM NOTASAIDA"), notasAntes);
    for (const auto& linha : m_staging.Linhas())
        EXPECT_EQ(linha.Origem, 1);

    // Confirmed: the note is saved with its message, only this row is read.
    TNotaSaidaIntegHandle::TelaNota = [](TNotaSaida*) { return -1; };
    // The call runs inside MensagemDe so that a thrown error shows up as a readable message in the
    // ASSERT below.
    const QString erro = MensagemDe([&] { EXPECT_TRUE(handle.Importa(pedido)); });
    ASSERT_EQ(erro.toStdString(), "<no exception>");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM NOTASAIDA"), notasAntes + 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM NOTASAIDA N JOIN PEDIDONOTAMENSAGEM M ON M.FK_PEDIDONOTA = N.PK_PEDIDONOTA "
                    "WHERE N.SEUPEDIDO = '12' AND M.MENSAGEM = 'Nota Importada' AND M.OBS = '1' AND M.ORDEM = 1"),
              1);
    // Rows come back in insertion order: the imported order is now origin 0 and read, while the
    // envelope and the wildcard row still wait.
    const auto linhas = m_staging.Linhas();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0].Origem, 0);
    EXPECT_TRUE(linhas[0].Lida);
    EXPECT_EQ(linhas[1].Origem, 1);
    EXPECT_FALSE(linhas[1].Lida);
    EXPECT_EQ(linhas[2].Origem, 1);
}

// Exclui is given "_", the single-character LIKE wildcard, and the order text whose envelope also
// contains it. Each call must remove only the row whose text is equal.
TEST_F(InterchangeTest, DeleteRemovesThatRowAlone)
{
    const QString pedido = Pedido("C100", "12", {});
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0));
    m_staging.Insere(pedido, 1, 10, base);
    m_staging.Insere(QStringLiteral("<envelope>") + pedido + QStringLiteral("</envelope>"), 1, 10, base.addSecs(60));
    m_staging.Insere(QStringLiteral("_"), 1, 10, base.addSecs(120));
    TNotaSaidaIntegHandle handle;
    handle.CarregaPendentes();
    ASSERT_EQ(handle.Pendentes()->RecordCount(), 3);
    handle.Exclui(QStringLiteral("_"));
    handle.Exclui(pedido);
    // The count falls from 3 to 1 without another CarregaPendentes call, so Exclui also updates
    // the loaded list.
    EXPECT_EQ(handle.Pendentes()->RecordCount(), 1);
    const auto linhas = m_staging.Linhas();
    ASSERT_EQ(linhas.size(), 1);
    // The survivor is the envelope, even though its text contains the deleted order.
    EXPECT_TRUE(linhas[0].Xml.startsWith(QStringLiteral("<envelope>")));
}

TEST_F(InterchangeTest, WithoutAStagingDatabaseTheListIsRefused)
{
    // With the DAO's static Source set to null, listing must fail with exactly the DAO's own
    // message rather than a database error.
    TNotaSaidaIntegDAO::Source = nullptr;
    TNotaSaidaIntegHandle handle;
    EXPECT_EQ(MensagemDe([&] { handle.CarregaPendentes(); }), TNotaSaidaIntegDAO::MsgNaoConfigurada);
}

} // namespace
