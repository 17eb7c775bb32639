/*
 * Rebuilds the FATPRECOMEDIO rows of one company's stock movements for a whole-day period and,
 * optionally, a single product. Executa runs either one job asked for on screen or every job
 * listed in a sequence file. Each job deletes the period's rows and commits. It then walks the
 * movements sorted by company, product, date and key. Depending on CONFIGGERAL, it either calls
 * SP_PRECOMEDIO for each movement or keeps a running average itself and inserts each row. A commit
 * follows every MovimentosPorTransacao movements, so rows written before a failure stay stored.
 */
#include "patchrecalcprecomediopordata.h"

#include "estoque.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "patchvalor.h"
#include "kxvalues.h"
#include "tools.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <memory>

// When set, Executa uses the sequence file even without the RECALC argument.
bool TPatchRecalcPrecoMedioPorData::Desassistido = false;
// When not empty, this is the folder for the sequence file and its log folder.
QString TPatchRecalcPrecoMedioPorData::Pasta;

namespace {

// The batch size between commits in RecalculaPrecoMedio. It limits how much work stays in one open
// transaction.
constexpr int MovimentosPorTransacao = 1000;

QVariant Valor(const TKxDecimal& valor, int casas)
{
    // Fixes the number of decimal places of a value before it is bound as a parameter.
    return QVariant::fromValue(valor.Rescaled(casas));
}

// The movements' filter: the company's places, the whole days of the period
// (a movement's date carries its time) and the product when given.
QString FiltroMovimentos(const TFiltroPrecoMedio& filtro)
{
    // Uses the aliases L and M, so every query that adds this filter must join FATLOCALESTOQUE as
    // L and FATMOVESTOQUE as M.
    QString sql = QStringLiteral("L.FK_EMPRESAS = :EMPRESA AND M.DATA >= :INICIO AND M.DATA < :DEPOISFIM");
    if (!filtro.Produto.isEmpty())
        sql += QStringLiteral(" AND M.FK_PRODUTO = :PRODUTO");
    return sql;
}

QVariantMap ParametrosMovimentos(const TFiltroPrecoMedio& filtro)
{
    // The names match FiltroMovimentos' placeholders. The end bound is midnight of the day after
    // Fim, so a movement late on the last day still counts.
    QVariantMap parametros{{QStringLiteral("EMPRESA"), filtro.Empresa},
                           {QStringLiteral("INICIO"), QDateTime(filtro.Inicio, QTime(0, 0))},
                           {QStringLiteral("DEPOISFIM"), QDateTime(filtro.Fim.addDays(1), QTime(0, 0))}};
    // PRODUTO is added only when the filter also names :PRODUTO, so the two functions must check
    // the same condition.
    if (!filtro.Produto.isEmpty())
        parametros[QStringLiteral("PRODUTO")] = filtro.Produto;
    return parametros;
}

QString PastaArquivos()
{
    // Chooses in this order: Pasta, then the program's folder if it is writable, then the per-user
    // application data folder.
    if (!TPatchRecalcPrecoMedioPorData::Pasta.isEmpty())
        return TPatchRecalcPrecoMedioPorData::Pasta;
    const QString programa = QCoreApplication::applicationDirPath();
    if (QFileInfo(programa).isWritable())
        return programa;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Decorrido(qint64 ms)
{
    // Shows milliseconds as a time of day. Example: 3723004 ms gives "01:02:03:004".
    return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("HH:mm:ss:zzz"));
}

QString PeriodoTexto(const TFiltroPrecoMedio& filtro)
{
    return filtro.Inicio.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char('-') +
           filtro.Fim.toString(QStringLiteral("dd/MM/yy"));
}

QDate DataDaLinha(const QString& texto)
{
    // Accepts only the dd/MM/yyyy form; anything else throws with the text that failed.
    const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw EKxError(QStringLiteral("-Data inválida: \"%1\".").arg(texto));
    return data;
}

// One job of the sequence file: company|start|end[|product].
TFiltroPrecoMedio Job(const QString& linha)
{
    // Splits on pipes and whitespace and drops empty parts, so "1 | a | b" gives three fields and
    // no field can hold a space. Fields after the fourth are ignored.
    const QStringList campos = linha.split(QRegularExpression(QStringLiteral("[|\\s]+")), Qt::SkipEmptyParts);
    if (campos.size() < 3)
        throw EKxError(QStringLiteral("-Linha incompleta: \"%1\".").arg(linha));
    TFiltroPrecoMedio filtro;
    bool ok = false;
    filtro.Empresa = campos[0].toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("-Empresa inválida: \"%1\".").arg(campos[0]));
    filtro.Inicio = DataDaLinha(campos[1]);
    filtro.Fim = DataDaLinha(campos[2]);
    if (campos.size() > 3)
        filtro.Produto = campos[3].toUpper();
    return filtro;
}

