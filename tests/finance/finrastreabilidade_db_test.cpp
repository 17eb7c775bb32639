// Title traceability over a small set of documents: older orders and notes, a
// freight bill, fixed-title templates, settlements, a commission, a cheque,
// renegotiated titles and the order/note documents with their links. The
// finance tables of receivables and payables belong to later areas: the test
// makes the columns it reads when they are missing.
#include "finrastreabilidade.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "notaentradadao.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct Linha {
    int origem;
    int id;
    QString descricao;
    QString numero;
    QString complemento;
    QString emissao;  // dd/mm/yyyy

    bool operator==(const Linha& o) const
    {
        return origem == o.origem && id == o.id && descricao == o.descricao && numero == o.numero &&
               complemento == o.complemento && emissao == o.emissao;
    }
};

void PrintTo(const Linha& l, std::ostream* os)
{
    *os << l.origem << " " << l.id << " " << l.descricao.toStdString() << " | " << l.numero.toStdString() << " | "
        << l.complemento.toStdString() << " | " << l.emissao.toStdString();
}

bool Existe(TKxConnection* conexao, const char* tabela)
{
    return !kxsql::Select(conexao, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"),
                          {{QStringLiteral("T"), QString::fromLatin1(tabela)}})
                .isEmpty();
}

class FinRastreabilidadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxConnection* c = m_db.Connection();
        // Tables of the later areas, in the least form the listing reads: made
        // when missing, and given the columns an earlier least form lacks.
        const std::vector<std::pair<const char*, QStringList>> tabelas = {
            {"FATPEDIDO", {"PK_PEDIDO INTEGER NOT NULL PRIMARY KEY", "NUMERO VARCHAR(20)", "EMISSAO DATE",
                           "SEUPEDIDO VARCHAR(30)", "TIPOPEDIDO CHAR(1)"}},
            {"FATNOTAFISCAL", {"PK_NOTAFISCAL INTEGER NOT NULL PRIMARY KEY", "EMISSAO DATE", "NUMERONOTA VARCHAR(20)",
                               "FK_SERIENOTA VARCHAR(5)", "FK_PEDIDO INTEGER"}},
            {"FATPEDIDONOTA", {"FK_NOTAFISCAL INTEGER", "FK_PEDIDO INTEGER"}},
            {"FATCONHECTRANSP", {"PK_CONHECTRANSP INTEGER NOT NULL PRIMARY KEY", "NUMERO VARCHAR(20)", "EMISSAO DATE",
                                 "SUBSERIE VARCHAR(5)", "ESPECIE VARCHAR(10)", "FK_NOTAFISCAL INTEGER",
                                 "FK_CLIFOR INTEGER", "FK_TRANSP INTEGER", "FK_CFOP VARCHAR(6)", "FK_EMPRESAS INTEGER",
                                 "FK_CONDPAGTO INTEGER", "ALIQICMS NUMERIC(9,5)", "VALORICMS NUMERIC(15,5)",
                                 "FK_SERIENOTA VARCHAR(5)", "ENTRADA TIMESTAMP", "VALOR NUMERIC(15,5)",
                                 "TRIBUTACAOICMS CHAR(1)"}},
            {"FINCRECAUTO", {"PK_CRECAUTO INTEGER NOT NULL PRIMARY KEY", "NUMDOCTO VARCHAR(30)",
                             "DESCRICAO VARCHAR(100)", "DTCADASTRO DATE", "DTOCORRENCIA DATE"}},
            {"FINCPAGAUTO", {"PK_CPAGAUTO INTEGER NOT NULL PRIMARY KEY", "NUMDOCTO VARCHAR(30)",
                             "DESCRICAO VARCHAR(100)", "DTCADASTRO DATE", "DTOCORRENCIA DATE"}},
            {"FINCREC", {"PK_CREC INTEGER NOT NULL PRIMARY KEY", "NUMDOCTO VARCHAR(30)", "DESCRICAO VARCHAR(100)",
                         "FK_ORIGEMDOCID INTEGER"}},
            {"FINCRECDOCBAIXA", {"PK_CRECDOCBAIXA INTEGER NOT NULL PRIMARY KEY", "DTRECEBIMENTO DATE",
                                 "NUMDOCTOREC VARCHAR(30)", "DTEMISSAODOCTO DATE"}},
            {"FINCRECDOCBAIXALINK", {"FK_CREC INTEGER", "FK_CRECDOCBAIXA INTEGER"}},
            {"FINCPAG", {"PK_CPAG INTEGER NOT NULL PRIMARY KEY", "NUMDOCTO VARCHAR(30)", "DESCRICAO VARCHAR(100)",
                         "DTOCORRENCIA DATE", "FK_ORIGEMDOC INTEGER"}},
            {"FINCPAGDOCBAIXA", {"PK_CPAGDOCBAIXA INTEGER NOT NULL PRIMARY KEY", "DTPAGAMENTO DATE",
                                 "NUMDOCTOPAG VARCHAR(30)", "DTEMISSAODOCTO DATE"}},
            {"FINCPAGDOCBAIXALINK", {"FK_CPAG INTEGER", "FK_CPAGDOCBAIXA INTEGER"}},
            {"FINCPAGCHEQUELINK", {"FK_CPAGCHEQUE INTEGER", "FK_CPAGDOCBAIXA INTEGER"}},
            {"COMISSAO", {"PK_COMISSAO INTEGER NOT NULL PRIMARY KEY", "REFERENCIA VARCHAR(30)"}},
            {"COMISSAOLINKCPAG", {"FK_COMISSAO INTEGER", "FK_CPAG INTEGER"}},
            {"COMISSAOLINKCREC", {"FK_COMISSAO INTEGER", "FK_CREC INTEGER"}},
            {"NOTAELETRONICA", {"PK_NOTAELETRONICA INTEGER", "FK_PEDIDONOTA INTEGER", "NUMERONFE VARCHAR(20)"}},
            {"FINORIGEMDOC", {"PK_ORIGEMDOC INTEGER NOT NULL PRIMARY KEY", "DESCRICAO VARCHAR(60)"}},
            {"FINCHEQUE", {"PK_CHEQUE INTEGER NOT NULL PRIMARY KEY"}},
        };
        for (const auto& [tabela, colunas] : tabelas)
            GaranteColunas(tabela, colunas);
        // The bank movement table without its triggers' neighbours when the
        // ledger is not there: only the origin columns are read.
        if (!Existe(c, "FINMOVCTACORR"))
            m_db.Execute({"CREATE TABLE FINMOVCTACORR (PK_MOVCTACORR INTEGER NOT NULL PRIMARY KEY, "
                          "FK_ORIGEMDOC INTEGER, FK_ORIGEMDOCID INTEGER)"});

        m_db.Execute({
            "UPDATE OR INSERT INTO FINORIGEMDOC (PK_ORIGEMDOC, DESCRICAO) VALUES (90, 'COMISSÃO') MATCHING (PK_ORIGEMDOC)",
            // Older orders and notes; order 2 is of kind "E".
            "INSERT INTO FATPEDIDO (PK_PEDIDO, NUMERO, EMISSAO, SEUPEDIDO, TIPOPEDIDO) "
            "VALUES (1, '000101', '2025-01-10', 'SP-9', 'S')",
            "INSERT INTO FATPEDIDO (PK_PEDIDO, NUMERO, EMISSAO, SEUPEDIDO, TIPOPEDIDO) "
            "VALUES (2, '000102', '2025-01-05', '', 'E')",
            "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, EMISSAO, NUMERONOTA, FK_SERIENOTA, FK_PEDIDO) "
            "VALUES (5, '2025-01-20', '555', '1', 2)",
            "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, EMISSAO, NUMERONOTA, FK_SERIENOTA, FK_PEDIDO) "
            "VALUES (6, '2025-02-01', '556', '1', 0)",
            "INSERT INTO FATPEDIDONOTA (FK_NOTAFISCAL, FK_PEDIDO) VALUES (5, 1)",
            "INSERT INTO FATPEDIDONOTA (FK_NOTAFISCAL, FK_PEDIDO) VALUES (5, 2)",
            "INSERT INTO FATCONHECTRANSP (PK_CONHECTRANSP, NUMERO, EMISSAO, SUBSERIE, ESPECIE, FK_NOTAFISCAL, "
            "FK_CLIFOR, FK_TRANSP, FK_CFOP, FK_EMPRESAS, FK_CONDPAGTO, ALIQICMS, VALORICMS, FK_SERIENOTA, ENTRADA, "
            "VALOR, TRIBUTACAOICMS) "
            "VALUES (7, '77', '2025-01-25', 'U', 'CTE', 5, 1, 1, '1353', 1, 1, 0, 0, '1', '2025-01-25', 0, '1')",
            // Fixed-title templates: 11 a revenue, 12 an expense.
            "INSERT INTO FINCRECAUTO (PK_CRECAUTO, NUMDOCTO, DESCRICAO, DTCADASTRO) VALUES (11, 'RF-1', 'ALUGUEL', '2025-01-02')",
            "INSERT INTO FINCPAGAUTO (PK_CPAGAUTO, NUMDOCTO, DESCRICAO, DTCADASTRO) VALUES (12, 'DF-1', 'LUZ', '2025-01-03')",
            // Receivables 21 and 22 of sale note 100, each settled by its own document.
            "INSERT INTO FINCREC (PK_CREC, NUMDOCTO, DESCRICAO, FK_ORIGEMDOCID) VALUES (21, 'NF100/1', 'VENDA A', 100)",
            "INSERT INTO FINCREC (PK_CREC, NUMDOCTO, DESCRICAO, FK_ORIGEMDOCID) VALUES (22, 'NF100/2', 'VENDA B', 100)",
            "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, DTRECEBIMENTO, NUMDOCTOREC, DTEMISSAODOCTO) "
            "VALUES (31, '2025-02-10', 'DEP-1', '2025-02-09')",
            "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, DTRECEBIMENTO, NUMDOCTOREC) VALUES (32, '2025-02-08', '')",
            "INSERT INTO FINCRECDOCBAIXALINK (FK_CREC, FK_CRECDOCBAIXA) VALUES (21, 31)",
            "INSERT INTO FINCRECDOCBAIXALINK (FK_CREC, FK_CRECDOCBAIXA) VALUES (22, 32)",
            // Payables 41 (a commission) and 42, paid together by write-off 51 with cheque 61.
            "INSERT INTO FINCPAG (PK_CPAG, NUMDOCTO, DESCRICAO, DTOCORRENCIA, FK_ORIGEMDOC) "
            "VALUES (41, 'CP-1', 'COMISSAO JAN', '2025-03-01', 90)",
            "INSERT INTO FINCPAG (PK_CPAG, NUMDOCTO, DESCRICAO, DTOCORRENCIA, FK_ORIGEMDOC) "
            "VALUES (42, 'CP-2', 'FORNECEDOR Y', '2025-02-27', 1000)",
            "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, DTPAGAMENTO, NUMDOCTOPAG, DTEMISSAODOCTO) "
            "VALUES (51, '2025-03-05', 'TED-9', '2025-03-04')",
            "INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (41, 51)",
            "INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (42, 51)",
            "INSERT INTO FINCHEQUE (PK_CHEQUE) VALUES (61)",
            "INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (61, 51)",
            "INSERT INTO COMISSAO (PK_COMISSAO, REFERENCIA) VALUES (81, 'JAN/25')",
            "INSERT INTO COMISSAOLINKCPAG (FK_COMISSAO, FK_CPAG) VALUES (81, 41)",
            "INSERT INTO COMISSAOLINKCREC (FK_COMISSAO, FK_CREC) VALUES (81, 21)",
            // Sales orders 100 and 101 billed into note 200 (with an NF-e number);
            // note 201 has none. Incoming note 300 received purchase order 310;
            // its item is also linked to sales order 101's item, which is no purchase.
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, DATAGERACAO) VALUES (100, 1, '000100', '2025-01-15')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, DATAGERACAO) VALUES (101, 1, '000101', '2025-01-12')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, DATAGERACAO) VALUES (200, 1, '000200', '2025-04-09')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (200, '2025-04-10')",
            "INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA, NUMERONFE) VALUES (1, 200, '9001')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, DATAGERACAO) VALUES (201, 2, '000201', '2025-04-11')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (201, '2025-04-12')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (1001, 100)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (1011, 101)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (2001, 200)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (2002, 200)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (1, 2001, 1001)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (2, 2002, 1011)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, DATAGERACAO) VALUES (300, 1, '7788', '2025-05-02')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, DATAGERACAO) VALUES (310, 1, 'PC-310', '2025-04-20')",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA) VALUES (310)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (3101, 310)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (3001, 300)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (3002, 300)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (3, 3001, 3101)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (4, 3002, 3101)",
            "INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) VALUES (5, 3001, 1011)",
        });
        InsereMovimentoDoCheque();
    }

    void GaranteColunas(const char* tabela, const QStringList& colunas)
    {
        TKxConnection* c = m_db.Connection();
        const QString nome = QString::fromLatin1(tabela);
        if (!Existe(c, tabela)) {
            m_db.Execute({QStringLiteral("CREATE TABLE ") + nome + QStringLiteral(" (") +
                          colunas.join(QStringLiteral(", ")) + QStringLiteral(")")});
            return;
        }
        for (const QString& coluna : colunas) {
            const QString campo = coluna.section(QLatin1Char(' '), 0, 0);
            const bool tem = !kxsql::Select(c,
                                            QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
                                                           "RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :C"),
                                            {{QStringLiteral("T"), nome}, {QStringLiteral("C"), campo}})
                                  .isEmpty();
            if (!tem)
                m_db.Execute({QStringLiteral("ALTER TABLE ") + nome + QStringLiteral(" ADD ") +
                              coluna.section(QLatin1Char(' '), 0, 1)});
        }
    }

    // The cheque's bank movement; with the ledger in place, on an account of its own.
    void InsereMovimentoDoCheque()
    {
        TKxConnection* c = m_db.Connection();
        const bool razao = !kxsql::Select(c, QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
                                                            "RDB$RELATION_NAME = 'FINMOVCTACORR' AND "
                                                            "RDB$FIELD_NAME = 'FK_CONTACORRENTE'"))
                                 .isEmpty();
        if (!razao) {
            m_db.Execute({"INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_ORIGEMDOC, FK_ORIGEMDOCID) VALUES (71, 110, 61)"});
            return;
        }
        if (Existe(c, "ALLCONTACORRENTE")) {
            const bool temConta =
                !kxsql::Select(c, QStringLiteral("SELECT 1 FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 1")).isEmpty();
            if (!temConta)
                m_db.Execute({"INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS) VALUES (1, 1)"});
        }
        m_db.Execute({"INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                      "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID) "
                      "VALUES (71, 1, 1, '2025-03-05', 150, 'D', 1, 110, 61)"});
    }

    std::vector<Linha> Rastreia(int origem, int chave, const QString& chaves = QString())
    {
        TKxDataSet destino;
        TFinRastreabilidade::DefineCampos(&destino);
        TFinRastreabilidade::Rastrear(&destino, origem, chaves, chave);
        std::vector<Linha> linhas;
        for (destino.First(); !destino.Eof(); destino.Next())
            linhas.push_back({destino.FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger(),
                              destino.FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->AsInteger(),
                              destino.FieldByName(QStringLiteral("DOCTODESC"))->AsString(),
                              destino.FieldByName(QStringLiteral("DOCTONUMERO"))->AsString(),
                              destino.FieldByName(QStringLiteral("DOCTOCOMPL"))->AsString(),
                              KxDateToStr(destino.FieldByName(QStringLiteral("DOCTODTEMISSAO"))->AsDate())});
        return linhas;
    }

    TKxTestDatabase m_db;
};

