// Direct stock postings of internal control lines: the exit check over the
// place lines of an operation, the posting of one line (again, as a transfer
// served by a requisition, with components), and the one-row insert whose
// statement carries its key.
#include "estoque.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Lets GoogleTest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Parses a decimal literal written with '.'; the TryParse result is not checked, and every caller
// passes a valid literal.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Runs the action and returns the message of the EKxError it throws, or "<no exception>" when it
// returns normally; exceptions of other types pass through.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

// Looks the name up among the database's relations; every caller gives the name in upper case.
bool TabelaExiste(const char* nome)
{
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME"),
                          {{QStringLiteral("NOME"), QString::fromLatin1(nome)}})
                .isEmpty();
}

// Places 1 to 4 of company 1. P1 (UN) is kept at 1 (default), 2, 3 and 4 and
// holds 10 at 1 and 5 at 3; NEG may go negative and holds nothing; NODEF is
// kept at 1, not as default; KIT (CX, kept at 1, holding nothing) is made of
// A (2 per kit, KG, 5 at 1) and B (0,5 per kit, MT, 1 at 1); LOTE is
// lot-controlled.
// Operations: 20 exit at 1, 21 exit at 1 and entry at 2, 22 components leave
// 1, 23 the default place leaves, 25 exit at 3 (where NODEF is not kept).
class InternasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The requisitions belong to purchasing; only the columns read here.
        if (!TabelaExiste("RM"))
            m_db.Execute({"CREATE TABLE RM (PK_RM INTEGER NOT NULL PRIMARY KEY, FK_LOCALESTOQUEORIGEM INTEGER, "
                          "FK_LOCALESTOQUEDESTINO INTEGER)"});
        if (!TabelaExiste("RMITEM"))
            m_db.Execute({"CREATE TABLE RMITEM (PK_RMITEM INTEGER NOT NULL PRIMARY KEY, FK_RM INTEGER NOT NULL)"});
        if (!TabelaExiste("RMITEMLINKCTLITEM"))
            m_db.Execute({"CREATE TABLE RMITEMLINKCTLITEM (PK_RMITEMLINKCTLITEM INTEGER NOT NULL PRIMARY KEY, "
                          "FK_CTLITEM INTEGER, FK_RMITEM INTEGER)"});
        QStringList sql;
        // Places 1 to 4, all of company 1.
        for (int local = 1; local <= 4; ++local)
            sql << QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) "
                                  "VALUES (%1, 'LOCAL %1', 1)")
                       .arg(local);
        // NEG has QUANTIDADENEGAT set and LOTE has CONTROLELOTE; the two tree rows make KIT of 2 A
        // and 0.5 B.
        sql << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')"
            << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) "
               "VALUES ('NEG', 'AREIA', 'M3', '1')"
            << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('NODEF', 'ARRUELA', 'UN')"
            << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('KIT', 'KIT', 'CX')"
            << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('A', 'CHAPA', 'KG')"
            << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('B', 'FIO', 'MT')"
            << "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, CONTROLELOTE) "
               "VALUES ('LOTE', 'VACINA', 'UN', '1')"
            << "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
               "VALUES (1, 'KIT', 'A', 1, 2)"
            << "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
               "VALUES (2, 'KIT', 'B', 2, 0.5)";
        // Every pair is active; place 1 is the default of every product except NODEF, which has no
        // default at all, and P1's places 2 to 4 are not default.
        const char* locais[][3] = {
            // product, place, default
            {"P1", "1", "1"}, {"P1", "2", "0"}, {"P1", "3", "0"}, {"P1", "4", "0"}, {"NEG", "1", "1"},
            {"NODEF", "1", "0"}, {"KIT", "1", "1"}, {"A", "1", "1"}, {"B", "1", "1"}, {"LOTE", "1", "1"},
        };
        // Product-place keys run 1 to 10 in table order.
        int chave = 1;
        // The first arg fills %1 with the key, then the three texts fill %2 to %4 in order.
        for (const auto& l : locais)
            sql << QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, "
                                  "FK_LOCALESTOQUE, ESTOQUEDEFAULT, ATIVO) VALUES (%1, '%2', 1, %3, '%4', '1')")
                       .arg(chave++)
                       .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]));
        // Each line key doubles as the FATOPERFISICAADJ key; kind C on operation 22 and kind P on
        // operation 23 match the component and default-place exits described above, N elsewhere.
        const char* operacoes[][5] = {
            // operation, line key, place, type, kind
            {"20", "201", "1", "S", "N"}, {"21", "211", "1", "S", "N"}, {"21", "212", "2", "E", "N"},
            {"22", "221", "1", "S", "C"}, {"23", "231", "1", "S", "P"}, {"25", "251", "3", "S", "N"},
        };
        for (int operacao : {20, 21, 22, 23, 25})
            sql << QStringLiteral("INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) "
                                  "VALUES (%1, 'OP', 1)")
                       .arg(operacao);
        // The five texts fill %1 to %5 in order, and the statement writes %2, the line key, first
        // and %1, the operation, second.
        for (const auto& linha : operacoes)
            sql << QStringLiteral("INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, "
                                  "TIPOLANCAMENTO, TIPOBAIXA) VALUES (%2, %1, %3, '%4', '%5')")
                       .arg(QLatin1String(linha[0]), QLatin1String(linha[1]), QLatin1String(linha[2]),
                            QLatin1String(linha[3]), QLatin1String(linha[4]));
        // Opening balances as entries dated in January, before every document of the tests: 10 of
        // P1 at 1 and 5 at 3, 5 of A and 1 of B at 1.
        const char* saldos[][3] = {{"P1", "1", "10"}, {"P1", "3", "5"}, {"A", "1", "5"}, {"B", "1", "1"}};
        int movimento = 9001;
        // Movement keys start at 9001; %2 takes the product and %3 the place, which the statement
        // writes in the opposite order.
        for (const auto& s : saldos)
            sql << QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                                  "QUANTENTRADA, TIPOLANCAMENTO) VALUES (%1, %3, '%2', '2026-01-02 08:00:00', %4, 'E')")
                       .arg(movimento++)
                       .arg(QLatin1String(s[0]), QLatin1String(s[1]), QLatin1String(s[2]));
        // No automatic transfer operation, so a requisition line follows its own operation until
        // the transfer test sets one.
        sql << "UPDATE FATPREFERENCIA SET FK_OPFISICATRANSFAUTO = NULL WHERE PK_PREFERENCIA = 1";
        m_db.Execute(sql);
        RunTimeSession()->SetCompany(1);
        // The preference was changed by SQL, so it is loaded again into the session company.
        RecarregaPreferencia();
    }

    static void RecarregaPreferencia()
    {
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // One internal control document of the type with one line.
    void CriaLinha(int cabecalho, int linha, const char* tipo, const char* produto, int operacao,
                   const char* quantidade, const char* unitario)
    {
        // The header date, 2026-03-05, is the date the posting test expects on the movements;
        // quantity and unit price go in as SQL literals, and the line's unit is UN whatever the
        // product's.
        m_db.Execute({QStringLiteral("INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, "
                                     "TIPO) VALUES (%1, 1, '2026-03-05', '%2')")
                          .arg(cabecalho)
                          .arg(QLatin1String(tipo)),
                      QStringLiteral("INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, "
                                     "FK_PRODUTO, FK_UNIDADEFISICA, FK_OPERFISICA, QTDEENTREGUE, UNITARIO, DOCUMENTO) "
                                     "VALUES (%1, %2, '%3', 'UN', %4, %5, %6, 'DOC-7')")
                          .arg(linha)
                          .arg(cabecalho)
                          .arg(QLatin1String(produto))
                          .arg(operacao)
                          .arg(QLatin1String(quantidade), QLatin1String(unitario))});
    }

    // The line's movements in key order: "place product unit in out type value parent | description".
    static QStringList Movimentos(int linha)
    {
        // The first eight values are each trimmed, a missing parent shows as '-', and the
        // description follows untrimmed after " | ".
        QStringList linhas;
        for (const kxsql::TRow& r : kxsql::Select(
                 GetDefaultConnection(),
                 QStringLiteral("SELECT FK_LOCALESTOQUE, FK_PRODUTO, FK_UNIDADEFISICA, CAST(QUANTENTRADA AS "
                                "VARCHAR(30)), CAST(QUANTSAIDA AS VARCHAR(30)), TIPOLANCAMENTO, "
                                "CAST(VLRUNITPRODUTO AS VARCHAR(30)), COALESCE(FK_PRODUTOPAI, '-'), DESCRICAO "
                                "FROM FATMOVESTOQUE WHERE FK_CONTROLEINTERNOADJ = :L ORDER BY PK_MOVESTOQUE"),
                 {{QStringLiteral("L"), linha}})) {
            QStringList campos;
            for (int i = 0; i < 8; ++i)
                campos << kxsql::Text(r[i]).trimmed();
            linhas << campos.join(QLatin1Char(' ')) + QStringLiteral(" | ") + kxsql::Text(r[8]);
        }
        return linhas;
    }

    // Posts the line in a transaction of the test's own, committed.
    static void Posta(int linha)
    {
        // Each call runs in its own transaction, committed at once, so every posting stands on its
        // own.
        TKxTransacao transacao;
        TEstoque::GeraMovimentoControleInterno(linha);
        transacao.Commit();
    }

    TKxTestDatabase m_db;
};