void NovaTransacao(TKxConnection* conexao)
{
    // Keeps the work done so far and leaves a new transaction open for the statements that follow.
    conexao->Commit();
    conexao->StartTransaction();
}

} // namespace

TPatchRecalcPrecoMedioPorData::TPatchRecalcPrecoMedioPorData()
    : TCustomPatch(23, QStringLiteral("Refazer a tabela de preco medio por data"))
{
}

void TPatchRecalcPrecoMedioPorData::Executa()
{
    // Takes the fourth command-line entry (index 3).
    if (Desassistido || TTools::Argumentos().value(3) == QLatin1String("RECALC"))
        ExecutaSequencia();
    else
        ExecutaInterativo();
}

void TPatchRecalcPrecoMedioPorData::ExecutaInterativo()
{
    TFiltroPrecoMedio filtro;
    // Returns without changing anything when there is no filter prompt or the prompt is cancelled.
    if (!TPatchRequisicoes::PedeFiltros || !TPatchRequisicoes::PedeFiltros(filtro))
        return;
    filtro.Produto = filtro.Produto.trimmed().toUpper();
    const QString inicio = filtro.Inicio.toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = filtro.Fim.toString(QStringLiteral("dd/MM/yyyy"));
    const QString produtos = filtro.Produto.isEmpty() ? QStringLiteral(" para TODOS os produtos? ")
                                                      : QStringLiteral(" para o [") + filtro.Produto + QStringLiteral("] ? ");
    if (Pergunta(QStringLiteral("Confirma recálculo para o período [") + inicio + QStringLiteral("] e [") + fim +
                 QStringLiteral("] ") + produtos) != IDYES)
        return;
    QElapsedTimer relogio;
    relogio.start();
    // The delete commits on its own. No commit follows the recalculation here, so the last batch
    // of fewer than MovimentosPorTransacao movements stays in the open transaction.
    ApagaPrecoMedioPeriodo(filtro);
    RecalculaPrecoMedio(filtro);
    Mensagem(QStringLiteral("Data/Hora Finalização: ") +
             QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
             QStringLiteral(" - Execução em: ") + Decorrido(relogio.elapsed()));
}