TEST_F(FinRastreabilidadeTest, CadaOrigemListaSeusDocumentosPorDataDeEmissao)
{
    const QString U = QString();
    struct Caso {
        int origem;
        int chave;
        QString chaves;
        std::vector<Linha> esperado;
    };
    const std::vector<Caso> casos = {
        {10, 1, U, {{10, 1, "PEDIDO", "000101", "Seu Pedido: SP-9", "10/01/2025"}}},
        {15, 2, U, {{15, 2, "PEDIDO", "000102", U, "05/01/2025"}}},
        // The note, then its orders by kind: "S" is 10, any other 15.
        {20, 5, U,
         {{15, 2, "PEDIDO", "000102", U, "05/01/2025"},
          {10, 1, "PEDIDO", "000101", "Seu Pedido: SP-9", "10/01/2025"},
          {20, 5, "NOTA FISCAL", "555", U, "20/01/2025"}}},
        {20, 6, U, {{20, 6, "NOTA FISCAL", "556", U, "01/02/2025"}}},
        // The freight bill, its note and the note's order ("E" is 10 here).
        {30, 7, U,
         {{10, 2, "PEDIDO", "000102", U, "05/01/2025"},
          {20, 5, "NOTA FISCAL", "555", U, "20/01/2025"},
          {30, 7, "CONHECIMENTO DE TRANSPORTE", "77", "Sub-Série: U Espécie: CTE", "25/01/2025"}}},
        {40, 11, U, {{40, 11, "TÍTULO RECEITA FIXA", "RF-1", U, "02/01/2025"}}},
        {40, 12, U, {{40, 12, "TÍTULO DESPESA FIXA", "DF-1", U, "03/01/2025"}}},
        {50, 31, U,
         {{50, 21, "TÍTULO RECEBIDO REF. VENDA A", "NF100/1", "Docto.Pago: DEP-1 Dt.Docto.: 09/02/2025", "10/02/2025"}}},
        {50, 32, U, {{50, 22, "TÍTULO RECEBIDO REF. VENDA B", "NF100/2", U, "08/02/2025"}}},
        // One row: the first title of the write-off.
        {60, 51, U,
         {{60, 41, "TÍTULO PAGO REF. COMISSAO JAN", "CP-1", "Docto.Pago: TED-9 Dt.Docto.: 04/03/2025", "05/03/2025"}}},
        {400, 41, U, {{90, 41, "COMISSÃO", "000100", "JAN/25", "15/01/2025"}}},
        {110, 61, U,
         {{40, 42, "TITULO", "CP-2", U, "27/02/2025"}, {40, 41, "TITULO", "CP-1", U, "01/03/2025"}}},
        {150, 0, "21, 22",
         {{150, 22, "TÍTULO RENEG. REF. VENDA B", "NF100/2", U, "08/02/2025"},
          {150, 21, "TÍTULO RENEG. REF. VENDA A", "NF100/1", "Docto.Pago: DEP-1 Dt.Docto.: 09/02/2025", "10/02/2025"}}},
        {210, 100, U, {{210, 100, "PEDIDO VENDA", "000100", U, "15/01/2025"}}},
        {215, 200, U,
         {{210, 101, "PEDIDO", "000101", U, "12/01/2025"},
          {210, 100, "PEDIDO", "000100", U, "15/01/2025"},
          {215, 200, "NOTA VENDA", "RPS 000200", "NF-e 9001", "10/04/2025"}}},
        {215, 201, U, {{215, 201, "NOTA VENDA", "000201", U, "12/04/2025"}}},
        // Only the purchase order, once, however many items it sent.
        {220, 300, U,
         {{225, 310, "PEDIDO", "PC-310", U, "20/04/2025"}, {220, 300, "NOTA COMPRA", "7788", U, "02/05/2025"}}},
        {999, 100, U, {}},
        {210, 9999, U, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(::testing::Message() << "origem " << caso.origem << " chave " << caso.chave);
        EXPECT_EQ(Rastreia(caso.origem, caso.chave, caso.chaves), caso.esperado);
    }
}

TEST_F(FinRastreabilidadeTest, EmpresaVemDasOrigensQueATem)
{
    TKxDataSet destino;
    TFinRastreabilidade::DefineCampos(&destino);
    TFinRastreabilidade::Rastrear(&destino, 215, QString(), 201);
    ASSERT_EQ(destino.RecordCount(), 1);
    EXPECT_EQ(destino.FieldByName(QStringLiteral("FK_EMPRESA"))->AsInteger(), 2);
    TFinRastreabilidade::Rastrear(&destino, 40, QString(), 11);
    ASSERT_EQ(destino.RecordCount(), 1);
    EXPECT_TRUE(destino.FieldByName(QStringLiteral("FK_EMPRESA"))->IsNull());
}

// The renegotiated keys come from a title's column: only whole numbers reach
// the statement, anything else is refused with the listing's message.
TEST_F(FinRastreabilidadeTest, ListaDeChavesInvalidaERecusada)
{
    TKxDataSet destino;
    TFinRastreabilidade::DefineCampos(&destino);
    for (const char* lista : {"21) OR (1=1", "21, x"}) {
        SCOPED_TRACE(lista);
        try {
            TFinRastreabilidade::Rastrear(&destino, 150, QString::fromLatin1(lista), 0);
            FAIL() << "sem recusa";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("-Erro na busca das informações de rastreabilidade do título !\r\n>> ")))
                << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(Rastreia(150, 0, QString()).empty());
}

TEST_F(FinRastreabilidadeTest, FalhaDaConsultaVemComAMensagemDoTitulo)
{
    m_db.Execute({"DROP TABLE FATCONHECTRANSP"});
    TKxDataSet destino;
    TFinRastreabilidade::DefineCampos(&destino);
    try {
        TFinRastreabilidade::Rastrear(&destino, 30, QString(), 7);
        FAIL() << "sem erro";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("-Erro na busca das informações de rastreabilidade do título !\r\n>> ")));
    }
}

TEST_F(FinRastreabilidadeTest, PedidosDaNotaDeEntradaSaoSoOsDeCompra)
{
    auto query = TNotaEntradaDAO::SQLPedidosDaNota(300).CriaQuery();
    query->Open();
    ASSERT_EQ(query->RecordCount(), 1);
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->AsInteger(), 310);
    EXPECT_EQ(query->FieldByName(QStringLiteral("Número"))->AsString(), QStringLiteral("PC-310"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("Dt.Geração"))->AsDate(), QDate(2025, 4, 20));
}

}  // namespace
