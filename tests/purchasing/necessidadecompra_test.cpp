// The purchase need and the request made from it: what the minimum stock
// asks (the lot when larger), which products the places and the group keep,
// the dates a request line takes, and a request written whole or not at all.
#include "sc.h"
#include "schandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Group 91 holds P1 (minimum 10, no lot), P2 (minimum 10, lot 20), P3
// (minimum 10, balance 10), P4 (no minimum) and P5 (inactive), all at place
// 1; group 92 holds P6 (minimum 5), kept at place 2 only. Balances: P1 and P2
// have 4, P3 10; P6 none.
class NecessidadeCompraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList sql = {
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (91, 'FIXACAO')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (92, 'TINTAS')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
        };
        struct Produto {
            const char* Codigo;
            int Grupo;
            const char* Minimo;
            const char* Lote;
            const char* Ativo;
            int Local;
        };
        const Produto produtos[] = {
            {"P1", 91, "10", "0", "1", 1}, {"P2", 91, "10", "20", "1", 1}, {"P3", 91, "10", "0", "1", 1},
            {"P4", 91, "0", "0", "1", 1},  {"P5", 91, "10", "0", "0", 1},  {"P6", 92, "5", "0", "1", 2},
        };
        int chave = 0;
        for (const Produto& p : produtos) {
            ++chave;
            sql << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_GRUPOPROD, "
                                  "ESTOQUEMIN, LOTECOMPRA, PRODATIVO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
                                  "VALUES ('%1', 'PRODUTO %1', 'PROD %1', %2, %3, %4, '%5', 'UN', 'CX')")
                       .arg(QString::fromLatin1(p.Codigo))
                       .arg(p.Grupo)
                       .arg(QString::fromLatin1(p.Minimo), QString::fromLatin1(p.Lote), QString::fromLatin1(p.Ativo));
            sql << QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, "
                                  "FK_LOCALESTOQUE) VALUES (%1, '%2', 1, %3)")
                       .arg(chave)
                       .arg(QString::fromLatin1(p.Codigo))
                       .arg(p.Local);
        }
        // Each balance comes from a movement at place 1.
        const char* saldos[][2] = {{"P1", "4"}, {"P2", "4"}, {"P3", "10"}};
        int movimento = 0;
        for (const auto& saldo : saldos) {
            ++movimento;
            sql << QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA) "
                                  "VALUES (%1, 1, '%2', '2026-01-10')")
                       .arg(movimento)
                       .arg(QString::fromLatin1(saldo[0]));
            sql << QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, "
                                  "DATA, QTDETOTAL, FK_MOVESTOQUE) VALUES (GEN_ID(FATPRECOMEDIO, 1), 1, '%1', 'PERM', "
                                  "'2026-01-10', %2, %3)")
                       .arg(QString::fromLatin1(saldo[0]), QString::fromLatin1(saldo[1]))
                       .arg(movimento);
        }
        m_db.Execute(sql);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
    }

    static QStringList Linhas(const QVector<TNecessidadeCompra>& lista)
    {
        QStringList linhas;
        for (const TNecessidadeCompra& n : lista)
            linhas << QStringLiteral("%1 %2 %3 %4").arg(n.Produto, n.Saldo.ToString(), n.QtdeSolic.ToString(),
                                                         n.UnidadeCompra);
        return linhas;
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
        return linhas.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
};

