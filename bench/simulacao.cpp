// Measures the raw-material need simulation on a fresh database on the disk:
// a product of ten components, each of ten, each of ten again (1,110 lines,
// 1,111 products), every product with a cost and a balance at three stock
// places, some of them reserved. Beside it, one recursive query computes the
// same needs, costs and free balances in the same run. Both read the same
// file; each side runs several times in turns and is judged by its median.
// The simulation should stay within 5x of the query.
#include "benchcomum.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include "runtimesession.h"
#include "simulacaodenecessidadehandle.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A width of 10 gives 10 + 100 + 1,000 = 1,110 tree lines and 1,111 products. The small width of 3
// gives 39 lines.
const int kLargura = KxBench::Tamanho(10, 3);
const int kRodadas = KxBench::Tamanho(7, 1);
const QStringList kLocais{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

// The tree, its products, costs, balances and reservations, in one transaction.
void Cadastros(TKxConnection& conexao)
{
    TKxTransacao tx(&conexao);
    // Costs and balances are dated yesterday, so both the handle and the query's "DATA <= :HOJE"
    // subqueries pick them up.
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // The new database ships the unit "UN" (factor 1), which the bench uses as it is;
    // its box of four has a code of its own, clear of the shipped "CX".
    const QStringList fixos{
        QStringLiteral("INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX4', 'CAIXA', 4)"),
        QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)"),
        QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)"),
        QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'ANEXO', 1)"),
    };
    for (const QString& sql : fixos)
        kxsql::Exec(&conexao, sql);
    // One counter supplies keys for the cost, balance, address and tree rows, so every generated
    // key is distinct.
    int chave = 0;
    const auto produto = [&](const QString& codigo, int n) {
        kxsql::Exec(&conexao,
                    QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, "
                                   "FK_UNIDADECOMPRA) VALUES (:P, :D, :D, 'UN', :C)"),
                    {{"P", codigo}, {"D", QStringLiteral("PRODUTO ") + codigo},
                     {"C", n % 2 ? QStringLiteral("CX4") : QStringLiteral("UN")}});
        kxsql::Exec(&conexao,
                    QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPOTABELA, "
                                   "TIPO, DATA, CUSTOMEDIOUNIT) VALUES (:K, :P, 1, 'PERM', 'CO', :D, :V)"),
                    {{"K", ++chave}, {"P", codigo}, {"D", ontem}, {"V", QString::number(1 + n % 7) + ".25"}});
        for (int local = 1; local <= 3; ++local) {
            kxsql::Exec(&conexao,
                        QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, "
                                       "DATA, SALDO) VALUES (:K, :P, :L, :D, :S)"),
                        {{"K", ++chave}, {"P", codigo}, {"L", local}, {"D", ontem}, {"S", (n * 7 + local) % 40}});
            // A reservation of 3 is added where (n + local) % 5 == 0. For example, n = 4 at place
            // 1.
            if ((n + local) % 5 == 0)
                kxsql::Exec(&conexao,
                            QStringLiteral("INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) "
                                           "VALUES (:P, :L, 3)"),
                            {{"P", codigo}, {"L", local}});
        }
        // Only place 1 gets an address, which is "R" followed by n % 50.
        kxsql::Exec(&conexao,
                    QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, "
                                   "FK_LOCALESTOQUE, ENDERECOFISICO) VALUES (:K, :P, 1, 1, :E)"),
                    {{"K", ++chave}, {"P", codigo}, {"E", QStringLiteral("R") + QString::number(n % 50)}});
    };
    // A line's quantity is 1 + ordem % 3, so children 0, 1 and 2 take 1, 2 and 3 of their parent.
    const auto arvore = [&](const QString& pai, const QString& filho, int ordem) {
        kxsql::Exec(&conexao,
                    QStringLiteral("INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, "
                                   "QUANTIDADE) VALUES (:K, :P, :F, :O, :Q)"),
                    {{"K", ++chave}, {"P", pai}, {"F", filho}, {"O", ordem}, {"Q", QString::number(1 + ordem % 3)}});
    };
    // n counts products in creation order, with the root at 0. Codes nest as A0, A0B1, A0B1C2, so
    // every code is distinct.
    int n = 0;
    produto(QStringLiteral("R"), n++);
    for (int i = 0; i < kLargura; ++i) {
        const QString a = QStringLiteral("A%1").arg(i);
        produto(a, n++);
        arvore(QStringLiteral("R"), a, i);
        for (int j = 0; j < kLargura; ++j) {
            const QString b = a + QStringLiteral("B%1").arg(j);
            produto(b, n++);
            arvore(a, b, j);
            for (int k = 0; k < kLargura; ++k) {
                const QString c = b + QStringLiteral("C%1").arg(k);
                produto(c, n++);
                arvore(b, c, k);
            }
        }
    }
    tx.Commit();
}