TEST_F(InternasTest, ValidaBaixaChecksEveryPlaceTheOperationTouches)
{
    // 3 of P1 reserved at place 1: the free balance there is 7.
    m_db.Execute({"INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) "
                  "VALUES (1, 'P1', 1, 3)"});
    // The refusal message is built from these two pieces around the product and the balance, which
    // is shown with a comma and three decimals.
    const QString curto = QStringLiteral(" não possui quantidade estoque suficiente (");
    const QString fim = QStringLiteral(") para realizar a baixa. \r\n");
    struct Caso {
        const char* Nome;
        const char* Produto;
        int Operacao;
        const char* Quantidade;
        const char* Modo;
        QString Mensagem;
    };
    // The free balance of 7 covers 7 but not 8; the physical balance of 10 covers 8 but not 10.5.
    const QVector<Caso> casos = {
        {"free balance covers", "P1", 20, "7", "D", ""},
        {"short of the free balance", "P1", 20, "8", "D", "O produto P1" + curto + "7,000" + fim},
        {"physical balance ignores reservations", "P1", 20, "8", "F", ""},
        {"short of the physical balance", "P1", 20, "10.5", "F", "O produto P1" + curto + "10,000" + fim},
        {"the entry at 2, holding nothing, needs no balance", "P1", 21, "7", "D", ""},
        {"negative allowed", "NEG", 20, "1000", "D", ""},
        {"place not registered",
         "NODEF",
         25,
         "1",
         "D",
         "A Operação física faz referência ao local de estoque 3, mas este local não está cadastrado no produto "
         "NODEF.\r\n"},
        // Each component against its own share: A needs 5 of its 5, B 1,25 of its 1.
        {"components each, short", "KIT", 22, "2.5", "D", "O produto da árvore B" + curto + "1,000" + fim},
        // The kit itself holds nothing at 1 and is not what leaves.
        {"components each, covered", "KIT", 22, "2", "D", ""},
        {"default place covers", "P1", 23, "7", "D", ""},
        {"default place short", "P1", 23, "9", "D", "O produto P1" + curto + "7,000" + fim},
        {"no default place",
         "NODEF",
         23,
         "1",
         "D",
         "Operação física faz referência ao local de estoque padrão 0, mas este local não está cadastrado no "
         "produto NODEF.\r\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Preset so a passing check has to clear the message, not merely leave it alone.
        QString mensagem = QStringLiteral("anterior");
        const bool ok = TEstoque::ValidaBaixa(QString::fromLatin1(caso.Produto), caso.Operacao,
                                              Dec(caso.Quantidade), mensagem, QString::fromLatin1(caso.Modo));
        EXPECT_EQ(mensagem, caso.Mensagem);
        // The result and the message agree: true exactly when the message ends empty.
        EXPECT_EQ(ok, caso.Mensagem.isEmpty());
    }
}

TEST_F(InternasTest, PostingALineTwiceLeavesOneSet)
{
    CriaLinha(1, 11, "0", "P1", 21, "3", "2.5");
    m_db.Execute({"INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, "
                  "FK_CONTROLEINTERNOADJ) VALUES (77, 'P1', 1, 'CO', '2026-03-05', 11)"});
    // Posting twice must replace the first set of movements rather than add a second.
    Posta(11);
    Posta(11);
    const QStringList esperado = {
        "1 P1 UN 0.000000 3.000000 S 2.5000 - | Controle Interno de Estoque n.1",
        "2 P1 UN 3.000000 0.000000 E 2.5000 - | Controle Interno de Estoque n.1",
    };
    EXPECT_EQ(Movimentos(11), esperado);
    // Place 1 falls from 10 to 7 and place 2 rises from 0 to 3, the same as after a single
    // posting.
    EXPECT_EQ(TEstoque::SaldoProduto("P1", 1, QDate(2026, 3, 31)), Dec("7"));
    EXPECT_EQ(TEstoque::SaldoProduto("P1", 2, QDate(2026, 3, 31)), Dec("3"));
    EXPECT_TRUE(
        kxsql::Select(GetDefaultConnection(), "SELECT 1 FROM FATPRECOMEDIO WHERE PK_PRECOMEDIO = 77").isEmpty());

    const auto linha = kxsql::Select(GetDefaultConnection(),
                                     "SELECT DATA, DOCUMENTO, FK_NOTAFISCAL, FK_RECEBIMENTOFISICOITEM, "
                                     "FK_INVENTARIOADJ, FK_PEDIDOITEM, FK_OSITEM FROM FATMOVESTOQUE "
                                     "WHERE FK_CONTROLEINTERNOADJ = 11");
    ASSERT_EQ(linha.size(), 2);
    const QVariant data = linha[0][0];
    // The date may come back as the library's timestamp type or as a QDateTime; either way it must
    // be the header date at midnight.
    EXPECT_EQ(data.userType() == qMetaTypeId<TKxTimeStamp>() ? data.value<TKxTimeStamp>().ToDateTime()
                                                             : data.toDateTime(),
              QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_EQ(kxsql::Text(linha[0][1]), "DOC-7");
    // DOCUMENTO is copied from the line, while the note, receiving, inventory, order and
    // service-order keys stay null.
    for (int i = 2; i < 7; ++i)
        EXPECT_TRUE(linha[0][i].isNull()) << i;
}

TEST_F(InternasTest, DescriptionFollowsTheDocumentType)
{
    struct Caso {
        const char* Tipo;
        const char* InventarioRotativo;
        const char* Descricao;
    };
    // Type 0 reads the same whatever INVENTARIOROTATIVO says; type 1 reads as balance setup or
    // rotating inventory by that switch, and the number is the header key.
    const Caso casos[] = {
        {"0", "1", "Controle Interno de Estoque n.%1"},
        {"1", "0", "Implantação de Saldo n.%1"},
        {"1", "1", "Inventário Rotativo n.%1"},
    };
    int chave = 1;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Descricao);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET INVENTARIOROTATIVO = '%1'")
                          .arg(QLatin1String(caso.InventarioRotativo))});
        CriaLinha(chave, 10 + chave, caso.Tipo, "P1", 20, "1", "0");
        Posta(10 + chave);
        const QStringList movimentos = Movimentos(10 + chave);
        ASSERT_EQ(movimentos.size(), 1);
        EXPECT_TRUE(movimentos[0].endsWith(QStringLiteral("| ") + QString::fromUtf8(caso.Descricao).arg(chave)))
            << movimentos[0].toStdString();
        ++chave;
    }
}

