// The stock engine read against rows put straight into the tables the
// database keeps: balances per place and date, reservations, purchase orders
// still to arrive, average cost, operation places and unit conversions.
#include "configuracaoinicial.h"
#include "estoque.h"
#include "estoquedao.h"
#include "reservaproduto.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "unidadefisica.h"
#include "kxsql.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const TKxDecimal& value, std::ostream* os) { *os << value.ToString().toStdString(); }
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

QDate Dia(int dia) { return QDate(2026, 3, dia); }

// Places 1 "DEP A" and 2 "DEP B" of company 1, 3 without registrations.
// P1 (stock unit UN): A 4 on day 1 and 27 on day 5, B 5 on day 3, reserved
// 3 at A and 1 at B. P2 may go negative and is at -3 in A. P3 has 10 at A
// with 12 reserved. P5 is kept in dozens, P6 in an unregistered unit.
class EstoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        RunTimeSession()->SetCompany(1);
        GaranteTabela(QStringLiteral("ITEMPROGRAMACAOENTREGA"),
                      {"PK_ITEMPROGRAMACAOENTREGA INTEGER NOT NULL PRIMARY KEY", "FK_ITEMPEDIDONOTA INTEGER",
                       "QUANTIDADE NUMERIC(18,6)", "QUANTENTREGUE NUMERIC(18,6)"});
        m_db.Execute({
            // Only these units, in place of the ones the database comes with.
            "DELETE FROM FATUNIDADEFISICA",
            "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1)",
            "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('DZ', 'DUZIA', 12)",
            "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('ZR', 'SEM FATOR', 0)",
            "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('MEIA', 'MEIA', 0.5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) VALUES ('P1', 'UN', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) VALUES ('P2', 'UN', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, FK_UNIDADEESTOQUE) VALUES ('P3', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, FK_UNIDADEESTOQUE) VALUES ('P4', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, FK_UNIDADEESTOQUE) VALUES ('P5', 'DZ')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, FK_UNIDADEESTOQUE) VALUES ('P6', 'CX')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, REFERENCIA) "
            "VALUES (1, 'DEP A', 1, 'DEP-A')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, REFERENCIA) "
            "VALUES (2, 'DEP B', 1, 'DEP-B')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'DEP C', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
            "ENDERECOFISICO, ESTOQUEDEFAULT, ATIVO) VALUES (1, 'P1', 1, 1, 'RUA 1', '0', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
            "ENDERECOFISICO, ESTOQUEDEFAULT, ATIVO) VALUES (2, 'P1', 1, 2, 'RUA 2', '1', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
            "ESTOQUEDEFAULT, ATIVO) VALUES (3, 'P2', 1, 1, '1', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
            "ESTOQUEDEFAULT, ATIVO) VALUES (4, 'P3', 1, 1, '1', '0')",
        });
        Saldo("P1", 1, Dia(1), "4");
        Saldo("P1", 1, Dia(5), "27");
        Saldo("P1", 2, Dia(3), "5");
        Saldo("P2", 1, Dia(2), "-3");
        Saldo("P3", 1, Dia(2), "10");
        m_db.Execute({
            "INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) VALUES ('P1', 1, 3)",
            "INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) VALUES ('P1', 2, 1)",
            "INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) VALUES ('P3', 1, 12)",
        });
    }

    bool Existe(const QString& sql, const QVariantMap& params)
    {
        return !kxsql::Select(m_db.Connection(), sql, params).isEmpty();
    }
    // The table, or the columns it lacks: purchasing's schedules come later.
    void GaranteTabela(const QString& tabela, const QStringList& colunas)
    {
        if (!Existe(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"), {{"T", tabela}})) {
            m_db.Execute({QStringLiteral("CREATE TABLE %1 (%2)").arg(tabela, colunas.join(QStringLiteral(", ")))});
            return;
        }
        for (const QString& coluna : colunas) {
            const QString nome = coluna.section(QLatin1Char(' '), 0, 0);
            if (!Existe(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                       "AND RDB$FIELD_NAME = :C"),
                        {{"T", tabela}, {"C", nome}}))
                m_db.Execute({QStringLiteral("ALTER TABLE %1 ADD %2").arg(tabela, coluna)});
        }
    }
    // Keys from the table's generator, as the movement triggers take theirs.
    void Saldo(const char* produto, int local, const QDate& data, const char* saldo)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, "
                                   "SALDO) VALUES (NEXT VALUE FOR FATSALDOPRODUTO, :P, :L, :D, :S)"),
                    {{"P", QString::fromLatin1(produto)}, {"L", local}, {"D", data},
                     {"S", QString::fromLatin1(saldo)}});
    }

    TKxTestDatabase m_db;
};

