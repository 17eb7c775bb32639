// Start-up of the program on the embedded database: from process start to the
// main window ready (a new database made from the scripts, the administrator
// logged in by "-L:"/"-P:", menus built), then the menu build for a user with
// 500 activities whose screens exist.
#include "benchdisk.h"
#include "actioncatalogue.h"
#include "checkacess.h"
#include "conexaoini.h"
#include "cooperador.h"
#include "dm.h"
#include "formlauncher.h"
#include "kovaini.h"
#include "kovastartup.h"
#include "kxconnection.h"
#include "kxschema.h"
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
#include <QProcess>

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

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer fromMain;
    fromMain.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxRegisterValueTypes();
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
    // Every screen of the catalogue counts as built, so each activity gets its action.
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

    try {
        if (existing.isEmpty()) {
            // The shipped administrator must change his password at the first login, which
            // a benchmark cannot type: the new database is made here (counted in the first
            // run's time) and the administrator let through as if he had changed it.
            TFbConnectParams params;
            params.Database = filePath(QStringLiteral("kova.fdb"));
            params.UserName = QStringLiteral("SYSDBA");
            TKxSchema::EnsureDatabase(params);
            TFbDatabase database;
            database.Attach(params);
            database.ExecuteImmediate(QStringLiteral("UPDATE WFCOOPERADOR SET TROCARSENHA = '0' WHERE LOGIN = 'ADMINISTRADOR'"));
            database.Detach();
        }
        TMain* main = KovaIniciaPrograma();
        if (!main) {
            std::fprintf(stderr, "login refused: %s\n", qPrintable(sink.Texts().join(QStringLiteral(" | "))));
            return 1;
        }
        QCoreApplication::sendPostedEvents();
        if (!existing.isEmpty()) {
            std::printf("start-up to the main window (existing database):    %.0f ms from process start, %lld ms from main "
                        "(goal: under 1000 ms)\n",
                        ProcessAgeMs(), fromMain.elapsed());
            std::fflush(stdout);
            std::_Exit(0);
        }
        std::printf("start-up to the main window (new embedded database): %.0f ms from process start, %lld ms from main "
                    "(goal: under 3000 ms)\n",
                    ProcessAgeMs(), fromMain.elapsed());
        std::fflush(stdout);
        // The embedded engine keeps the file to one process at a time.
        GetDefaultConnection()->Close();
        for (int run = 0; run < 2; ++run) {
            // The first start after the creation warms the disk cache; the second is what a user sees each morning.
            QProcess again;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("KOVA_BENCH_EXISTING"), base);
            again.setProcessEnvironment(environment);
            again.setProcessChannelMode(QProcess::ForwardedChannels);
            again.start(QCoreApplication::applicationFilePath(), {});
            again.waitForFinished(120000);
        }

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
        int key = 1000;
        int atividades = 0;
        for (int grupo = 0; grupo < 20; ++grupo) {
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
                                           "WHERE PK_Atividade > 1000"));
        GetCooperador()->SetLogin(QStringLiteral("BENCH"));
        GetCooperador()->SetSenha(QStringLiteral("bench"));
        if (!GetCooperador()->ValidaLogin()) {
            std::fprintf(stderr, "bench user refused\n");
            return 1;
        }
        // The activity tree is read once per checker: a fresh one sees the new rows.
        FreeCheckAcess();
        RunTimeInfo()->PrepareEnvironment();

        constexpr int kRounds = 5;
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