TEST_F(InternasTest, ARequisitionTransferMovesFromOriginToDestinationAtNoValue)
{
    // The line's own operation would take it out of place 1.
    CriaLinha(1, 11, "0", "P1", 20, "3", "2.5");
    m_db.Execute({"INSERT INTO RM (PK_RM, FK_LOCALESTOQUEORIGEM, FK_LOCALESTOQUEDESTINO) VALUES (500, 3, 4)",
                  "INSERT INTO RMITEM (PK_RMITEM, FK_RM) VALUES (501, 500)",
                  "INSERT INTO RMITEMLINKCTLITEM (PK_RMITEMLINKCTLITEM, FK_CTLITEM, FK_RMITEM) VALUES (1, 11, 501)"});

    // Without an automatic transfer operation the line follows its operation.
    Posta(11);
    // The single exit at place 1, at the line's price, still takes its description from the
    // requisition.
    EXPECT_EQ(Movimentos(11),
              QStringList{"1 P1 UN 0.000000 3.000000 S 2.5000 - | Transferência de Estoque n.500"});

    m_db.Execute({"UPDATE FATPREFERENCIA SET FK_OPFISICATRANSFAUTO = 21 WHERE PK_PREFERENCIA = 1"});
    RecarregaPreferencia();
    // With operation 21 as the automatic transfer, the places come from the requisition, origin 3
    // and destination 4, at zero value, and the earlier exit at place 1 is replaced, so place 1 is
    // back at 10.
    Posta(11);
    const QStringList esperado = {
        "3 P1 UN 0.000000 3.000000 S 0.0000 - | Transferência de Estoque n.500",
        "4 P1 UN 3.000000 0.000000 E 0.0000 - | Transferência de Estoque n.500",
    };
    EXPECT_EQ(Movimentos(11), esperado);
    EXPECT_EQ(TEstoque::SaldoProduto("P1", 1, QDate(2026, 3, 31)), Dec("10"));

    // The origin's physical balance is what must cover the exit: 5 at place
    // 3, whatever place 1 holds.
    m_db.Execute({"UPDATE FATCONTROLEINTERNOADJ SET QTDEENTREGUE = 6 WHERE PK_CONTROLEINTERNOADJ = 11"});
    // Left uncommitted; only the refusal message is checked.
    TKxTransacao transacao;
    EXPECT_EQ(MensagemDe([] { TEstoque::GeraMovimentoControleInterno(11); }),
              "O produto P1 não possui quantidade estoque suficiente (5,000) para realizar a baixa. \r\n");
}