TEST_F(EstoqueTest, SaldoProdutoSomaOUltimoSaldoDeCadaLocal)
{
    struct TCaso {
        const char* Produto;
        int Local;
        QDate Data;
        const char* Esperado;
    } casos[] = {
        {"P1", 0, Dia(6), "32"},   // A 27 (day 5) + B 5 (day 3): B's older row still counts
        {"P1", -1, Dia(6), "32"},
        {"P1", 0, Dia(4), "9"},    // A 4 (day 1) + B 5
        {"P1", 0, Dia(2), "4"},
        {"P1", 1, Dia(6), "27"},
        {"P1", 1, Dia(4), "4"},
        {"P1", 1, Dia(5), "27"},   // the row of the day itself
        {"P1", 2, Dia(6), "5"},
        {"P1", 1, QDate(2026, 2, 28), "0"}, // before every row
        {"P1", 3, Dia(6), "0"},    // a place without rows
        {"PX", 0, Dia(6), "0"},
        {"P2", 1, Dia(6), "-3"},
        {" P1 ", 1, Dia(6), "27"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.Produto << " local " << caso.Local << " dia " << caso.Data.day());
        EXPECT_EQ(TEstoque::SaldoProduto(QString::fromLatin1(caso.Produto), caso.Local, caso.Data),
                  Dec(caso.Esperado));
    }
}

TEST_F(EstoqueTest, ReservadoEDisponivel)
{
    struct TCaso {
        const char* Produto;
        int Local;
        QDate Data;
        const char* Reservado;
        const char* Disponivel;
    } casos[] = {
        {"P1", 1, Dia(6), "3", "24"},
        {"P1", 2, Dia(6), "1", "4"},
        {"P1", 0, Dia(6), "4", "28"},  // all places less every place's reservation
        {"P1", 0, Dia(2), "4", "0"},   // 4 in stock, 4 reserved
        {"P1", 3, Dia(6), "0", "0"},
        {"P3", 1, Dia(6), "12", "0"},  // 10 with 12 reserved: never below 0
        {"P2", 1, Dia(6), "0", "0"},   // negative balance
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.Produto << " local " << caso.Local << " dia " << caso.Data.day());
        const QString produto = QString::fromLatin1(caso.Produto);
        EXPECT_EQ(TReservaProduto::QtdReservada(produto, caso.Local), Dec(caso.Reservado));
        EXPECT_EQ(TEstoque::SaldoReservado(produto, caso.Local, caso.Data), Dec(caso.Reservado));
        EXPECT_EQ(TEstoque::SaldoDisponivel(produto, caso.Local, caso.Data), Dec(caso.Disponivel));
    }
}

