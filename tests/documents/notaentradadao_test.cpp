// Incoming-note statements: the own-issue counter moved under its lock and
// never back, the duplicate check of supplier numbers, the lists of item
// keys, and every statement run against the schema.
#include "notaentradadao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class NotaEntradaDaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'FORNECEDOR', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('E', 'ENTRADA', '1', 'NF')",
            "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) "
            "VALUES (1, 1, 'E', 41)",
        });
        RunTimeSession()->SetCompany(1);
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1String(" | "));
    }

    void Nota(int chave, const char* numero, int status)
    {
        m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, "
                                     "TIPODOCUMENTO) VALUES (%1, 1, 100, '%2', '3')")
                          .arg(chave)
                          .arg(QLatin1String(numero)),
                      QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) "
                                     "VALUES (%1, 'E', '2026-12-01')")
                          .arg(chave),
                      QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS) VALUES (%1, %2)")
                          .arg(chave)
                          .arg(status)});
    }

    TKxTestDatabase m_db;
};

TEST_F(NotaEntradaDaoTest, TheOwnIssueCounterMovesPastTheNumberAndNeverBack)
{
    struct Caso {
        const char* Numero;
        QString Esperado;  // the counter after, or the refusal
    };
    const QList<Caso> casos = {
        {"000041", "42"},
        {"000050", "51"},
        // A lower number leaves the counter where it is.
        {"000007", "51"},
        {"ABC", "-Número de nota inválido para a numeração da série: ABC"},
        {"######", "-Número de nota inválido para a numeração da série: ######"},
        {"", "-Número de nota inválido para a numeração da série: "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Numero);
        QString resultado;
        try {
            TKxTransacao transacao;
            TNotaEntradaDAO::AtualizaProximaNota(1, QStringLiteral("E"), QString::fromLatin1(caso.Numero));
            transacao.Commit();
            resultado = Texto("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = 'E'");
        } catch (const EKxError& erro) {
            resultado = erro.Message();
        }
        EXPECT_EQ(resultado, caso.Esperado);
    }
    EXPECT_EQ(TNotaEntradaDAO::ProximaNota(1, QStringLiteral("E")), "000051");
}

TEST_F(NotaEntradaDaoTest, APlaceholderOrCancelledNumberIsNeverADuplicate)
{
    Nota(900, "000123", 1);
    Nota(901, "000124", 5);
    Nota(902, "######", 1);
    struct Caso {
        const char* Numero;
        int Chave;
        bool Repetido;
    };
    for (const Caso& caso : {Caso{"000123", 0, true}, Caso{"000123", 900, false}, Caso{"000124", 0, false},
                             Caso{"######", 0, false}}) {
        SCOPED_TRACE(caso.Numero);
        EXPECT_EQ(TNotaEntradaDAO::NumeroRepetido(100, QString::fromLatin1(caso.Numero), QStringLiteral("E"),
                                                  caso.Chave ? QVariant(caso.Chave) : QVariant()),
                  caso.Repetido);
    }
}

TEST_F(NotaEntradaDaoTest, ItemListsTakeIntegersOnly)
{
    EXPECT_EQ(TNotaEntradaDAO::ChavesDeLista(QStringLiteral("12,15,")), (QVector<qint64>{12, 15}));
    EXPECT_EQ(TNotaEntradaDAO::ChavesDeLista(QString()), QVector<qint64>{});
    for (const char* lista : {"12,15) OR (1=1", "12;15", "a,"}) {
        SCOPED_TRACE(lista);
        EXPECT_THROW(TNotaEntradaDAO::SqlNotasDosItens(QString::fromLatin1(lista)), EKxError);
    }
    Nota(900, "000123", 1);
    m_db.Execute({"INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM) VALUES (12, 900, 1)",
                  "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM) VALUES (15, 900, 2)"});
    const TSqlComando comando = TNotaEntradaDAO::SqlNotasDosItens(QStringLiteral("12,15,"));
    const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), comando.Sql, comando.Params);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Text(linhas[0][0]), "000123");
}

TEST_F(NotaEntradaDaoTest, EveryStatementRuns)
{
    const QDate hoje(2026, 12, 16);
    const QList<std::pair<const char*, TSqlComando>> comandos = {
        {"SqlPesquisa", TNotaEntradaDAO::SqlPesquisa({1, 2})},
        {"SqlTitulos", TNotaEntradaDAO::SqlTitulos(1)},
        {"SqlNotasAProcessar", TNotaEntradaDAO::SqlNotasAProcessar(1, 1, hoje)},
        {"SqlNotasDevolucao", TNotaEntradaDAO::SqlNotasDevolucao(1, 100, hoje, hoje, QStringLiteral("0"))},
        {"SqlNotasDevolucaoFornecedores", TNotaEntradaDAO::SqlNotasDevolucaoFornecedores(1, {100, 101}, hoje, hoje)},
        {"SqlFornecedoresDevolucao", TNotaEntradaDAO::SqlFornecedoresDevolucao(1, hoje, hoje)},
        {"SqlItensDevolviveis", TNotaEntradaDAO::SqlItensDevolviveis(1)},
        {"SqlNotasSaidaCliente", TNotaEntradaDAO::SqlNotasSaidaCliente(1, 100)},
        {"SqlOperCompraVenda", TNotaEntradaDAO::SqlOperCompraVenda(QStringLiteral("1102"))},
        {"SqlFornecedorProduto", TNotaEntradaDAO::SqlFornecedorProduto(100, QStringLiteral("P1"))},
        {"SqlPesquisaConhecimentos", TNotaEntradaDAO::SqlPesquisaConhecimentos()},
        {"SqlNumeroRepetido", TNotaEntradaDAO::SqlNumeroRepetido(100, QStringLiteral("1"), QStringLiteral("E"), 0)},
        {"SqlPedidosDosItens", TNotaEntradaDAO::SqlPedidosDosItens(QStringLiteral("1,2,"))},
        {"SqlConhecimentoNotas", TNotaEntradaDAO::SqlConhecimentoNotas(1)},
    };
    for (const auto& [nome, comando] : comandos) {
        SCOPED_TRACE(nome);
        EXPECT_NO_THROW(kxsql::Select(m_db.Connection(), comando.Sql, comando.Params));
    }
    EXPECT_NO_THROW(TNotaEntradaDAO::ListaStatus());
    EXPECT_FALSE(TNotaEntradaDAO::DataLimite(1, QStringLiteral("E"), {1, 5}).isValid());
}

} // namespace