TEST_F(NecessidadeCompraTest, MinimumStockAsksWhatIsMissingOrTheLot)
{
    struct Caso {
        const char* Nome;
        QList<int> Locais;
        int Grupo;
        QStringList Esperado;
    };
    const Caso casos[] = {
        {"every place", {}, 0, {"P1 4.0000 6.0000 CX", "P2 4.0000 20.0000 CX", "P6 0.0000 5.0000 CX"}},
        {"place 1", {1}, 0, {"P1 4.0000 6.0000 CX", "P2 4.0000 20.0000 CX"}},
        {"places 1 and 2", {1, 2}, 0, {"P1 4.0000 6.0000 CX", "P2 4.0000 20.0000 CX", "P6 0.0000 5.0000 CX"}},
        {"group 92", {}, 92, {"P6 0.0000 5.0000 CX"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QVector<TNecessidadeCompra> lista;
        TScHandle::GeraNecessidadeCompra(lista, caso.Locais, QString(), caso.Grupo);
        QStringList linhas = Linhas(lista);
        EXPECT_EQ(linhas, caso.Esperado);
    }
}

TEST_F(NecessidadeCompraTest, RequestLinesTakeTheirDateTheWizardsOrToday)
{
    QVector<TNecessidadeCompra> lista(3);
    const char* codigos[] = {"P1", "P2", "P6"};
    for (int i = 0; i < 3; ++i) {
        lista[i].Produto = QString::fromLatin1(codigos[i]);
        lista[i].UnidadeCompra = QStringLiteral("CX");
        lista[i].DescricaoRed = QStringLiteral("PROD");
        lista[i].QtdeSolic = Dec("3");
    }
    lista[0].DataPrevEntrega = QDate(2026, 5, 2);

    // P6 is not chosen; P2 has no date of its own.
    const qint64 sc = TScHandle::GeraSC(lista, {"P1", "P2"}, QDate(2026, 6, 1));
    ASSERT_GT(sc, 0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_SCSTATUS, FK_EMPRESA, FK_COOPERADOR, OBSERVACAO FROM SC WHERE PK_SC = %1")
                        .arg(sc)),
              "1 1 5 SC gerada a partir do Estoque mínimo");
    EXPECT_EQ(Texto(QStringLiteral("SELECT I.NUMEROITEM, I.FK_PRODUTO, I.FK_UNIDADEFISICA, I.QUANTSOLICITADA, "
                                   "E.QUANTIDADE, E.DATAPREVENTREGA FROM SCITEM I "
                                   "INNER JOIN SCITEMPROGENTREGA E ON (E.FK_SCITEM = I.PK_SCITEM) "
                                   "WHERE I.FK_SC = %1 ORDER BY I.NUMEROITEM")
                        .arg(sc)),
              "1 P1 CX 3.0000 3.0000 2026-05-02|2 P2 CX 3.0000 3.0000 2026-06-01");

    // Without the wizard's date, today.
    const qint64 outra = TScHandle::GeraSC(lista, {"P2"}, QDate());
    EXPECT_EQ(Texto(QStringLiteral("SELECT E.DATAPREVENTREGA FROM SCITEM I INNER JOIN SCITEMPROGENTREGA E "
                                   "ON (E.FK_SCITEM = I.PK_SCITEM) WHERE I.FK_SC = %1")
                        .arg(outra)),
              QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(NecessidadeCompraTest, NothingChosenWritesNothingAndARefusedItemLeavesNothing)
{
    QVector<TNecessidadeCompra> lista(2);
    lista[0].Produto = QStringLiteral("P1");
    lista[0].UnidadeCompra = QStringLiteral("CX");
    lista[0].QtdeSolic = Dec("3");
    lista[1].Produto = QStringLiteral("P2");
    lista[1].UnidadeCompra = QStringLiteral("CX");
    lista[1].QtdeSolic = Dec("3");
    EXPECT_EQ(TScHandle::GeraSC(lista, {}, QDate()), 0);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SC"), "0");

    // The second item has no unit: refused, and the first is not kept either.
    lista[1].UnidadeCompra.clear();
    EXPECT_THROW(TScHandle::GeraSC(lista, {"P1", "P2"}, QDate()), EKxError);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SC"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SCITEM"), "0");
}

TEST_F(NecessidadeCompraTest, PlanningSheetLinesAfterTheHeaderUnknownCodesTold)
{
    const QString caminho = TKxTestDatabase::WorkDir() + QStringLiteral("/planejamento.csv");
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write("Produto;Quantidade;Data\n"
                  "P1;7;15/05/2026\n"
                  "XX9;2;15/05/2026\n"
                  "P6;3;\n");
    arquivo.close();
    TKxScriptedMessageSink caixas;
    QVector<TNecessidadeCompra> lista;
    TScHandle::GeraNecessidadeCompra(lista, {}, caminho, 0);
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(Linhas(lista), QStringList({"P1 0 7 CX", "P6 0 3 CX"}));
    EXPECT_EQ(lista[0].DataPrevEntrega, QDate(2026, 5, 15));
    EXPECT_EQ(lista[0].Grupo, 91);
    EXPECT_FALSE(lista[1].DataPrevEntrega.isValid());
    EXPECT_EQ(caixas.Texts(), QStringList({"Item: [XX9] não localizado. Linha: 3"}));
}

}  // namespace
