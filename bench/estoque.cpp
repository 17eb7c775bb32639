// Measures the stock posting of notes on a fresh database on the disk (forced
// writes on): notes of 10 goods items entering one place, each item's
// movement generated from its physical operation, the note's movements
// applied together (the triggers keep the balance), each linked to its note
// item and posted to the average cost, one transaction per note. Beside it,
// a plain loop of prepared statements writes the same rows (movement, link,
// balance, cost row, the cost computed here) into twin tables, one
// transaction per note: each twin has the keys, unique constraints, foreign
// keys and secondary indexes of the real table it mirrors, but no trigger,
// generator or procedure behind it. The two sides take turns in blocks of
// a few notes on the same file, so that the disk's changing pace falls on
// both, and each is judged by its median note. The posting should stay within
// 2x of the plain loop, and the stock work of one note (from its
// transaction's start to its commit) under 1 ms.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include "empresa.h"
#include "movestoque.h"
#include "movestoquehandle.h"
#include "operfisica.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Blocks of a few notes taken in turns, each side in its own block of the
// same notes, so that a change in the disk's pace falls on both alike.
// KOVA_BENCH_BLOCOS takes fewer blocks, for a run under a profiler.
const int kBlocos = qEnvironmentVariableIntValue("KOVA_BENCH_BLOCOS") > 0
                        ? qEnvironmentVariableIntValue("KOVA_BENCH_BLOCOS")
                        : KxBench::Tamanho(20, 2);
const int kPorBloco = KxBench::Tamanho(10, 2);
const int kAquecimento = KxBench::Tamanho(5, 1);
constexpr int kItens = 10;
constexpr int kLocal = 1;
constexpr int kOperacao = 1;

QString Produto(int n)
{
    return QStringLiteral("P%1").arg(n + 1, 2, 10, QLatin1Char('0'));
}

// Quantity and unit value of item n of note `nota`: a spread of values, so
// the average cost moves with every posting.
TKxDecimal Quantidade(int nota, int n)
{
    return TKxDecimal(1000 + qint64((nota + n) % 7) * 250, 3).Rescaled(6);
}

TKxDecimal Unitario(int nota, int n)
{
    return TKxDecimal(100000 + qint64((nota * 7 + n * 3) % 50) * 3700, 4);
}

// The note item a movement is linked to: the same keys on both sides.
int ItemNota(int nota, int n)
{
    return nota * kItens + n + 1;
}

QString Documento(int nota)
{
    return QString::number(nota + 1);
}

// Place 1, ten products and operation 1 entering place 1.
void Cadastros(TKxConnection& connection)
{
    QStringList linhas = {
        QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)"),
        QStringLiteral("INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'COMPRA', 1)"),
        QStringLiteral("INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, "
                       "TIPOLANCAMENTO, TIPOBAIXA) VALUES (1, 1, 1, 'E', 'N')"),
    };
    for (int n = 0; n < kItens; ++n)
        linhas << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) "
                                 "VALUES ('%1', 'PRODUTO %1', 'UN')").arg(Produto(n));
    for (const QString& sql : linhas)
        connection.Database().ExecuteImmediate(sql);
}

