// Measures the serial generation of the lot-group screen on a fresh database
// on the disk: 10,000 serials generated in one lot group of a product group
// whose other lot group already holds 10,000 serials of the same prefix
// family, each checked against the product group, then saved with the lot
// group in one transaction.
//
// Measured: the registrations frame generating "A1" to "A10000" (its checks
// against the rows on screen and the other lot groups included) and the lot
// group saved, commit included. Ceiling, in the same run: for each number the
// same check (one read of the product group's numbers with the prefix) and
// the rows inserted by a plain prepared statement, keys from one reserved
// block, one transaction, commit included; beside it, for reference, the same
// with one duplicate query per number.
// Goal: within 3x of the ceiling.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"

#include "fragrupoloteregistro.h"
#include "grprodutodao.h"
#include "grupolote.h"
#include "grupoloteregistro.h"
#include "runtimesession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QVector>

#include <cstdio>
#include <memory>

namespace {

const int kSeriais = KxBench::Tamanho(10000, 10);
constexpr qint64 kLote = 1;
constexpr qint64 kGrupo = 5;

void Executa(TKxConnection& connection, TFbTransaction& t, const QString& sql)
{
    TFbStatement comando(connection.Database(), t);
    comando.Prepare(sql);
    comando.Execute();
}

// Product groups 5 and 6; lot group 1 (group 5) empty, lot group 2 (group 5)
// with "B1" to "B10000", lot group 3 (group 6) with "A1" to "A10000".
void Cadastros(TKxConnection& connection)
{
    TFbTransaction t(connection.Database());
    t.Start(false);
    for (const char* sql :
         {"INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO, SIGLA) VALUES (5, 'VACINAS', 'VAC')",
          "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO, SIGLA) VALUES (6, 'SERINGAS', 'SER')",
          "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_EMPRESAS) VALUES (1, 5, '2026-01-01', 1)",
          "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_EMPRESAS) VALUES (2, 5, '2026-01-01', 1)",
          "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_EMPRESAS) VALUES (3, 6, '2026-01-01', 1)",
          "ALTER SEQUENCE GRUPOLOTEREGISTRO RESTART WITH 100000"})
        Executa(connection, t, QString::fromLatin1(sql));
    TFbStatement registro(connection.Database(), t);
    registro.Prepare(QStringLiteral("INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
                                    "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (?, ?, ?, 1)"));
    qint64 chave = 1;
    for (const auto& [lote, prefixo] : {std::pair{2, "B"}, std::pair{3, "A"}}) {
        for (int n = 1; n <= kSeriais; ++n) {
            registro.SetParam(0, chave++);
            registro.SetParam(1, QString::fromLatin1(prefixo) + QString::number(n));
            registro.SetParam(2, lote);
            registro.Execute();
        }
    }
    t.Commit();
}

void Apaga(TKxConnection& connection)
{
    TFbTransaction t(connection.Database());
    t.Start(false);
    Executa(connection, t, QStringLiteral("DELETE FROM GRUPOLOTEREGISTRO WHERE FK_GRUPOLOTE = 1"));
    t.Commit();
}

int Contagem(TKxConnection& connection)
{
    TFbTransaction t(connection.Database());
    t.Start(true);
    TFbStatement consulta(connection.Database(), t);
    consulta.Prepare(QStringLiteral("SELECT COUNT(*) FROM GRUPOLOTEREGISTRO WHERE FK_GRUPOLOTE = 1"));
    consulta.Execute();
    const int linhas = consulta.Fetch() ? consulta.Value(0).toInt() : -1;
    consulta.CloseCursor();
    t.Commit();
    return linhas;
}

// The frame over the lot group, as the screen holds it.
int PelaTela()
{
    TGrupoLote lote;
    lote.LoadByPk(kLote);
    TfraGrupoLoteRegistro frame;
    frame.SetBusiness(lote.Registros(), lote.GetInternalDataSet());
    frame.GrupoLote = kLote;
    lote.Edit();
    frame.GeraSequencia(QStringLiteral("A"), QStringLiteral("1"), QString::number(kSeriais));
    TKxTransacao transacao(GetDefaultConnection());
    lote.Post();
    lote.ApplyUpdates(0);
    transacao.Commit();
    return lote.Registros()->RecordCount();
}

// The ceiling: the rows inserted by hand, keys from one reserved block, in
// one transaction. The numbers are checked as the frame checks them (one read
// of the product group's other numbers with the prefix, then a lookup per
// number) or, porNumero, by one prepared query per number.
int Direto(TKxConnection& connection, bool porNumero)
{
    const QVector<qint64> chaves = connection.NextIDs(QStringLiteral("GRUPOLOTEREGISTRO"), kSeriais, true);
    TFbTransaction t(connection.Database());
    t.Start(false);
    TFbStatement duplicado(connection.Database(), t), insere(connection.Database(), t);
    QSet<QString> tomados;
    if (porNumero) {
        duplicado.Prepare(QStringLiteral("SELECT GLR.PK_GRUPOLOTEREGISTRO FROM GRUPOLOTEREGISTRO GLR "
                                         "INNER JOIN GRUPOLOTE GL ON GL.PK_GRUPOLOTE = GLR.FK_GRUPOLOTE "
                                         "WHERE GLR.REGISTRO = ? AND GL.FK_GRUPOPROD = ? AND GL.PK_GRUPOLOTE <> ?"));
    } else {
        duplicado.Prepare(QStringLiteral("SELECT GLR.REGISTRO FROM GRUPOLOTEREGISTRO GLR "
                                         "INNER JOIN GRUPOLOTE GL ON GL.PK_GRUPOLOTE = GLR.FK_GRUPOLOTE "
                                         "WHERE GLR.REGISTRO STARTING WITH ? AND GL.FK_GRUPOPROD = ? "
                                         "AND GL.PK_GRUPOLOTE <> ?"));
        duplicado.SetParam(0, QStringLiteral("A"));
        duplicado.SetParam(1, kGrupo);
        duplicado.SetParam(2, kLote);
        duplicado.Execute();
        while (duplicado.Fetch())
            tomados.insert(duplicado.Value(0).toString());
        duplicado.CloseCursor();
    }
    insere.Prepare(QStringLiteral("INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
                                  "DESCRICAO, FK_PRODUTOLOTEREGISTROSTATUS) VALUES (?, ?, ?, ?, 1)"));
    int inseridos = 0;
    for (int n = 1; n <= kSeriais; ++n) {
        const QString registro = QStringLiteral("A") + QString::number(n);
        bool existe = tomados.contains(registro);
        if (porNumero) {
            duplicado.SetParam(0, registro);
            duplicado.SetParam(1, kGrupo);
            duplicado.SetParam(2, kLote);
            duplicado.Execute();
            existe = duplicado.Fetch();
            duplicado.CloseCursor();
        }
        if (existe)
            break;
        insere.SetParam(0, chaves[n - 1]);
        insere.SetParam(1, registro);
        insere.SetParam(2, kLote);
        insere.SetParam(3, TSequenciaRegistros::Descricao(registro));
        insere.Execute();
        ++inseridos;
    }
    t.Commit();
    return inseridos;
}

} // namespace

