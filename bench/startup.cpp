// Start-up of the program on the embedded database: from process start to the
// main window ready (a new database made from the scripts, the administrator
// logged in by "-L:"/"-P:", menus built), then the menu build for a user with
// 500 activities whose screens exist.
//
// Each start is printed beside its ceiling, measured in the same run: for a
// normal start, a process that attaches the same database, reads the applied
// scripts, the user's row and the activity tree and shows a window with a
// menu; for the first run, the engine's own tool (isql) making a database from
// the same scripts, statement by statement (forced writes off while it runs,
// on at the end, as the program does), then that same plain start on it.
#include "benchcomum.h"
#include "actioncatalogue.h"
#include "checkacess.h"
#include "conexaoini.h"
#include "cooperador.h"
#include "dm.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "formlauncher.h"
#include "kovaareas.h"
#include "kovaini.h"
#include "kovastartup.h"
#include "kxconnection.h"
#include "kxschema.h"
#include "kxexception.h"
#include "kxinifile.h"
#include "kxmessages.h"
#include "kxvalues.h"
#include "runtimeinfo.h"
#include "screenregistry.h"
#include "tmain.h"
#include "tools.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Milliseconds since the kernel started this process.
double ProcessAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

void Executa(TKxConnection* connection, const QString& sql)
{
    connection->Database().ExecuteImmediate(sql);
}

// The plain start of the ceiling, in a process of its own: the database
// attached, the applied scripts, the administrator's row and the activity tree
// read, and a window with one menu per module shown.
[[noreturn]] void TetoInicio(const QString& banco)
{
    TFbConnectParams params;
    params.Database = banco;
    params.UserName = QStringLiteral("SYSDBA");
    TFbDatabase database;
    database.Attach(params);
    TFbTransaction transaction(database);
    transaction.Start(true);
    QStringList modulos;
    for (const char* sql : {"select NOME from KX_SCRIPTS", "select SENHA from WFCOOPERADOR where LOGIN = 'ADMINISTRADOR'",
                            "select PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME from WFATIVIDADE order by ORDEM"}) {
        TFbStatement statement(database, transaction);
        statement.Prepare(QString::fromLatin1(sql));
        statement.Execute();
        while (statement.Fetch())
            if (statement.Value(1).isNull())
                modulos << statement.Value(3).toString();
    }
    transaction.Commit();
    QMainWindow janela;
    for (const QString& modulo : std::as_const(modulos))
        janela.menuBar()->addMenu(modulo);
    janela.show();
    QCoreApplication::sendPostedEvents();
    std::printf("%.0f\n", ProcessAgeMs());
    std::fflush(stdout);
    std::_Exit(0);
}

// Runs this program again with one variable set; the milliseconds it printed, -1 when it failed.
double Filho(const char* variavel, const QString& valor)
{
    QProcess again;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variavel), valor);
    again.setProcessEnvironment(environment);
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    again.start(QCoreApplication::applicationFilePath(), {});
    if (!again.waitForFinished(120000) || again.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = QString::fromLatin1(again.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

bool Roda(const QString& programa, const QStringList& argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(300000) || processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s%s\n", qPrintable(programa), processo.readAllStandardError().constData(),
                     processo.readAllStandardOutput().constData());
        return false;
    }
    return true;
}