// The twins of the rows a posting writes: each the real table without its
// triggers, generator or procedure, but with the keys, unique constraints,
// foreign keys and secondary indexes the real table holds on these columns,
// so that both sides keep the same index pages and make the same checks.
void TabelasGemeas(TKxConnection& connection)
{
    const QStringList ddl = {
        // FATMOVESTOQUE: its key, the foreign keys to the place and the
        // product, and the index by internal-control line (a note's
        // movements leave that column empty, as the real rows do).
        QStringLiteral("CREATE TABLE GEMEA_MOVESTOQUE (PK_MOVESTOQUE INTEGER NOT NULL, "
                       "FK_LOCALESTOQUE INTEGER NOT NULL, FK_PRODUTO VARCHAR(30) NOT NULL, "
                       "FK_UNIDADEFISICA VARCHAR(6), DATA TIMESTAMP NOT NULL, QUANTENTRADA NUMERIC(18,6), "
                       "QUANTSAIDA NUMERIC(18,6), TIPOLANCAMENTO CHAR(1), VLRUNITPRODUTO NUMERIC(18,4), "
                       "DOCUMENTO VARCHAR(30), DESCRICAO VARCHAR(200), FK_CONTROLEINTERNOADJ INTEGER, "
                       // PK_FATMOVESTOQUE
                       "CONSTRAINT PK_GEMEA_MOVESTOQUE PRIMARY KEY (PK_MOVESTOQUE), "
                       // FK_FATMOVESTOQUE_LOCAL
                       "CONSTRAINT FK_GEMEA_MOVESTOQUE_LOCAL FOREIGN KEY (FK_LOCALESTOQUE) "
                       "REFERENCES FATLOCALESTOQUE (PK_LOCALESTOQUE), "
                       // FK_FATMOVESTOQUE_PRODUTO
                       "CONSTRAINT FK_GEMEA_MOVESTOQUE_PRODUTO FOREIGN KEY (FK_PRODUTO) "
                       "REFERENCES FATPRODUTO (PK_PRODUTO))"),
        // IX_FATMOVESTOQUE_CTRLINTERNO
        QStringLiteral("CREATE INDEX IX_GEMEA_MOVESTOQUE_CTRLINTERNO ON GEMEA_MOVESTOQUE (FK_CONTROLEINTERNOADJ)"),
        // ITEMNOTAMOVESTOQUELINK: its key, the unique pair of item and
        // movement, and the foreign key to the (twin) movement that takes
        // the link with it.
        QStringLiteral("CREATE TABLE GEMEA_MOVLINK (PK_LINK INTEGER NOT NULL, "
                       "FK_ITEMNOTA INTEGER NOT NULL, FK_MOVESTOQUE INTEGER NOT NULL, "
                       // PK_ITEMNOTAMOVESTOQUELINK
                       "CONSTRAINT PK_GEMEA_MOVLINK PRIMARY KEY (PK_LINK), "
                       // UQ_ITEMNOTAMOVESTOQUELINK
                       "CONSTRAINT UQ_GEMEA_MOVLINK UNIQUE (FK_ITEMNOTA, FK_MOVESTOQUE), "
                       // FK_ITEMNOTAMOVESTOQUELINK_MOV
                       "CONSTRAINT FK_GEMEA_MOVLINK_MOV FOREIGN KEY (FK_MOVESTOQUE) "
                       "REFERENCES GEMEA_MOVESTOQUE (PK_MOVESTOQUE) ON DELETE CASCADE)"),
        // FATSALDOPRODUTO: its own key, the unique product, place and day,
        // and the descending index the last row is found by.
        QStringLiteral("CREATE TABLE GEMEA_SALDOPRODUTO (PK_SALDOPRODUTO INTEGER NOT NULL, "
                       "FK_PRODUTO VARCHAR(30), FK_LOCALESTOQUE INTEGER, DATA DATE, "
                       "SALDO NUMERIC(18,6) DEFAULT 0 NOT NULL, "
                       // PK_FATSALDOPRODUTO
                       "CONSTRAINT PK_GEMEA_SALDOPRODUTO PRIMARY KEY (PK_SALDOPRODUTO), "
                       // UQ_FATSALDOPRODUTO
                       "CONSTRAINT UQ_GEMEA_SALDOPRODUTO UNIQUE (FK_PRODUTO, FK_LOCALESTOQUE, DATA))"),
        // IX_FATSALDOPRODUTO_PRODUTO
        QStringLiteral("CREATE DESCENDING INDEX IX_GEMEA_SALDOPRODUTO_PRODUTO "
                       "ON GEMEA_SALDOPRODUTO (FK_PRODUTO, FK_LOCALESTOQUE, DATA)"),
        // FATPRECOMEDIO: its key and the indexes by movement, by internal
        // control line (empty for a note, as in the real rows) and the
        // descending one the latest row is found by.
        QStringLiteral("CREATE TABLE GEMEA_PRECOMEDIO (PK_PRECOMEDIO INTEGER NOT NULL, "
                       "FK_PRODUTO VARCHAR(30), FK_EMPRESAS INTEGER, TIPO VARCHAR(2), DATA DATE, "
                       "TIPOTABELA VARCHAR(4), QTDE NUMERIC(18,6), PRECOUNIT NUMERIC(18,4), "
                       "PRECOTOTAL NUMERIC(18,4), QTDETOTAL NUMERIC(18,6), CUSTOMEDIOTOTAL NUMERIC(18,4), "
                       "CUSTOMEDIOUNIT NUMERIC(18,6), FK_MOVESTOQUE INTEGER, FK_NOTAFISCAL INTEGER, "
                       "FK_CONTROLEINTERNOADJ INTEGER, "
                       // PK_FATPRECOMEDIO
                       "CONSTRAINT PK_GEMEA_PRECOMEDIO PRIMARY KEY (PK_PRECOMEDIO))"),
        // IX_FATPRECOMEDIO_MOVESTOQUE
        QStringLiteral("CREATE INDEX IX_GEMEA_PRECOMEDIO_MOVESTOQUE ON GEMEA_PRECOMEDIO (FK_MOVESTOQUE)"),
        // IX_FATPRECOMEDIO_CTRLINTERNO
        QStringLiteral("CREATE INDEX IX_GEMEA_PRECOMEDIO_CTRLINTERNO ON GEMEA_PRECOMEDIO (FK_CONTROLEINTERNOADJ)"),
        // IX_FATPRECOMEDIO_ULTIMO
        QStringLiteral("CREATE DESCENDING INDEX IX_GEMEA_PRECOMEDIO_ULTIMO "
                       "ON GEMEA_PRECOMEDIO (FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, DATA, PK_PRECOMEDIO)"),
    };
    for (const QString& sql : ddl)
        connection.Database().ExecuteImmediate(sql);
}