// Operation 10 enters at A, 11 enters at B and leaves A, 12 enters twice at A.
TEST_F(EstoqueTest, SaldoPedidosCompraSoDePedidosLiberados)
{
    m_db.Execute({
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (10, 'COMPRA A')",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (11, 'COMPRA B')",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (12, 'COMPRA A DUAS LINHAS')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (100, 10, 1, 'E', 'N')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (110, 11, 2, 'E', 'N')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (111, 11, 1, 'S', 'N')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (120, 12, 1, 'E', 'N')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (121, 12, 1, 'E', 'P')",
    });
    struct TPedido {
        int Chave;
        int Status;
        int Dia;
        int Operacao;
        const char* Quantidade;
        const char* Entregue; // null when nothing arrived yet
    } pedidos[] = {
        {1, 3, 2, 10, "8", "3"},
        {2, 5, 4, 12, "4", nullptr},
        {3, 1, 2, 10, "7", "0"},   // not released
        {4, 4, 2, 10, "6", "0"},   // closed
        {5, 3, 10, 10, "6", "0"},  // after the date asked
        {6, 3, 2, 11, "2", "0"},   // enters at B
    };
    for (const TPedido& p : pedidos) {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, DATAGERACAO) VALUES (%1, '2026-03-%2')")
                .arg(p.Chave)
                .arg(p.Dia, 2, 10, QLatin1Char('0')),
            QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (%1, %2)")
                .arg(p.Chave)
                .arg(p.Status),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERFISICA) "
                           "VALUES (%1, %1, 'P1', %2)")
                .arg(p.Chave)
                .arg(p.Operacao),
            QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, "
                           "QUANTIDADE, QUANTENTREGUE) VALUES (%1, %1, %2, %3)")
                .arg(p.Chave)
                .arg(QString::fromLatin1(p.Quantidade),
                     p.Entregue ? QString::fromLatin1(p.Entregue) : QStringLiteral("NULL")),
        });
    }
    struct TCaso {
        int Local;
        QDate Data;
        const char* Esperado;
    } casos[] = {
        {1, Dia(6), "9"},   // 5 still due on order 1, 4 on order 2 counted once
        {1, Dia(3), "5"},
        {1, Dia(12), "15"},
        {2, Dia(6), "2"},   // order 6's operation leaves A: only B waits for it
        {0, Dia(6), "11"},
        {3, Dia(6), "0"},
        {1, Dia(1), "0"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << "local " << caso.Local << " dia " << caso.Data.day());
        EXPECT_EQ(TEstoque::SaldoPedidosCompra(QStringLiteral("P1"), caso.Local, caso.Data), Dec(caso.Esperado));
    }
}

// Operation 20: exits at B (key 201, normal) and at A (key 200, components),
// enters at C (key 202, default place). The lowest key is the first line.
class OperacaoTest : public EstoqueTest {
protected:
    void SetUp() override
    {
        EstoqueTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (20, 'TRANSFERENCIA')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (201, 20, 2, 'S', 'N')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (200, 20, 1, 'S', 'C')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (202, 20, 3, 'E', 'P')",
        });
    }
};

TEST_F(OperacaoTest, LocalEstoqueOperacaoDaPrimeiraLinhaComSeuTipoBaixa)
{
    struct TCaso {
        int Operacao;
        const char* Tipo;
        const char* Produto;
        int Local;
        const char* TipoBaixa;
    } casos[] = {
        {20, "S", "", 1, "C"},
        {20, "E", "", 3, "P"},
        {20, "S", "P1", 2, "N"},  // P1's default place is B
        {20, "S", "P4", 0, ""},   // no default registration at an exit place
        {20, "E", "P1", 0, ""},
        {99, "S", "", 0, ""},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.Operacao << caso.Tipo << " " << caso.Produto);
        QString tipoBaixa = QStringLiteral("X");
        EXPECT_EQ(TEstoque::LocalEstoqueOperacao(caso.Operacao, QString::fromLatin1(caso.Tipo), &tipoBaixa,
                                                 QString::fromLatin1(caso.Produto)),
                  caso.Local);
        EXPECT_EQ(tipoBaixa, QString::fromLatin1(caso.TipoBaixa));
        EXPECT_EQ(TEstoque::LocalEstoqueOperacao(caso.Operacao, QString::fromLatin1(caso.Tipo), nullptr,
                                                 QString::fromLatin1(caso.Produto)),
                  caso.Local);
    }

    std::unique_ptr<TKxDataSet> linhas = TEstoque::LinhasOperacaoFisica(20);
    QStringList lidas;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        lidas << linhas->Fields(0)->AsString() + linhas->Fields(1)->AsString() + linhas->Fields(2)->AsString();
    EXPECT_EQ(lidas, (QStringList{"S1C", "S2N", "E3P"}));
}