TEST_F(InternasTest, ComponentsLeaveInTheirOwnUnitsUnderTheirParent)
{
    // Two kits through operation 22, at 1.5 each.
    CriaLinha(1, 11, "0", "KIT", 22, "2", "1.5");
    Posta(11);
    // Each component leaves 2 × its share (A 4 KG, B 1 MT) in its own unit with KIT as parent,
    // valued at the line's unit price of 1.5.
    const QStringList esperado = {
        "1 A KG 0.000000 4.000000 S 1.5000 KIT | Controle Interno de Estoque n.1",
        "1 B MT 0.000000 1.000000 S 1.5000 KIT | Controle Interno de Estoque n.1",
    };
    EXPECT_EQ(Movimentos(11), esperado);
}

TEST_F(InternasTest, RefusalsLeaveTheCommittedPostingToTheCallersRollback)
{
    // An exit of 4 from place 1, which holds 10.
    CriaLinha(1, 11, "0", "P1", 20, "4", "1");
    Posta(11);
    const QStringList primeira = Movimentos(11);
    ASSERT_EQ(primeira.size(), 1);

    m_db.Execute({"UPDATE FATCONTROLEINTERNOADJ SET QTDEENTREGUE = 11 WHERE PK_CONTROLEINTERNOADJ = 11"});
    {
        // The refused posting runs in a transaction that ends uncommitted, and the committed first
        // posting must still be there afterwards.
        TKxTransacao transacao;
        // 10 at place 1 once the line's own exit of 4 is given back.
        EXPECT_EQ(MensagemDe([] { TEstoque::GeraMovimentoControleInterno(11); }),
                  "O produto P1 não possui quantidade estoque suficiente (10,000) para realizar a baixa. \r\n");
    }
    EXPECT_EQ(Movimentos(11), primeira);

    // Posting 10 passes: the line's first posting does not count against it.
    m_db.Execute({"UPDATE FATCONTROLEINTERNOADJ SET QTDEENTREGUE = 10 WHERE PK_CONTROLEINTERNOADJ = 11"});
    // 10 against the 10 at place 1 once the line's 4 is given back, leaving 0.
    Posta(11);
    EXPECT_EQ(TEstoque::SaldoProduto("P1", 1, QDate(2026, 3, 31)), Dec("0"));

    TKxTransacao transacao;
    // A line key with no row is refused with a message naming the key.
    EXPECT_EQ(MensagemDe([] { TEstoque::GeraMovimentoControleInterno(999); }),
              "-Item de controle interno 999 não encontrado.");
}