// The same needs, costs and free balances (each place's balance less its
// reservations, never below 0, summed over the three places) in one statement.
const QString kConsulta = QStringLiteral(
    "WITH RECURSIVE T (PRODUTO, QTD, NIVEL) AS ("
    " SELECT A.FK_PRODUTOFILHO, CAST(A.QUANTIDADE * CAST(:QTD AS NUMERIC(18,6)) AS NUMERIC(18,6)), 1"
    " FROM FATARVOREPROD A WHERE A.FK_PRODUTO = :RAIZ"
    " UNION ALL"
    " SELECT A.FK_PRODUTOFILHO, CAST(A.QUANTIDADE * T.QTD AS NUMERIC(18,6)), T.NIVEL + 1"
    " FROM FATARVOREPROD A INNER JOIN T ON A.FK_PRODUTO = T.PRODUTO)"
    " SELECT T.PRODUTO, T.NIVEL, T.QTD, P.DESCRICAORED, P.FK_UNIDADEESTOQUE, P.FK_UNIDADECOMPRA, U.FATOR,"
    " (SELECT FIRST 1 C.CUSTOMEDIOUNIT FROM FATPRECOMEDIO C WHERE C.TIPOTABELA = 'PERM' AND C.FK_EMPRESAS = 1"
    "   AND C.FK_PRODUTO = T.PRODUTO AND C.TIPO = 'CO' AND C.DATA <= :HOJE"
    "   ORDER BY C.DATA DESC, C.PK_PRECOMEDIO DESC) AS CUSTO,"
    " (SELECT SUM(MAXVALUE(0, COALESCE((SELECT SUM(S.SALDO) FROM FATSALDOPRODUTO S"
    "     WHERE S.FK_PRODUTO = T.PRODUTO AND S.FK_LOCALESTOQUE = L.PK_LOCALESTOQUE"
    "     AND S.DATA = (SELECT MAX(M.DATA) FROM FATSALDOPRODUTO M WHERE M.FK_PRODUTO = S.FK_PRODUTO"
    "       AND M.FK_LOCALESTOQUE = S.FK_LOCALESTOQUE AND M.DATA <= :HOJE)), 0)"
    "   - COALESCE((SELECT SUM(R.QTDRESERVA) FROM PRODUTORESERVA R WHERE R.FK_PRODUTO = T.PRODUTO"
    "     AND R.FK_LOCALESTOQUE = L.PK_LOCALESTOQUE), 0)))"
    "   FROM FATLOCALESTOQUE L WHERE L.PK_LOCALESTOQUE IN (1, 2, 3)) AS SALDO,"
    " (SELECT FIRST 1 E.ENDERECOFISICO FROM FATPRODLOCALEST E WHERE E.FK_PRODUTO = T.PRODUTO"
    "   AND E.FK_LOCALESTOQUE = 1 ORDER BY E.PK_PRODLOCALEST) AS ENDERECO"
    " FROM T INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = T.PRODUTO"
    " LEFT JOIN FATUNIDADEFISICA U ON U.PK_UNIDADEFISICA = P.FK_UNIDADECOMPRA");

// The totals both sides are reduced to before they are compared: line count, summed need, summed
// free balance and summed value.
struct TSomas {
    int linhas = 0;
    double necessidade = 0;
    double saldo = 0;
    double valor = 0;
};