// The exit place of operation 20 is A, where P1 has 24 free.
TEST_F(OperacaoTest, SaldoDisponivelOperacaoNaUnidadePedida)
{
    struct TCaso {
        const char* Produto;
        const char* Unidade; // null: no unit record
        const char* Esperado;
    } casos[] = {
        {"P1", nullptr, "24"},
        {"P1", "UN", "24"},   // the stock unit itself
        {"P1", "DZ", "2"},
        {"P1", "MEIA", "48"},
        {"P1", "ZR", "24"},   // factor 0 counts as 1
        {"P5", "UN", "0"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.Produto << " " << (caso.Unidade ? caso.Unidade : "-"));
        std::unique_ptr<TUnidadeFisica> unidade;
        if (caso.Unidade) {
            unidade = std::make_unique<TUnidadeFisica>();
            ASSERT_TRUE(unidade->LoadByPk(QString::fromLatin1(caso.Unidade)));
        }
        EXPECT_EQ(TEstoque::SaldoDisponivelOperacao(QString::fromLatin1(caso.Produto), 20, Dia(6), unidade.get()),
                  Dec(caso.Esperado));
    }
}

TEST_F(EstoqueTest, ConverteQuantidadeUnidade)
{
    struct TCaso {
        const char* Produto;
        const char* Unidade;
        bool ParaUnidade;
        const char* Quantidade;
        const char* Esperado; // or the refusal
    } casos[] = {
        {"P1", "DZ", false, "24", "288"},
        {"P1", "DZ", true, "24", "2"},
        {"P1", "dz ", true, "24", "2"},
        {"P1", "ZR", false, "24", "24"},
        {"P1", "ZR", true, "24", "24"},
        {"P1", "MEIA", false, "3", "1,5"},
        {"P1", "MEIA", true, "3", "6"},
        {"P1", "", false, "5", "5"},       // empty: the stock unit
        {"P1", "UN", true, "5", "5"},
        {"P5", "UN", false, "24", "2"},    // kept in dozens
        {"P5", "UN", true, "2", "24"},     // and back
        {"P1", "DZ", true, "1", "0,083333"},
        {"P1", "XX", false, "1", "-Unidade XX não cadastrada."},
        {"P6", "UN", false, "1", "-Unidade CX não cadastrada."},
        {"P6", "", false, "7", "7"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.Produto << " " << caso.Unidade << " " << caso.ParaUnidade);
        const QString esperado = QString::fromUtf8(caso.Esperado);
        if (esperado.startsWith(QLatin1Char('-'))) {
            EXPECT_EQ(MensagemDe([&] {
                          ConverteQuantidadeUnidade(QString::fromLatin1(caso.Produto), QString::fromLatin1(caso.Unidade),
                                                    caso.ParaUnidade, Dec(caso.Quantidade));
                      }),
                      esperado);
            continue;
        }
        EXPECT_EQ(ConverteQuantidadeUnidade(QString::fromLatin1(caso.Produto), QString::fromLatin1(caso.Unidade),
                                            caso.ParaUnidade, Dec(caso.Quantidade)),
                  Dec(caso.Esperado));
    }
}

TEST_F(EstoqueTest, CustoMedioDaUltimaLinhaDeCompraPerm)
{
    m_db.Execute({
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, TIPO, DATA, CUSTOMEDIOUNIT) "
        "VALUES (1, 1, 'P1', 'PERM', 'CO', '2026-03-01', 5)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, TIPO, DATA, CUSTOMEDIOUNIT) "
        "VALUES (3, 1, 'P1', 'PERM', 'CO', '2026-03-03', 6.123456)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, TIPO, DATA, CUSTOMEDIOUNIT) "
        "VALUES (2, 1, 'P1', 'PERM', 'CO', '2026-03-03', 7)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, TIPO, DATA, CUSTOMEDIOUNIT) "
        "VALUES (4, 1, 'P1', 'PERM', 'VE', '2026-03-04', 9)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, TIPO, DATA, CUSTOMEDIOUNIT) "
        "VALUES (5, 1, 'P1', 'OUTR', 'CO', '2026-03-05', 10)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, TIPO, DATA, CUSTOMEDIOUNIT) "
        "VALUES (6, 1, 'P2', 'PERM', 'CO', '2026-03-05', 11)",
    });
    struct TCaso {
        int Empresa;
        const char* Produto;
        QDate Data;
        const char* Custo;
        int Chave;
    } casos[] = {
        {1, "P1", Dia(2), "5", 1},
        {1, "P1", Dia(6), "6,1235", 3},  // same day: the higher key; four decimals
        {1, "P1", Dia(3), "6,1235", 3},
        {1, "P1", QDate(2026, 2, 1), "0", 0},
        {2, "P1", Dia(6), "0", 0},
        {1, "P2", Dia(6), "11", 6},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.Empresa << " " << caso.Produto << " dia " << caso.Data.day());
        const QString produto = QString::fromLatin1(caso.Produto);
        EXPECT_EQ(TEstoque::CustoMedio(caso.Empresa, produto, caso.Data), Dec(caso.Custo));
        int chave = -1;
        EXPECT_EQ(TEstoque::CustoMedioComChave(caso.Empresa, produto, caso.Data, chave), Dec(caso.Custo));
        EXPECT_EQ(chave, caso.Chave);
    }
}