// The posting as a note does it: the movements of every item's operation
// gathered in one object and applied once, each linked to its item, then
// posted to the average cost, all in the note's transaction. Answers the
// seconds spent between the transaction's start and its commit.
class TPostagemEstoque {
public:
    explicit TPostagemEstoque(TKxConnection& connection) : m_connection(connection)
    {
        m_operacao.LoadByPk(kOperacao);
    }

    double Posta(int nota, const QDateTime& data)
    {
        TKxTransacao transacao(&m_connection);
        // From the transaction's start on: starting one is the engine's own
        // bookkeeping and waits on the disk when it is busy; it is no stock
        // work (the plain loop times from the same point).
        QElapsedTimer timer;
        timer.start();
        // Opened empty, as GeraMovimentos opens the object it hands a note:
        // no query for a key that cannot exist.
        TMovEstoque movimentos;
        movimentos.LoadNew();
        // The item each row came from, in the order of the rows.
        QVector<int> itens;
        for (int n = 0; n < kItens; ++n) {
            TMovEstoqueHandle::GeraMovimentos(&movimentos, &m_operacao, Produto(n), QStringLiteral("UN"), data,
                                              Quantidade(nota, n), Unitario(nota, n), Documento(nota),
                                              QStringLiteral("NOTA DE ENTRADA"), false);
            while (itens.size() < movimentos.RecordCount())
                itens.append(n);
        }
        movimentos.ApplyUpdates(0);
        int linha = 0;
        for (movimentos.First(); !movimentos.Eof(); movimentos.Next(), ++linha)
            kxsql::Exec(&m_connection,
                QStringLiteral("INSERT INTO ITEMNOTAMOVESTOQUELINK (PK_ITEMNOTAMOVESTOQUELINK, FK_ITEMNOTA, "
                               "FK_MOVESTOQUE) VALUES (NEXT VALUE FOR ITEMNOTAMOVESTOQUELINK, :ITEM, :MOV)"),
                {{QStringLiteral("ITEM"), ItemNota(nota, itens.value(linha))},
                 {QStringLiteral("MOV"), movimentos.GetFieldAsLargeInt(TMovEstoque::pk_movEstoque)}});
        TMovEstoqueHandle::GravaPrecoMedio(&movimentos, 1, 0, nota + 1, 0, QStringLiteral("CO"));
        const double semCommit = timer.nsecsElapsed() / 1e9;
        transacao.Commit();
        return semCommit;
    }

private:
    TKxConnection& m_connection;
    TOperFisica m_operacao;
};