TSomas Simulacao(TSimulacaoDeNecessidadeHandle& handle)
{
    // The root R is exploded for 5 units over the three places.
    TKxDataSet* resultado = handle.ExplodeProduto(QStringLiteral("R"), TKxDecimal(5, 0), kLocais, false);
    TSomas somas;
    for (resultado->First(); !resultado->Eof(); resultado->Next()) {
        // Rows whose Seq is 0 are left out of every sum. The query's recursion starts at the
        // root's children, so it yields one row per tree line.
        if (resultado->FieldByName(QStringLiteral("Seq"))->AsInteger() == 0)
            continue;
        ++somas.linhas;
        somas.necessidade += resultado->FieldByName(QStringLiteral("quantidade"))->AsFloat();
        somas.saldo += resultado->FieldByName(QStringLiteral("SaldoEstq"))->AsFloat();
        somas.valor += resultado->FieldByName(QStringLiteral("VlrTotal"))->AsFloat();
    }
    return somas;
}

// The need multiplies down the tree: root 5, A1 (quantity 2) needs 10, A1B2 (quantity 3) needs 30,
// A1B2C0 (quantity 1) needs 30. Value is need times cost, summed per row.
TSomas Consulta()
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(kConsulta));
    // The quantity goes in as the text "5", the same amount the simulation is given.
    query->SetParamByName(QStringLiteral("QTD"), QStringLiteral("5"));
    query->SetParamByName(QStringLiteral("RAIZ"), QStringLiteral("R"));
    query->SetParamByName(QStringLiteral("HOJE"), QDate::currentDate());
    query->Open();
    TSomas somas;
    for (query->First(); !query->Eof(); query->Next()) {
        ++somas.linhas;
        const double qtd = query->FieldByName(QStringLiteral("QTD"))->AsFloat();
        somas.necessidade += qtd;
        somas.saldo += query->FieldByName(QStringLiteral("SALDO"))->AsFloat();
        somas.valor += qtd * query->FieldByName(QStringLiteral("CUSTO"))->AsFloat();
    }
    return somas;
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("simulacao.fdb"));
        TKxConnection::LoadDatabaseIds();
        Cadastros(banco.Connection());
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);
        RunTimeSession()->SetCompany(1);

        // The one handle is reused for the check and for every timed run.
        TSimulacaoDeNecessidadeHandle handle;
        // Warm-up, and both sides must agree before anything is timed.
        const TSomas a = Simulacao(handle);
        const TSomas b = Consulta();
        std::printf("lines %d / %d, needs %.3f / %.3f, balances %.3f / %.3f, values %.4f / %.4f\n", a.linhas,
                    b.linhas, a.necessidade, b.necessidade, a.saldo, b.saldo, a.valor, b.valor);
        // Line counts must match exactly. Needs and balances may differ by at most 1e-6, and
        // values by at most 1e-3.
        if (a.linhas != b.linhas || qAbs(a.necessidade - b.necessidade) > 1e-6 || qAbs(a.saldo - b.saldo) > 1e-6
            || qAbs(a.valor - b.valor) > 1e-3) {
            std::fprintf(stderr, "the simulation and the query disagree\n");
            return 1;
        }
        std::vector<double> simulacao, consulta;
        for (int i = 0; i < kRodadas; ++i) {
            // Even rounds time the simulation first and odd rounds the query first, so neither
            // side always runs right after the other. With seven rounds, the simulation goes first
            // four times.
            const bool primeiro = i % 2 == 0;
            for (int lado = 0; lado < 2; ++lado) {
                timer.restart();
                if ((lado == 0) == primeiro) {
                    Simulacao(handle);
                    simulacao.push_back(timer.nsecsElapsed() / 1e6);
                } else {
                    Consulta();
                    consulta.push_back(timer.nsecsElapsed() / 1e6);
                }
            }
        }
        const double s = KxBenchMedian(simulacao);
        const double c = KxBenchMedian(consulta);
        // Printing uses the line count from the check, since the timed runs' totals are not kept.
        std::printf("need simulation, %d lines, 3 places: %.1f ms (median of %d)\n", a.linhas, s, kRodadas);
        std::printf("one recursive query, same needs and balances: %.1f ms (median of %d)\n", c, kRodadas);
        std::printf("ratio: %.2fx (goal: within 5x)\n", s / c);
        // Both sides agreed above, before anything was timed.
        KxBenchResultado("simulacao", s, c, "ms", TKxBenchMeta::Razao(5), true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