// isql binds nothing: a script's load of a data file ("LOAD 'file' <statement>")
// becomes the statement once per line of the file, the fields written in as
// literals, in one transaction with the statement after it.
QStringList StatementsDoTeto(const QString& statement)
{
    static const QRegularExpression load(QStringLiteral("^LOAD\\s+'([^']*)'\\s+(.+)$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch carga = load.match(statement);
    if (!carga.hasMatch())
        return {statement};
    QFile arquivo(QStringLiteral(":/db/") + carga.captured(1));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QString modelo = carga.captured(2);
    QStringList statements;
    for (const QString& linha : QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'))) {
        if (linha.trimmed().isEmpty())
            continue;
        const QStringList campos = linha.trimmed().split(QLatin1Char(';'));
        QString texto;
        int campo = 0;
        for (const QChar c : modelo) {
            if (c == QLatin1Char('?') && campo < campos.size())
                texto += QLatin1Char('\'') + QString(campos.at(campo++)).replace(QLatin1Char('\''), QStringLiteral("''")) +
                         QLatin1Char('\'');
            else
                texto += c;
        }
        statements << texto;
    }
    return statements;
}

// The ceiling's database: made by isql from the program's scripts, forced
// writes off while they run and on at the end. Milliseconds, -1 when it failed.
double TetoCriacao(const QString& banco)
{
    const QString entrada = banco + QStringLiteral(".sql");
    QFile arquivo(entrada);
    if (!arquivo.open(QIODevice::WriteOnly))
        return -1;
    // Statement by statement, each committed (isql keeps its data work in a
    // transaction of its own, which a later change of the same object would
    // meet), and each script recorded as the program records it.
    arquivo.write("SET TERM ^ ;\nCREATE TABLE KX_SCRIPTS (NOME VARCHAR(100) NOT NULL, APLICADO TIMESTAMP NOT NULL, "
                  "CONSTRAINT PK_KX_SCRIPTS PRIMARY KEY (NOME))^\nCOMMIT^\n");
    for (const TKxSchema::TScript& script : TKxSchema::Scripts()) {
        // Rows loaded from a data file may be meant for the statements after
        // them (a temporary table's): from a load on, the script is one transaction.
        bool carregou = false;
        for (const QString& statement : TKxSchema::SplitStatements(script.Text)) {
            const QStringList partes = StatementsDoTeto(statement);
            for (const QString& parte : partes)
                arquivo.write((parte + QStringLiteral("^\n")).toUtf8());
            carregou = carregou || partes.size() != 1 || partes.first() != statement;
            if (!carregou)
                arquivo.write("COMMIT^\n");
        }
        arquivo.write(QStringLiteral("INSERT INTO KX_SCRIPTS VALUES ('%1', CURRENT_TIMESTAMP)^\nCOMMIT^\n")
                          .arg(script.Name)
                          .toUtf8());
    }
    arquivo.close();
    QFile criacao(banco + QStringLiteral(".criar.sql"));
    if (!criacao.open(QIODevice::WriteOnly))
        return -1;
    criacao.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n")
                      .arg(banco)
                      .toUtf8());
    criacao.close();
    QElapsedTimer timer;
    timer.start();
    const QString isql = QStringLiteral("isql-fb");
    const QString gfix = QStringLiteral("gfix");
    const QString usuario = QStringLiteral("SYSDBA");
    if (!Roda(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), criacao.fileName()}) ||
        !Roda(gfix, {QStringLiteral("-user"), usuario, QStringLiteral("-write"), QStringLiteral("async"), banco}) ||
        !Roda(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), usuario, QStringLiteral("-i"),
                     entrada, banco}) ||
        !Roda(gfix, {QStringLiteral("-user"), usuario, QStringLiteral("-write"), QStringLiteral("sync"), banco}))
        return -1;
    return double(timer.elapsed());
}