TEST_F(EstoqueTest, CadastrosDeLocaisEMovimentos)
{
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, FK_UNIDADEESTOQUE) VALUES ('P7', 'UN')",
                  "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                  "QUANTSAIDA, FK_CONTROLEINTERNOADJ) VALUES (1, 1, 'P7', '2026-03-01', 1, 0, 77)"});

    EXPECT_EQ(TEstoque::LocalEstoquePadrao(QStringLiteral("P1"), 1), 2);
    EXPECT_EQ(TEstoque::LocalEstoquePadrao(QStringLiteral("P1"), 2), 0);
    EXPECT_EQ(TEstoque::LocalEstoquePadrao(QStringLiteral("P3"), 1), 0);  // inactive
    EXPECT_EQ(TEstoque::LocalEstoquePadrao(QStringLiteral("P2"), 1), 1);

    EXPECT_TRUE(TEstoque::ProdutoNoLocal(QStringLiteral("P1"), 1));
    EXPECT_FALSE(TEstoque::ProdutoNoLocal(QStringLiteral("P1"), 3));

    EXPECT_TRUE(TEstoque::PermiteEstoqueNegativo(QStringLiteral("P2")));
    EXPECT_FALSE(TEstoque::PermiteEstoqueNegativo(QStringLiteral("P1")));
    EXPECT_FALSE(TEstoque::PermiteEstoqueNegativo(QStringLiteral("P3")));  // null
    EXPECT_FALSE(TEstoque::PermiteEstoqueNegativo(QStringLiteral("PX")));

    EXPECT_TRUE(TEstoque::ExisteMovimento(1, QStringLiteral("P7")));
    EXPECT_FALSE(TEstoque::ExisteMovimento(2, QStringLiteral("P7")));
    EXPECT_FALSE(TEstoque::ExisteMovimento(1, QStringLiteral("P1")));
    EXPECT_TRUE(TEstoque::ExisteMovimentoControleInterno(77));
    EXPECT_FALSE(TEstoque::ExisteMovimentoControleInterno(78));

    QString local = QStringLiteral("X");
    TEstoque::LocalPorReferencia(QStringLiteral(" DEP-B "), local);
    EXPECT_EQ(local, QStringLiteral("2"));
    TEstoque::LocalPorReferencia(QStringLiteral("DEP-Z"), local);
    EXPECT_EQ(local, QString());
    // A reference is data, never SQL.
    TEstoque::LocalPorReferencia(QStringLiteral("' OR 1=1 OR ''='"), local);
    EXPECT_EQ(local, QString());

    EXPECT_EQ(TEstoqueDAO::EmpresaDoLocal(1), 1);
    EXPECT_EQ(TEstoqueDAO::EmpresaDoLocal(99), 0);
}

TEST_F(EstoqueTest, ConsultasDoDAO)
{
    std::unique_ptr<TKxDataSet> locais = TEstoqueDAO::SQLLocaisEstoque(1).CriaQuery();
    locais->Open();
    QStringList lidos;
    for (locais->First(); !locais->Eof(); locais->Next())
        lidos << locais->Fields(0)->AsString() + QLatin1Char('=') + locais->Fields(1)->AsString();
    lidos.sort();
    EXPECT_EQ(lidos, (QStringList{"1=DEP A", "2=DEP B", "3=DEP C"}));
    EXPECT_EQ(TEstoqueDAO::SQLLocaisEstoque(2).CriaQuery()->ParamByName(QStringLiteral("EMPRESA")).toInt(), 2);

    struct TCaso {
        const char* Produto;
        const char* Local;
        const char* Endereco; // or the refusal
    } casos[] = {
        {"P1", "2", "RUA 2"},
        {"P1", " 1 ", "RUA 1"},
        {"P1", "", "RUA 1"},
        {"P1", "3", ""},
        {"P1", "1 OR 1=1", "-Local de estoque inválido: 1 OR 1=1"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.Produto << " [" << caso.Local << "]");
        const QString esperado = QString::fromUtf8(caso.Endereco);
        QString lido;
        const QString mensagem = MensagemDe([&] {
            lido = TEstoqueDAO::SQLEnderecoFisico(QString::fromLatin1(caso.Produto), QString::fromLatin1(caso.Local))
                       .PrimeiroValor()
                       .toString();
        });
        if (esperado.startsWith(QLatin1Char('-')))
            EXPECT_EQ(mensagem, esperado);
        else
            EXPECT_EQ(lido, esperado);
    }
}