int main(int argc, char** argv)
{
    KxBench::DrawOffScreen();
    QApplication app(argc, argv);
    KxBench::RegisterTypes();
    TKxScriptedMessageSink caixas;
    TKxBenchFolder pasta;
    if (!pasta.isValid()) {
        std::fprintf(stderr, "no folder for the database\n");
        return 1;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(pasta, QStringLiteral("registros_lote.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        std::printf("database created in %.1f s (%d serials in each of two other lot groups)\n",
                    timer.elapsed() / 1000.0, kSeriais);
        RunTimeSession()->SetCompany(1);
        TBusiness::SetDirectMode(true);

        // Three rounds, each measured the same way; the medians are reported.
        const int kRodadas = KxBench::Tamanho(3, 1);
        QVector<double> tela, direto, numero;
        int naTela = 0, gravadosTela = 0, diretos = 0, porNumero = 0;
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            timer.restart();
            naTela = PelaTela();
            tela << timer.nsecsElapsed() / 1e6;
            gravadosTela = Contagem(connection);
            Apaga(connection);
            timer.restart();
            diretos = Direto(connection, false);
            direto << timer.nsecsElapsed() / 1e6;
            Apaga(connection);
            timer.restart();
            porNumero = Direto(connection, true);
            numero << timer.nsecsElapsed() / 1e6;
            Apaga(connection);
        }
        const double telaMs = KxBenchMedian(tela);
        const double diretoMs = KxBenchMedian(direto);
        std::printf("lot-group frame: %d serials generated, checked and saved in %.0f ms (%d stored; median of %d)\n",
                    naTela, telaMs, gravadosTela, kRodadas);
        std::printf("plain statements (ceiling): %d serials checked by one read and inserted in %.0f ms\n", diretos,
                    diretoMs);
        std::printf("plain statements, one duplicate query per serial: %d serials in %.0f ms\n", porNumero,
                    KxBenchMedian(numero));
        std::printf("ratio: %.2fx (goal: within 3x)\n", diretoMs > 0 ? telaMs / diretoMs : 0.0);
        const int diretos2 = porNumero;
        KxBenchResultado("registros_lote", telaMs, diretoMs, "ms", TKxBenchMeta::Razao(3),
                         naTela == kSeriais && gravadosTela == kSeriais && diretos == kSeriais);
        return caixas.Count() == 0 && naTela == kSeriais && gravadosTela == kSeriais && diretos == kSeriais && diretos2 == kSeriais ? 0 : 1;
    } catch (const EKxError& erro) {
        std::fprintf(stderr, "%s\n", qPrintable(erro.Message()));
        return 1;
    }
}