void Relata(const char* nome, const char* que, double nosso, double teto, double meta)
{
    if (teto <= 0)
        std::printf("%-38s ours %6.0f ms   ceiling unavailable   (goal: under %.0f ms)%s\n", que, nosso, meta,
                    nosso < meta ? "" : " MISSED");
    else
        std::printf("%-38s ours %6.0f ms   ceiling %6.0f ms   ratio %.2fx   (goal: under %.0f ms)%s\n", que, nosso,
                    teto, nosso / teto, meta, nosso < meta ? "" : " MISSED");
    // A start has no result of its own to compare with the ceiling's.
    KxBenchResultado(nome, nosso, teto, "ms", TKxBenchMeta::Abaixo(meta), std::nullopt);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxRegisterValueTypes();
    if (qEnvironmentVariableIsSet("KOVA_BENCH_TETO")) {
        try {
            TetoInicio(qEnvironmentVariable("KOVA_BENCH_TETO"));
        } catch (const EKxError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
            return 1;
        }
    }
    // Run again by itself on the database the first run made: a normal start.
    const QString existing = qEnvironmentVariable("KOVA_BENCH_EXISTING");
    std::unique_ptr<TKxBenchFolder> folder;
    if (existing.isEmpty())
        folder = std::make_unique<TKxBenchFolder>();
    const QString base = existing.isEmpty() ? folder->path() : existing;
    const auto filePath = [&](const QString& name) { return base + QLatin1Char('/') + name; };
    TKxScriptedMessageSink sink;
    KxSetModalRunner([](QDialog* dialog) { return int(dialog->result()); });
    TMain::Encerra = [] {};
    // The areas as the program registers them, so that what each adds to a start is counted.
    KovaRegistraAreas();
    // Every other screen of the catalogue counts as built, so each activity gets its action.
    for (const TAcaoCatalogo& row : CatalogoAcoes())
        if (row.Tipo == TTipoAcao::Formulario && !TScreenRegistry::IsRegistered(QString::fromLatin1(row.FormClass)))
            TScreenRegistry::Register(QString::fromLatin1(row.FormClass), &QDialog::staticMetaObject,
                                      [](QWidget* parent) -> QWidget* { return new QDialog(parent); });

    TKovaIni::SetFileName(filePath(QStringLiteral("kova.ini")));
    if (existing.isEmpty()) {
        TKxIniFile ini(TKovaIni::FileName());
        ini.WriteInteger(QStringLiteral("GERAL"), QStringLiteral("Empresa"), 1);
        ini.UpdateFile();
    }
    qputenv("KOVA_DATABASE", filePath(QStringLiteral("kova.fdb")).toUtf8());
    TTools::SetArgumentos({QStringLiteral("kova"), QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});

    // The attachment that made the new database holds it open through the first
    // start, as the program's own start-up holds the one that made it.
    TFbDatabase criado;
    try {
        if (existing.isEmpty()) {
            // The shipped administrator must change his password at the first login, which
            // a benchmark cannot type: the new database is made here (counted in the first
            // run's time) and the administrator let through as if he had changed it.
            TFbConnectParams params;
            params.Database = filePath(QStringLiteral("kova.fdb"));
            params.UserName = QStringLiteral("SYSDBA");
            // The smoke run starts on a copy of the test run's template: every script applied.
            if (KxBench::Smoke() && !QFile::copy(TKxTestDatabase::TemplatePath(), params.Database)) {
                std::fprintf(stderr, "no copy of the test template\n");
                return 1;
            }
            TKxSchema::EnsureDatabase(params, criado);
            criado.ExecuteImmediate(QStringLiteral("UPDATE WFCOOPERADOR SET TROCARSENHA = '0' WHERE LOGIN = 'ADMINISTRADOR'"));
        }
        TMain* main = KovaIniciaPrograma();
        if (!main) {
            std::fprintf(stderr, "login refused: %s\n", qPrintable(sink.Texts().join(QStringLiteral(" | "))));
            return 1;
        }
        QCoreApplication::sendPostedEvents();
        if (!existing.isEmpty()) {
            std::printf("%.0f\n", ProcessAgeMs());
            std::fflush(stdout);
            std::_Exit(0);
        }
        const double primeira = ProcessAgeMs();
        // The embedded engine keeps the file to one process at a time.
        criado.Detach();
        GetDefaultConnection()->Close();
        // The first start after the creation warms the disk cache; the second is what a user sees each morning.
        double normal[2];
        double tetoNormal[2];
        for (int run = 0; run < 2; ++run) {
            normal[run] = Filho("KOVA_BENCH_EXISTING", base);
            tetoNormal[run] = Filho("KOVA_BENCH_TETO", filePath(QStringLiteral("kova.fdb")));
        }
        const QString bancoTeto = filePath(QStringLiteral("teto.fdb"));
        // The smoke run leaves out the engine's tool making a second database.
        const double criacaoTeto = KxBench::Smoke() ? -1 : TetoCriacao(bancoTeto);
        const double inicioTeto = criacaoTeto < 0 ? -1 : Filho("KOVA_BENCH_TETO", bancoTeto);
        Relata("startup/first", "first run (new embedded database):", primeira, inicioTeto < 0 ? -1 : criacaoTeto + inicioTeto, 3000);
        if (criacaoTeto >= 0)
            std::printf("  ceiling: isql made the database in %.0f ms, the plain start took %.0f ms\n", criacaoTeto,
                        inicioTeto);
        Relata("startup/normal1", "normal start (existing database), 1st:", normal[0], tetoNormal[0], 1000);
        Relata("startup/normal2", "normal start (existing database), 2nd:", normal[1], tetoNormal[1], 1000);
        std::fflush(stdout);

        // 500 activities under "Vendas": 20 groups of 24 leaves, each a screen's action.
        TKxConnection* connection = GetDefaultConnection();
        QStringList nomes;
        for (const TAcaoCatalogo& row : CatalogoAcoes())
            if (row.Tipo == TTipoAcao::Formulario)
                nomes << QString::fromLatin1(row.Name);
        Executa(connection, QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS, SENHA) "
                                           "VALUES (50, 'BENCH', 'BENCH', '0', '%1')")
                                .arg(TCooperador::HashSenha(QStringLiteral("bench"))));
        Executa(connection, QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (50, 'Bench')"));
        Executa(connection, QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, "
                                           "FK_Cooperador) VALUES (50, 50, 50)"));
        Executa(connection, QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) "
                                           "VALUES (50, 50, 1)"));
        const QString showMenu =
            QStringLiteral("<ROOT><Definicoes><ShowMenu ValueType=\"String\" Value=\"Sim\"/></Definicoes></ROOT>");
        // The menu scripts take their leaves' keys from the generator, from 1001 on:
        // the bench's activities keep well clear of them.
        constexpr int kBaseChaves = 900000;
        int key = kBaseChaves;
        int atividades = 0;
        for (int grupo = 0; grupo < KxBench::Tamanho(20, 1); ++grupo) {
            const int grupoKey = ++key;
            Executa(connection, QStringLiteral("INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, "
                                               "Grupo, Parametros, Ordem, Status) VALUES (%1, 3, 'grp%1', 'Grupo %1', "
                                               "'1', '%2', %1, '0')")
                                    .arg(grupoKey)
                                    .arg(showMenu));
            ++atividades;
            for (int folha = 0; folha < 24; ++folha) {
                const int folhaKey = ++key;
                Executa(connection, QStringLiteral("INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, "
                                                   "Grupo, Parametros, Ordem, Status) VALUES (%1, %2, '%3', "
                                                   "'Tela %1', '0', '%4', %5, '0')")
                                        .arg(folhaKey)
                                        .arg(grupoKey)
                                        .arg(nomes.at(folhaKey % nomes.size()), showMenu)
                                        .arg(folha));
                ++atividades;
            }
        }
        Executa(connection, QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, "
                                           "Parametros) SELECT PK_Atividade, 50, PK_Atividade, '' FROM WFATIVIDADE "
                                           "WHERE PK_Atividade > %1")
                                .arg(kBaseChaves));
        GetCooperador()->SetLogin(QStringLiteral("BENCH"));
        GetCooperador()->SetSenha(QStringLiteral("bench"));
        if (!GetCooperador()->ValidaLogin()) {
            std::fprintf(stderr, "bench user refused\n");
            return 1;
        }
        // The activity tree is read once per checker: a fresh one sees the new rows.
        FreeCheckAcess();
        RunTimeInfo()->PrepareEnvironment();

        const int kRounds = KxBench::Tamanho(5, 1);
        qint64 best = -1;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            main->CarregaMenu(false);
            const qint64 elapsed = timer.nsecsElapsed() / 1000;
            best = best < 0 ? elapsed : qMin(best, elapsed);
        }
        const int visiveis = TMain::TextosVisiveis(main->MenuDoModulo(main->FindModulo(QStringLiteral("actVendas")))).size();
        std::printf("menu build for a user with %d activities: %.1f ms (best of %d; %d entries shown)\n", atividades,
                    best / 1000.0, kRounds, visiveis);
        delete main;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