TEST_F(EstoqueTest, SaldosPorLocalAcrescentaAoTexto)
{
    // Today's balances: the fixture's rows are all in the past.
    QString texto = QStringLiteral("antes\r\n");
    TEstoque::SaldosPorLocal(QStringLiteral("P1"), false, texto);
    EXPECT_EQ(texto, QStringLiteral("antes\r\nSaldo em: DEP A, é de: 24\r\nSaldo em: DEP B, é de: 4\r\n"));

    Saldo("P1", 2, QDate::currentDate(), "0.5");
    texto.clear();
    TEstoque::SaldosPorLocal(QStringLiteral("P1"), true, texto);
    EXPECT_EQ(texto, QStringLiteral("Saldo em: DEP A, é de: 24\r\n"));  // B: 0,5 less 1 reserved

    texto = QStringLiteral("x");
    TEstoque::SaldosPorLocal(QStringLiteral("P2"), true, texto);
    EXPECT_EQ(texto, QStringLiteral("x"));
    TEstoque::SaldosPorLocal(QStringLiteral("P2"), false, texto);
    EXPECT_EQ(texto, QStringLiteral("xSaldo em: DEP A, é de: 0\r\n"));
}

// Balances the database keeps from movements read as the fixture's rows do:
// a day's movements count from that day on, each place with its own last day.
TEST_F(EstoqueTest, SaldoDeMovimentosLancados)
{
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, FK_UNIDADEESTOQUE) VALUES ('P7', 'UN')"});
    struct TMovimento {
        int Local;
        int Dia;
        const char* Entrada;
        const char* Saida;
    } movimentos[] = {{1, 1, "10", "0"}, {2, 2, "2.5", "0"}, {1, 3, "0", "4"}, {1, 3, "1", "0"}};
    for (const TMovimento& m : movimentos)
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATMOVESTOQUE (FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                                   "QUANTSAIDA) VALUES (:L, 'P7', :D, :E, :S)"),
                    {{"L", m.Local}, {"D", Dia(m.Dia)}, {"E", QString::fromLatin1(m.Entrada)},
                     {"S", QString::fromLatin1(m.Saida)}});
    struct TCaso {
        int Local;
        int Dia;
        const char* Esperado;
    } casos[] = {{0, 1, "10"}, {0, 2, "12,5"}, {0, 4, "9,5"}, {1, 4, "7"}, {2, 4, "2,5"}, {1, 2, "10"}};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(testing::Message() << "local " << caso.Local << " dia " << caso.Dia);
        EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P7"), caso.Local, Dia(caso.Dia)), Dec(caso.Esperado));
    }
}

// Everything here reads inside the caller's transaction: rows it has written
// and not committed count.
TEST_F(EstoqueTest, LeDentroDaTransacaoDoChamador)
{
    TKxTransacao transacao(m_db.Connection());
    kxsql::Exec(m_db.Connection(),
                QStringLiteral("UPDATE PRODUTORESERVA SET QTDRESERVA = 20 WHERE FK_PRODUTO = 'P1' AND FK_LOCALESTOQUE = 1"));
    EXPECT_EQ(TEstoque::SaldoDisponivel(QStringLiteral("P1"), 1, Dia(6)), Dec("7"));
    transacao.Rollback();
    EXPECT_EQ(TEstoque::SaldoDisponivel(QStringLiteral("P1"), 1, Dia(6)), Dec("24"));
}

} // namespace