TEST_F(InternasTest, InsereMovimentoBindsItsValuesAndHandsBackItsKey)
{
    TKxTransacao transacao;
    QString sql;
    // Keys are passed as text with "NULL" for none, and the padded " 41 " is still taken as the
    // number 41; the last argument receives the statement text.
    const qint64 chave = TEstoque::InsereMovimento(
        2, "P1", "UN", "NULL", "NULL", " 41 ", "NULL", "NULL", QDateTime(QDate(2026, 4, 1), QTime(9, 30)), Dec("0"),
        Dec("1.25"), "S", Dec("3.3333"), "NF 'X'", "Reavaliação d'água; --", "NULL", "NULL", sql);
    transacao.Commit();
    // The new key is the first value after "Values (", eight characters long, up to the first
    // comma.
    const int depois = sql.indexOf(QStringLiteral("Values ("));
    ASSERT_GE(depois, 0);
    EXPECT_EQ(sql.mid(depois + 8).section(QLatin1Char(','), 0, 0).trimmed(), QString::number(chave));

    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      "SELECT FK_LOCALESTOQUE, DOCUMENTO, DESCRICAO, FK_RECEBIMENTOFISICOITEM, "
                                      "FK_PRODUTOPAI, FK_CONTROLEINTERNOADJ, CAST(QUANTSAIDA AS VARCHAR(30)) "
                                      "FROM FATMOVESTOQUE WHERE PK_MOVESTOQUE = :K",
                                      {{"K", chave}});
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Key(linhas[0][0]), 2);
    // Quotes, a semicolon and a comment marker in the document and the description come back
    // exactly as given.
    EXPECT_EQ(kxsql::Text(linhas[0][1]), "NF 'X'");
    EXPECT_EQ(kxsql::Text(linhas[0][2]), "Reavaliação d'água; --");
    EXPECT_EQ(kxsql::Key(linhas[0][3]), 41);
    EXPECT_TRUE(linhas[0][4].isNull());
    EXPECT_TRUE(linhas[0][5].isNull());
    // Entry 0 and exit 1.25 were passed, so QUANTSAIDA holds 1.25 at six places.
    EXPECT_EQ(kxsql::Text(linhas[0][6]), "1.250000");

    // A source key that is not a number never reaches the statement.
    TKxTransacao outra;
    // The refusal names the field and repeats the text as given.
    EXPECT_EQ(MensagemDe([&] {
                  TEstoque::InsereMovimento(2, "P1", "UN", "1); DELETE FROM FATMOVESTOQUE; --", "NULL", "NULL",
                                            "NULL", "NULL", QDateTime(QDate(2026, 4, 1), QTime(9, 30)), Dec("1"),
                                            Dec("0"), "E", Dec("0"), "", "", "NULL", "NULL", sql);
              }),
              "Chave inválida em Fk_ControleInternoAdj do movimento de estoque: 1); DELETE FROM FATMOVESTOQUE; --");
}

} // namespace