// The same rows by prepared statements into the twins; the balance and the
// average cost are carried here, the way the cost procedure values an entry.
class TGravacaoDireta {
public:
    explicit TGravacaoDireta(TKxConnection& connection)
        : m_transacao(connection.Database()),
          m_movimento(connection.Database(), m_transacao),
          m_link(connection.Database(), m_transacao),
          m_saldo(connection.Database(), m_transacao),
          m_custo(connection.Database(), m_transacao)
    {
        m_movimento.Prepare(QStringLiteral(
            "INSERT INTO GEMEA_MOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, FK_UNIDADEFISICA, DATA, "
            "QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO, VLRUNITPRODUTO, DOCUMENTO, DESCRICAO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        m_link.Prepare(QStringLiteral("INSERT INTO GEMEA_MOVLINK (PK_LINK, FK_ITEMNOTA, FK_MOVESTOQUE) VALUES (?, ?, ?)"));
        m_saldo.Prepare(QStringLiteral(
            "UPDATE OR INSERT INTO GEMEA_SALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (?, ?, ?, ?, ?) MATCHING (FK_PRODUTO, FK_LOCALESTOQUE, DATA)"));
        m_custo.Prepare(QStringLiteral(
            "INSERT INTO GEMEA_PRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, TIPOTABELA, QTDE, "
            "PRECOUNIT, PRECOTOTAL, QTDETOTAL, CUSTOMEDIOTOTAL, CUSTOMEDIOUNIT, FK_MOVESTOQUE, FK_NOTAFISCAL) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }

    // Answers the seconds spent between the start and the commit.
    double Grava(int nota, const QDateTime& data)
    {
        m_transacao.Start();
        QElapsedTimer timer;
        timer.start();
        try {
            for (int n = 0; n < kItens; ++n)
                Item(nota, n, data);
            const double semCommit = timer.nsecsElapsed() / 1e9;
            m_transacao.Commit();
            return semCommit;
        } catch (...) {
            if (m_transacao.IsActive())
                m_transacao.Rollback();
            throw;
        }
    }

private:
    struct TSaldo {
        int Chave = 0;
        TKxDecimal Quantidade;
    };

    struct TCusto {
        TKxDecimal Quantidade;
        TKxDecimal Valor;
        TKxDecimal Unitario;
    };

    void Item(int nota, int n, const QDateTime& data)
    {
        const QString produto = Produto(n);
        const TKxDecimal quantidade = Quantidade(nota, n);
        const TKxDecimal unitario = Unitario(nota, n);
        const int chave = ++m_chave;
        m_movimento.SetParam(0, chave);
        m_movimento.SetParam(1, kLocal);
        m_movimento.SetParam(2, produto);
        m_movimento.SetParam(3, QStringLiteral("UN"));
        m_movimento.SetParam(4, data);
        m_movimento.SetParam(5, QVariant::fromValue(quantidade));
        m_movimento.SetParam(6, QVariant::fromValue(TKxDecimal(0, 6)));
        m_movimento.SetParam(7, QStringLiteral("E"));
        m_movimento.SetParam(8, QVariant::fromValue(unitario));
        m_movimento.SetParam(9, Documento(nota));
        m_movimento.SetParam(10, QStringLiteral("NOTA DE ENTRADA"));
        m_movimento.Execute();

        m_link.SetParam(0, chave);
        m_link.SetParam(1, ItemNota(nota, n));
        m_link.SetParam(2, chave);
        m_link.Execute();

        // Every note falls on one day: the product's one balance row keeps
        // the key it was made with.
        TSaldo& saldo = m_saldos[produto];
        if (saldo.Chave == 0)
            saldo.Chave = ++m_chaveSaldo;
        saldo.Quantidade = (saldo.Quantidade + quantidade).Rescaled(6);
        m_saldo.SetParam(0, saldo.Chave);
        m_saldo.SetParam(1, produto);
        m_saldo.SetParam(2, kLocal);
        m_saldo.SetParam(3, data.date());
        m_saldo.SetParam(4, QVariant::fromValue(saldo.Quantidade));
        m_saldo.Execute();

        // An entry at its unit value: it restarts the average from nothing,
        // or adds its value to what is there.
        TCusto& custo = m_custos[produto];
        const TKxDecimal total = (quantidade * unitario).Rescaled(4);
        const TKxDecimal novaQuantidade = (custo.Quantidade + quantidade).Rescaled(6);
        if (custo.Quantidade.Sign() <= 0) {
            custo.Unitario = unitario.Rescaled(6);
            custo.Valor = (novaQuantidade * unitario).Rescaled(4);
        } else {
            custo.Valor = (custo.Valor + total).Rescaled(4);
            custo.Unitario = custo.Valor.Dividido(novaQuantidade, 6);
        }
        custo.Quantidade = novaQuantidade;
        m_custo.SetParam(0, chave);
        m_custo.SetParam(1, produto);
        m_custo.SetParam(2, 1);
        m_custo.SetParam(3, QStringLiteral("CO"));
        m_custo.SetParam(4, data.date());
        m_custo.SetParam(5, QStringLiteral("PERM"));
        m_custo.SetParam(6, QVariant::fromValue(quantidade));
        m_custo.SetParam(7, QVariant::fromValue(unitario));
        m_custo.SetParam(8, QVariant::fromValue(total));
        m_custo.SetParam(9, QVariant::fromValue(custo.Quantidade));
        m_custo.SetParam(10, QVariant::fromValue(custo.Valor));
        m_custo.SetParam(11, QVariant::fromValue(custo.Unitario));
        m_custo.SetParam(12, chave);
        m_custo.SetParam(13, nota + 1);
        m_custo.Execute();
    }

    TFbTransaction m_transacao;
    TFbStatement m_movimento, m_link, m_saldo, m_custo;
    QHash<QString, TSaldo> m_saldos;
    QHash<QString, TCusto> m_custos;
    int m_chave = 0;
    int m_chaveSaldo = 0;
};

// The rows of a query as one text, to set the two sides side by side.
QString Texto(TKxConnection& connection, const QString& sql)
{
    QStringList linhas;
    for (const kxsql::TRow& linha : kxsql::Select(&connection, sql, {})) {
        QStringList campos;
        for (const QVariant& campo : linha)
            campos << (campo.userType() == qMetaTypeId<TKxDecimal>() ? campo.value<TKxDecimal>().ToString()
                                                                      : campo.toString());
        linhas << campos.join(QLatin1Char(';'));
    }
    return linhas.join(QLatin1Char('\n'));
}

// The same movements, links, balances and cost rows on both sides, keys
// aside; the first difference is printed.
bool MesmasLinhas(TKxConnection& connection)
{
    const QString consultas[][2] = {
        {QStringLiteral("SELECT FK_LOCALESTOQUE, FK_PRODUTO, FK_UNIDADEFISICA, DATA, QUANTENTRADA, QUANTSAIDA, "
                        "TIPOLANCAMENTO, VLRUNITPRODUTO, DOCUMENTO, DESCRICAO FROM FATMOVESTOQUE "
                        "ORDER BY PK_MOVESTOQUE"),
         QStringLiteral("SELECT FK_LOCALESTOQUE, FK_PRODUTO, FK_UNIDADEFISICA, DATA, QUANTENTRADA, QUANTSAIDA, "
                        "TIPOLANCAMENTO, VLRUNITPRODUTO, DOCUMENTO, DESCRICAO FROM GEMEA_MOVESTOQUE "
                        "ORDER BY PK_MOVESTOQUE")},
        {QStringLiteral("SELECT L.FK_ITEMNOTA, M.FK_PRODUTO, M.DOCUMENTO FROM ITEMNOTAMOVESTOQUELINK L "
                        "JOIN FATMOVESTOQUE M ON (M.PK_MOVESTOQUE = L.FK_MOVESTOQUE) ORDER BY L.FK_ITEMNOTA"),
         QStringLiteral("SELECT L.FK_ITEMNOTA, M.FK_PRODUTO, M.DOCUMENTO FROM GEMEA_MOVLINK L "
                        "JOIN GEMEA_MOVESTOQUE M ON (M.PK_MOVESTOQUE = L.FK_MOVESTOQUE) ORDER BY L.FK_ITEMNOTA")},
        {QStringLiteral("SELECT FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO FROM FATSALDOPRODUTO "
                        "ORDER BY FK_PRODUTO, FK_LOCALESTOQUE, DATA"),
         QStringLiteral("SELECT FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO FROM GEMEA_SALDOPRODUTO "
                        "ORDER BY FK_PRODUTO, FK_LOCALESTOQUE, DATA")},
        {QStringLiteral("SELECT C.FK_PRODUTO, C.FK_EMPRESAS, C.TIPO, C.DATA, C.TIPOTABELA, C.QTDE, C.PRECOUNIT, "
                        "C.PRECOTOTAL, C.QTDETOTAL, C.CUSTOMEDIOTOTAL, C.CUSTOMEDIOUNIT, C.FK_NOTAFISCAL, "
                        "M.DOCUMENTO FROM FATPRECOMEDIO C JOIN FATMOVESTOQUE M ON (M.PK_MOVESTOQUE = C.FK_MOVESTOQUE) "
                        "ORDER BY C.PK_PRECOMEDIO"),
         QStringLiteral("SELECT C.FK_PRODUTO, C.FK_EMPRESAS, C.TIPO, C.DATA, C.TIPOTABELA, C.QTDE, C.PRECOUNIT, "
                        "C.PRECOTOTAL, C.QTDETOTAL, C.CUSTOMEDIOTOTAL, C.CUSTOMEDIOUNIT, C.FK_NOTAFISCAL, "
                        "M.DOCUMENTO FROM GEMEA_PRECOMEDIO C JOIN GEMEA_MOVESTOQUE M "
                        "ON (M.PK_MOVESTOQUE = C.FK_MOVESTOQUE) ORDER BY C.PK_PRECOMEDIO")},
    };
    for (const auto& par : consultas) {
        const QString estoque = Texto(connection, par[0]);
        const QString gemea = Texto(connection, par[1]);
        if (estoque != gemea || estoque.isEmpty()) {
            std::fprintf(stderr, "the two sides wrote different rows:\n--- posting\n%s\n--- plain\n%s\n",
                         qPrintable(estoque), qPrintable(gemea));
            return false;
        }
    }
    return true;
}

// The seconds one note took, with and without its commit.
struct TTempo {
    double Total = 0;
    double SemCommit = 0;
};

// Milliseconds of the middle note: one slow flush does not move it.
double MedianaMs(std::vector<double> segundos)
{
    if (segundos.empty())
        return 0;
    std::sort(segundos.begin(), segundos.end());
    const size_t meio = segundos.size() / 2;
    const double mediana = segundos.size() % 2 ? segundos[meio] : (segundos[meio - 1] + segundos[meio]) / 2;
    return 1000.0 * mediana;
}

double MediaMs(const std::vector<double>& segundos)
{
    double soma = 0;
    for (double s : segundos)
        soma += s;
    return segundos.empty() ? 0 : 1000.0 * soma / segundos.size();
}

// Pages written so far to the database, which only this program opens. In
// a transaction of its own: the monitoring tables hold still for the whole
// of the transaction that reads them.
qint64 PaginasEscritas(TKxConnection& connection)
{
    TKxTransacao transacao(&connection);
    const QVector<kxsql::TRow> linhas = kxsql::Select(&connection,
        QStringLiteral("SELECT I.MON$PAGE_WRITES FROM MON$DATABASE D "
                       "JOIN MON$IO_STATS I ON (I.MON$STAT_ID = D.MON$STAT_ID)"), {});
    transacao.Commit();
    if (linhas.isEmpty())
        return 0;
    const QVariant valor = linhas[0][0];
    return valor.userType() == qMetaTypeId<TKxDecimal>() ? valor.value<TKxDecimal>().ToString().toLongLong()
                                                          : valor.toLongLong();
}

qint64 Conta(TKxConnection& connection, const QString& tabela)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(&connection, QStringLiteral("SELECT COUNT(*) FROM ") + tabela, {});
    return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    TKxScriptedMessageSink& sink = bench.Sink();
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("estoque.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        TabelasGemeas(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);

        const QDateTime data(QDate::currentDate(), QTime(10, 0));
        TPostagemEstoque postagem(connection);
        TGravacaoDireta direta(connection);
        int nota = 0;
        // Warm-up: pages and statements of both kinds seen once; then both
        // sides must hold the same rows before anything is timed.
        for (int i = 0; i < kAquecimento; ++i, ++nota) {
            postagem.Posta(nota, data);
            direta.Grava(nota, data);
        }
        if (!MesmasLinhas(connection))
            return 1;

        // Blocks taken in turns, the side that goes first swapping every
        // pair, both sides writing the same notes' rows to the same file.
        std::vector<double> postagemTotal, postagemTrabalho, diretaTotal, diretaTrabalho;
        // Pages written, read between blocks: the commit's page writes are
        // what a disk makes slow.
        qint64 paginasPostagem = 0;
        qint64 paginasDireta = 0;
        const auto medePostagem = [&](int primeira) {
            const qint64 antes = PaginasEscritas(connection);
            for (int i = 0; i < kPorBloco; ++i) {
                timer.restart();
                const double semCommit = postagem.Posta(primeira + i, data);
                postagemTotal.push_back(timer.nsecsElapsed() / 1e9);
                postagemTrabalho.push_back(semCommit);
            }
            paginasPostagem += PaginasEscritas(connection) - antes;
        };
        const auto medeDireta = [&](int primeira) {
            const qint64 antes = PaginasEscritas(connection);
            for (int i = 0; i < kPorBloco; ++i) {
                timer.restart();
                const double semCommit = direta.Grava(primeira + i, data);
                diretaTotal.push_back(timer.nsecsElapsed() / 1e9);
                diretaTrabalho.push_back(semCommit);
            }
            paginasDireta += PaginasEscritas(connection) - antes;
        };
        for (int bloco = 0; bloco < kBlocos; ++bloco, nota += kPorBloco) {
            if (bloco % 2 == 0) {
                medePostagem(nota);
                medeDireta(nota);
            } else {
                medeDireta(nota);
                medePostagem(nota);
            }
        }

        const int total = kBlocos * kPorBloco;
        const qint64 movimentos = Conta(connection, QStringLiteral("FATMOVESTOQUE"));
        const qint64 gemeos = Conta(connection, QStringLiteral("GEMEA_MOVESTOQUE"));
        if (movimentos != qint64(nota) * kItens || gemeos != movimentos || !MesmasLinhas(connection)) {
            std::fprintf(stderr, "rows saved do not match: %lld movements posted, %lld plain (expected %d)\n",
                         static_cast<long long>(movimentos), static_cast<long long>(gemeos), nota * kItens);
            return 1;
        }

        const double postagemMs = MedianaMs(postagemTotal);
        const double diretaMs = MedianaMs(diretaTotal);
        const double razao = postagemMs / diretaMs;
        const double trabalhoMs = MedianaMs(postagemTrabalho);
        std::printf("%d notes of %d goods items each way, one transaction each, in blocks of %d taken in turns; "
                    "medians per note (means in brackets)\n",
                    total, kItens, kPorBloco);
        std::printf("posted (movements, links, balances, average cost): %.1f notes/s (%.2f ms each [%.2f])\n",
                    1000.0 / postagemMs, postagemMs, MediaMs(postagemTotal));
        std::printf("plain prepared statements into the twin tables:    %.1f notes/s (%.2f ms each [%.2f])\n",
                    1000.0 / diretaMs, diretaMs, MediaMs(diretaTotal));
        const bool razaoOk = razao <= 2.0;
        const bool trabalhoOk = trabalhoMs < 1.0;
        std::printf("ratio of medians %.2fx; goal: within 2x: %s\n", razao, razaoOk ? "ok" : "MISSED");
        std::printf("stock work per note without the commit: %.3f ms [%.3f]; goal: under 1 ms: %s "
                    "(the plain statements without their commit: %.3f ms [%.3f])\n",
                    trabalhoMs, MediaMs(postagemTrabalho), trabalhoOk ? "ok" : "MISSED",
                    MedianaMs(diretaTrabalho), MediaMs(diretaTrabalho));
        std::printf("pages written per note: %.1f posted, %.1f plain\n", double(paginasPostagem) / total,
                    double(paginasDireta) / total);
        // Both sides' rows were compared above.
        KxBenchResultado("estoque", postagemMs, diretaMs, "ms", TKxBenchMeta::Razao(2), true);
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        TKxConnection::SetDefault(nullptr);
        return razaoOk && trabalhoOk ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