void TPatchRecalcPrecoMedioPorData::ExecutaSequencia()
{
    const QDir pasta(PastaArquivos());
    QFile arquivo(pasta.filePath(QStringLiteral("Recalculo_Sequencia.txt")));
    // A file that cannot be opened is reported and nothing is recalculated.
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Mensagem(QStringLiteral("Falha na abertura do arquivo - ") + arquivo.errorString());
        return;
    }
    TKxConnection* conexao = GetDefaultConnection();
    QTextStream leitor(&arquivo);
    // Counts every non-empty line, failed ones included, because the increment is outside the try.
    // A log's number therefore gives the job's position among the non-empty lines.
    int job = 0;
    while (!leitor.atEnd()) {
        const QString linha = leitor.readLine().trimmed();
        if (linha.isEmpty())
            continue;
        try {
            const TFiltroPrecoMedio filtro = Job(linha);
            const QDateTime inicio = QDateTime::currentDateTime();
            QElapsedTimer relogio;
            relogio.start();
            ApagaPrecoMedioPeriodo(filtro);
            RecalculaPrecoMedio(filtro);
            // Commits each job as soon as its recalculation ends, so a failure in a later job
            // cannot undo it.
            NovaTransacao(conexao);
            const QDateTime fim = QDateTime::currentDateTime();
            QString carimbo = fim.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            // Removing the slashes and colons leaves "ddMMyyyy hhmmss" for the log name.
            carimbo.remove(QLatin1Char('/')).remove(QLatin1Char(':'));
            pasta.mkpath(QStringLiteral("log"));
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves no partial log.
            QSaveFile log(pasta.filePath(QStringLiteral("log/Recalculo_%1_%2.txt").arg(job).arg(carimbo)));
            // A log failure is thrown after the job's commit, so the job's data stays even though
            // the failure message is shown.
            if (!log.open(QIODevice::WriteOnly))
                throw EKxError(log.errorString());
            const QString formato = QStringLiteral("dd/MM/yyyy hh:mm:ss");
            const QStringList linhas{
                QStringLiteral("___________Parametros____________"),
                QStringLiteral("Empresa:") + QString::number(filtro.Empresa),
                QStringLiteral("Periodo:") + filtro.Inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                    filtro.Fim.toString(QStringLiteral("dd/MM/yyyy")),
                QStringLiteral("Produto:") + filtro.Produto,
                QStringLiteral(" "),
                QStringLiteral("__________Processamento__________"),
                QStringLiteral("Inicio:") + inicio.toString(formato),
                QStringLiteral("Fim:") + fim.toString(formato),
                QStringLiteral("Execução em: ") + Decorrido(relogio.elapsed()),
            };
            log.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
            if (!log.commit())
                throw EKxError(log.errorString());
        } catch (const EKxError& e) {
            // The job's own work is dropped; the next line runs in a fresh transaction.
            if (conexao->InTransaction())
                conexao->Rollback();
            // Always opens a transaction, whether or not one was rolled back, so the next job
            // starts like the others.
            conexao->StartTransaction();
            // Only EKxError is caught here; any other exception ends the whole sequence.
            Mensagem(QStringLiteral("Falha na importação ") + e.Message());
        }
        ++job;
    }
}

void TPatchRecalcPrecoMedioPorData::ApagaPrecoMedioPeriodo(const TFiltroPrecoMedio& filtro)
{
    TKxConnection* conexao = GetDefaultConnection();
    // Deletes only the average-cost rows tied to a movement inside the filter. Rows with no
    // movement, or with movements outside the period, are kept.
    kxsql::Exec(conexao,
                QStringLiteral("DELETE FROM FATPRECOMEDIO WHERE FK_MOVESTOQUE IN (SELECT M.PK_MOVESTOQUE "
                               "FROM FATMOVESTOQUE M JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = M.FK_LOCALESTOQUE "
                               "WHERE ") + FiltroMovimentos(filtro) + QLatin1Char(')'),
                ParametrosMovimentos(filtro));
    NovaTransacao(conexao);
}

void TPatchRecalcPrecoMedioPorData::RecalculaPrecoMedio(const TFiltroPrecoMedio& filtro)
{
    TKxConnection* conexao = GetDefaultConnection();
    // The sort keeps each product's movements together and in time order. The simplified branch
    // depends on this, because it reloads its starting stock only when the product changes.
    const QVector<kxsql::TRow> movimentos = kxsql::Select(
        conexao,
        QStringLiteral("SELECT L.FK_EMPRESAS, M.FK_PRODUTO, M.DATA, M.PK_MOVESTOQUE, M.TIPOLANCAMENTO, M.QUANTENTRADA, "
                       "M.QUANTSAIDA, M.VLRUNITPRODUTO, M.FK_CONTROLEINTERNOADJ "
                       "FROM FATMOVESTOQUE M JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = M.FK_LOCALESTOQUE WHERE ") +
            FiltroMovimentos(filtro) +
            QStringLiteral(" ORDER BY L.FK_EMPRESAS, M.FK_PRODUTO, M.DATA, M.PK_MOVESTOQUE"),
        ParametrosMovimentos(filtro));
    // With no movements, this returns before any message or progress. The period's old rows have
    // already been deleted by then.
    if (movimentos.isEmpty())
        return;
    EnviaMensagem((filtro.Produto.isEmpty() ? QStringLiteral("TODOS [") : QStringLiteral("UNICO [")) + filtro.Produto +
                  QStringLiteral("][Emp.") + QString::number(filtro.Empresa) + QStringLiteral("]-[") +
                  PeriodoTexto(filtro) + QStringLiteral("]-Total: ") + QString::number(movimentos.size()) +
                  QStringLiteral(" - Inicio: ") + QTime::currentTime().toString(QStringLiteral("HH:mm")));
    IniciaProgresso(movimentos.size());

    const QVector<kxsql::TRow> config =
        kxsql::Select(conexao, QStringLiteral("SELECT FIRST 1 TABPRECOMEDIOSIMP FROM CONFIGGERAL"));
    // The simplified calculation is used only when the first CONFIGGERAL row holds "1"; a missing
    // row means the procedure path.
    const bool simplificada = !config.isEmpty() && kxsql::Text(config[0][0]).trimmed() == QLatin1String("1");

    const QString sqlProcedimento = QStringLiteral(
        "EXECUTE PROCEDURE SP_PRECOMEDIO(:TIPOTABELA, :DATA, :EMPRESA, NULL, NULL, 0, :PRODUTO, :TIPO, :QTDE, "
        ":CONTROLEINTERNO, :PRECO, :MOVIMENTO)");
    const QString sqlInsere = QStringLiteral(
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, TIPO, TIPOTABELA, FK_CONTROLEINTERNOADJ, DATA, FK_EMPRESAS, "
        "FK_PRODUTO, FK_MOVESTOQUE, PRECOUNIT, PRECOTOTAL, QTDE, QTDETOTAL, CUSTOMEDIOUNIT, CUSTOMEDIOTOTAL) "
        "VALUES (:CHAVE, :TIPO, 'PERM', NULL, :DATA, :EMPRESA, :PRODUTO, :MOVIMENTO, :PRECO, :PRECOTOTAL, :QTDE, "
        ":QTDETOTAL, :MEDIO, :MEDIOTOTAL)");
    // Adds up, over all of the company's stock places, each place's latest balance dated before
    // the day. A place with no balance gives null, which SUM skips.
    const QString sqlSaldo = QStringLiteral(
        "SELECT SUM((SELECT FIRST 1 S.SALDO FROM FATSALDOPRODUTO S WHERE S.FK_PRODUTO = :PRODUTO "
        "AND S.FK_LOCALESTOQUE = L.PK_LOCALESTOQUE AND S.DATA < :DATA ORDER BY S.DATA DESC)) "
        "FROM FATLOCALESTOQUE L WHERE L.FK_EMPRESAS = :EMPRESA");

    QString produtoAnterior;
    bool primeiro = true;
    // Running state of the simplified branch, reset at the first movement of each product.
    TKxDecimal quantidadeTotal, medio;
    int feitos = 0;
    for (const kxsql::TRow& movimento : movimentos) {
        const int empresa = movimento[0].toInt();
        const QString produto = kxsql::Text(movimento[1]);
        const QDate data = movimento[2].toDateTime().date();
        const qint64 chave = kxsql::Key(movimento[3]);
        const bool entrada = kxsql::Text(movimento[4]).trimmed() == QLatin1String("E");
        const bool saida = kxsql::Text(movimento[4]).trimmed() == QLatin1String("S");
        // Only type "E" counts as an entry. Every other type, not only "S", reads QUANTSAIDA, is
        // tagged "VE" and lowers the stock in the simplified branch.
        const TKxDecimal quantidade = PatchDecimal(entrada ? movimento[5] : movimento[6]);
        const TKxDecimal unitario = PatchDecimal(movimento[7]);
        const QString tipo = entrada ? QStringLiteral("CO") : QStringLiteral("VE");
        if (!simplificada) {
            const qint64 controle = kxsql::Key(movimento[8]);
            kxsql::Exec(conexao, sqlProcedimento,
                        {{QStringLiteral("TIPOTABELA"), QStringLiteral("PERM")},
                         {QStringLiteral("DATA"), data},
                         {QStringLiteral("EMPRESA"), empresa},
                         {QStringLiteral("PRODUTO"), produto},
                         {QStringLiteral("TIPO"), tipo},
                         {QStringLiteral("QTDE"), Valor(quantidade, 6)},
                         {QStringLiteral("CONTROLEINTERNO"), controle != 0 ? QVariant(controle) : QVariant()},
                         {QStringLiteral("PRECO"), Valor(unitario, 4)},
                         {QStringLiteral("MOVIMENTO"), chave}});
        } else {
            // At a product's first movement, the stock comes from balances before that day and the
            // average comes from TEstoque::CustoMedio for that day.
            if (primeiro || produto != produtoAnterior) {
                const QVector<kxsql::TRow> saldo =
                    kxsql::Select(conexao, sqlSaldo,
                                  {{QStringLiteral("PRODUTO"), produto},
                                   {QStringLiteral("DATA"), data},
                                   {QStringLiteral("EMPRESA"), empresa}});
                quantidadeTotal = saldo.isEmpty() ? TKxDecimal() : PatchDecimal(saldo[0][0]);
                medio = TEstoque::CustoMedio(empresa, produto, data);
                primeiro = false;
                produtoAnterior = produto;
            }
            // Exits and entries with no unit price are valued at the current average; other
            // entries use their own unit price.
            const TKxDecimal valor = (saida || unitario == TKxDecimal()) ? medio : unitario;
            if (entrada) {
                const TKxDecimal novaQuantidade = quantidadeTotal + quantidade;
                if (novaQuantidade > TKxDecimal()) {
                    // An entry with zero quantity adds its value to the stock without adding
                    // units. Example: 10 units at 5 plus a value of 20 gives (50 + 20) / 10 = 7.
                    if (quantidade == TKxDecimal())
                        medio = ((quantidadeTotal * medio + valor) / quantidadeTotal).Rescaled(6);
                    else
                        medio = ((quantidadeTotal * medio + quantidade * valor) / novaQuantidade).Rescaled(6);
                    quantidadeTotal = novaQuantidade;
                } else {
                    // When the stock after the entry would not be positive, the entry starts the
                    // run again. Example: stock −3 and an entry of 2 at 4 give an average of 4 and
                    // a stock of 2.
                    medio = valor;
                    quantidadeTotal = quantidade;
                }
            } else {
                // Outgoing movements change only the stock, which can go below zero; the average
                // stays as it is.
                quantidadeTotal = quantidadeTotal - quantidade;
            }
            // PRECOTOTAL is quantity × value, and MEDIOTOTAL is running stock × average, both at 4
            // decimals.
            kxsql::Exec(conexao, sqlInsere,
                        {{QStringLiteral("CHAVE"), conexao->NextID(QStringLiteral("FATPRECOMEDIO"), false)},
                         {QStringLiteral("TIPO"), tipo},
                         {QStringLiteral("DATA"), data},
                         {QStringLiteral("EMPRESA"), empresa},
                         {QStringLiteral("PRODUTO"), produto},
                         {QStringLiteral("MOVIMENTO"), chave},
                         {QStringLiteral("PRECO"), Valor(valor, 4)},
                         {QStringLiteral("PRECOTOTAL"), Valor(quantidade * valor, 4)},
                         {QStringLiteral("QTDE"), Valor(quantidade, 6)},
                         {QStringLiteral("QTDETOTAL"), Valor(quantidadeTotal, 6)},
                         {QStringLiteral("MEDIO"), Valor(medio, 6)},
                         {QStringLiteral("MEDIOTOTAL"), Valor(quantidadeTotal * medio, 4)}});
        }
        // Counts movements of both branches. Example: 2500 movements commit after the 1000th and
        // 2000th, and the last 500 stay open for the caller.
        if (++feitos % MovimentosPorTransacao == 0)
            NovaTransacao(conexao);
        Avanca();
    }
}
