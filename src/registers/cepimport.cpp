/*
 * Loads the two tables of the local postal-code file into CEP and CIDADE when the file is newer
 * than the last recorded load. Atualiza finds the file and compares its date, to the second, with
 * the latest CEPIMPORTACAO date. If the file is newer, it exports both tables to temporary
 * comma-separated texts and hands them to Importa. A process-wide key of database, path and date
 * lets later calls skip the database. Importa checks both headers, deletes the old rows, inserts
 * cities and then CEPs while skipping bad keys, and records the load, all in one transaction.
 */
#include "cepimport.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxtextutils.h"
#include "kxvalues.h"
#include "kxwaitsink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

const QString TCepImport::NomeArquivo = QStringLiteral("KovaCep.mdb");
TCepImport::TExportador TCepImport::Exportador;

namespace CepImportImpl {

// A file set through SetArquivo. Empty means the usual two places are searched.
QString& ArquivoDefinido()
{
    static QString name;
    return name;
}

// The (database, file, date) last seen loaded in this process: later look-ups
// skip the database's record while the file stays as it was.
QString& UltimaVerificacao()
{
    static QString key;
    return key;
}

// Reads records of mdb-export's comma-separated text: fields between double
// quotes may hold commas, doubled quotes and line breaks.
class TLeitorCsv final {
public:
    explicit TLeitorCsv(QIODevice& device) : m_device(device) {}

    // Returns false only at the end of the device. Example: "a,b","x ""y""",3 gives the fields a,b
    // then x "y" then 3. A blank line gives one empty field.
    bool Proximo(QStringList& campos)
    {
        campos.clear();
        QByteArray linha = m_device.readLine();
        if (linha.isEmpty())
            return false;
        QString campo;
        bool aspas = false;
        for (;;) {
            const QString texto = QString::fromUtf8(linha);
            const int fim = texto.size();
            // Inside quotes every character is kept, line breaks included, and a doubled quote
            // stands for one quote. Outside quotes, a quote opens quoting, a comma ends the field
            // and line breaks are dropped.
            for (int i = 0; i < fim; ++i) {
                const QChar c = texto.at(i);
                if (aspas) {
                    if (c == u'"') {
                        if (i + 1 < fim && texto.at(i + 1) == u'"') {
                            campo += c;
                            ++i;
                        } else {
                            aspas = false;
                        }
                    } else {
                        campo += c;
                    }
                } else if (c == u'"') {
                    aspas = true;
                } else if (c == u',') {
                    campos << campo;
                    campo.clear();
                } else if (c == u'\n' || c == u'\r') {
                    // end of the record
                } else {
                    campo += c;
                }
            }
            if (!aspas)
                break;
            // A line break inside quotes belongs to the field.
            linha = m_device.readLine();
            // A device that ends inside quotes keeps what was read as the last field.
            if (linha.isEmpty())
                break;
        }
        // The field after the last comma is added here, so a line with n commas gives n+1 fields.
        campos << campo;
        return true;
    }

private:
    QIODevice& m_device;
};

// Positions of the wanted columns in the header, without regard to case; -1 when absent.
QVector<int> Colunas(const QStringList& cabecalho, const QStringList& nomes)
{
    QVector<int> posicoes;
    for (const QString& nome : nomes) {
        int posicao = -1;
        // The first matching header wins, and blanks around header names are ignored.
        for (int i = 0; i < cabecalho.size(); ++i) {
            if (cabecalho.at(i).trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
                posicao = i;
                break;
            }
        }
        posicoes << posicao;
    }
    return posicoes;
}

QString Campo(const QStringList& campos, int posicao, int largura)
{
    // A missing column reads as empty, which leaves optional columns blank. The width cut comes
    // after trimming: "  SP  " at width 2 gives "SP".
    if (posicao < 0 || posicao >= campos.size())
        return QString();
    return campos.at(posicao).trimmed().left(largura);
}

QVariant Inteiro(const QStringList& campos, int posicao)
{
    bool ok = false;
    // Example: "042" gives 42. "-3", "abc" or any value above the int range gives a null, which is
    // bound as a null parameter.
    const qint64 valor = Campo(campos, posicao, 20).toLongLong(&ok);
    return ok && valor >= 0 && valor <= 2147483647 ? QVariant(int(valor)) : QVariant();
}

void ExigeCabecalho(TLeitorCsv& leitor, const QStringList& nomes, const QString& tabela, QVector<int>& posicoes)
{
    QStringList cabecalho;
    if (!leitor.Proximo(cabecalho))
        throw EKxError(QStringLiteral("A tabela %1 de \"%2\" veio vazia.").arg(tabela, TCepImport::NomeArquivo));
    posicoes = Colunas(cabecalho, nomes);
    // Only the first named column, the key, must be present; the others may be absent.
    if (posicoes.first() < 0)
        throw EKxError(QStringLiteral("A tabela %1 de \"%2\" não tem a coluna %3.")
                           .arg(tabela, TCepImport::NomeArquivo, nomes.first()));
}

QDateTime Segundos(const QDateTime& data)
{
    // Converts to local time cut to whole seconds. Both the file's date and the recorded date pass
    // through here, so milliseconds cannot make an unchanged file look newer.
    QDateTime truncada = data.toLocalTime();
    truncada.setTime(QTime(truncada.time().hour(), truncada.time().minute(), truncada.time().second()));
    return truncada;
}

} // namespace CepImportImpl

TCepImport::TCepImport(TKxConnection* connection)
    : m_connection(connection ? connection : GetDefaultConnection())
{
}

QString TCepImport::Arquivo()
{
    // A set file is used only where it exists. It never falls back to the usual places.
    if (!CepImportImpl::ArquivoDefinido().isEmpty())
        return QFileInfo::exists(CepImportImpl::ArquivoDefinido()) ? CepImportImpl::ArquivoDefinido() : QString();
    // Every look-up asks, so the two places are worked out once.
    static const QString besideExe = QDir(QCoreApplication::applicationDirPath()).filePath(NomeArquivo);
    static const QString data =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(NomeArquivo);
    if (QFileInfo::exists(besideExe))
        return besideExe;
    return QFileInfo::exists(data) ? data : QString();
}

void TCepImport::SetArquivo(const QString& fileName)
{
    CepImportImpl::ArquivoDefinido() = fileName;
    // Clearing the last check makes the next Atualiza read the database's record again.
    CepImportImpl::UltimaVerificacao().clear();
}

void TCepImport::ExportaComMdbTools(const QString& arquivo, const QString& tabela, const QString& destino)
{
    QProcess processo;
    // The table goes straight into the file, while stderr stays readable for the message below.
    processo.setStandardOutputFile(destino);
    processo.start(QStringLiteral("mdb-export"), {arquivo, tabela});
    // A failure to start is reported as mdb-export not being installed.
    if (!processo.waitForStarted())
        throw EKxError(QStringLiteral("Não foi possível ler \"%1\": o programa mdb-export (pacote mdbtools) não "
                                      "está instalado.")
                           .arg(NomeArquivo));
    // Waits with no time limit.
    processo.waitForFinished(-1);
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0) {
        const QString detalhe = QString::fromLocal8Bit(processo.readAllStandardError()).trimmed();
        throw EKxError(QStringLiteral("Não foi possível ler a tabela %1 de \"%2\".%3")
                           .arg(tabela, NomeArquivo, detalhe.isEmpty() ? QString() : QLatin1Char(' ') + detalhe));
    }
}

bool TCepImport::Atualiza()
{
    using namespace CepImportImpl;
    const QString arquivo = Arquivo();
    if (arquivo.isEmpty())
        return false;
    const QDateTime data = Segundos(QFileInfo(arquivo).lastModified());
    // The key ties the check to database, path and date, so another database or a touched file is
    // checked again.
    const QString chave = m_connection->DataBase() + QLatin1Char('|') + arquivo + QLatin1Char('|')
                          + data.toString(Qt::ISODate);
    if (UltimaVerificacao() == chave)
        return false;

    QDateTime ultima;
    // The maximum may arrive as TKxTimeStamp or as a plain date-time. A null maximum, as from an
    // empty CEPIMPORTACAO, leaves it invalid, so the file loads.
    m_connection->RunInTransaction(
        [&](TFbTransaction& transaction) {
            TFbStatement statement(m_connection->Database(), transaction);
            statement.Prepare(QStringLiteral("SELECT MAX(ArquivoData) FROM CEPIMPORTACAO"));
            statement.Execute();
            if (statement.Fetch()) {
                const QVariant valor = statement.Value(0);
                if (valor.userType() == qMetaTypeId<TKxTimeStamp>())
                    ultima = valor.value<TKxTimeStamp>().ToDateTime();
                else if (!valor.isNull())
                    ultima = valor.toDateTime();
            }
            statement.CloseCursor();
        },
        true);
    // When the recorded date is equal or later there is nothing to do, and the key is remembered
    // so later look-ups skip this query.
    if (ultima.isValid() && Segundos(ultima) >= data) {
        UltimaVerificacao() = chave;
        return false;
    }

    // The folder and both texts are removed when it goes out of scope.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw EKxError(QStringLiteral("Não foi possível criar uma pasta temporária para ler \"%1\".").arg(NomeArquivo));
    const QString cepsCsv = pasta.filePath(QStringLiteral("cep.csv"));
    const QString cidadesCsv = pasta.filePath(QStringLiteral("cidade.csv"));
    {
        TKxWaitGuard espera(QStringLiteral("Aguarde, lendo a base local de CEP..."));
        // Both tables are exported before Importa runs, so a failing export leaves the rows
        // untouched.
        const TExportador exporta = Exportador ? Exportador : &ExportaComMdbTools;
        exporta(arquivo, QStringLiteral("CEP"), cepsCsv);
        exporta(arquivo, QStringLiteral("Cidade"), cidadesCsv);
    }
    QFile ceps(cepsCsv);
    QFile cidades(cidadesCsv);
    if (!ceps.open(QIODevice::ReadOnly) || !cidades.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Não foi possível ler \"%1\".").arg(NomeArquivo));
    Importa(ceps, cidades, arquivo, data);
    // The key is stored only after a full import, so after an exception the next look-up tries
    // again.
    UltimaVerificacao() = chave;
    return true;
}

void TCepImport::Importa(QIODevice& ceps, QIODevice& cidades, const QString& arquivo, const QDateTime& data)
{
    using namespace CepImportImpl;
    m_ceps = m_cidades = m_ignorados = 0;
    TLeitorCsv leitorCidades(cidades);
    TLeitorCsv leitorCeps(ceps);
    QVector<int> colunasCidade;
    QVector<int> colunasCep;
    // Both headers are checked before anything is deleted, so a text that lacks its key column
    // raises and leaves the rows as they were.
    ExigeCabecalho(leitorCidades, {QStringLiteral("CidCod"), QStringLiteral("CidNome"), QStringLiteral("ufSigla")},
                   QStringLiteral("Cidade"), colunasCidade);
    ExigeCabecalho(leitorCeps,
                   {QStringLiteral("CepCod"), QStringLiteral("CepLograd"), QStringLiteral("CepEnderLoc"),
                    QStringLiteral("CepBair1"), QStringLiteral("cidcod")},
                   QStringLiteral("CEP"), colunasCep);

    // At least 1, so an empty device cannot cause a division by zero in the progress step below.
    const qint64 tamanho = qMax<qint64>(1, ceps.size());
    TKxWaitGuard espera(QStringLiteral("Aguarde, importando a base local de CEP..."), 100);
    int passo = 0;
    TKxTransacao transacao(m_connection);
    TFbTransaction& transaction = *m_connection->ActiveTransaction();
    TFbDatabase& database = m_connection->Database();
    {
        // CEP is cleared first, then CIDADE, both in the same transaction as the inserts.
        TFbStatement apaga(database, transaction);
        apaga.Prepare(QStringLiteral("DELETE FROM CEP"));
        apaga.Execute();
        apaga.Prepare(QStringLiteral("DELETE FROM CIDADE"));
        apaga.Execute();
    }

    QStringList campos;
    {
        TFbStatement insere(database, transaction);
        insere.Prepare(QStringLiteral("INSERT INTO CIDADE (CidCod, CidNome, ufSigla) VALUES (?, ?, ?)"));
        QSet<int> chaves;
        while (leitorCidades.Proximo(campos)) {
            // Example: the keys 5, 5 and blank give one city and two ignored rows.
            const QVariant chave = Inteiro(campos, colunasCidade.at(0));
            // A city without a key, or twice, cannot be told apart: the first one holds.
            if (chave.isNull() || chaves.contains(chave.toInt())) {
                ++m_ignorados;
                continue;
            }
            chaves.insert(chave.toInt());
            insere.SetParam(0, chave);
            insere.SetParam(1, Campo(campos, colunasCidade.at(1), 100));
            insere.SetParam(2, Campo(campos, colunasCidade.at(2), 2).toUpper());
            insere.Execute();
            ++m_cidades;
        }
    }
    {
        TFbStatement insere(database, transaction);
        insere.Prepare(QStringLiteral(
            "INSERT INTO CEP (CepCod, CepLograd, CepEnderLoc, CepBair1, cidcod) VALUES (?, ?, ?, ?, ?)"));
        while (leitorCeps.Proximo(campos)) {
            // Digits are taken from up to 20 characters, so "01310-100" is stored as "01310100".
            // Any other length is skipped and counted as ignored.
            const QString cep = OnlyDigits(Campo(campos, colunasCep.at(0), 20));
            if (cep.size() != 8) {
                ++m_ignorados;
                continue;
            }
            insere.SetParam(0, cep);
            insere.SetParam(1, Campo(campos, colunasCep.at(1), 60));
            insere.SetParam(2, Campo(campos, colunasCep.at(2), 150));
            insere.SetParam(3, Campo(campos, colunasCep.at(3), 100));
            // A city code that is not a non-negative int is stored as null.
            insere.SetParam(4, Inteiro(campos, colunasCep.at(4)));
            insere.Execute();
            ++m_ceps;
            // Progress is updated once every 16384 CEPs. The share of the text read so far, in
            // percent, is caught up one step at a time. Example: with half the bytes read, agora
            // is 50 and steps run until 50 have been taken, never past 100.
            if ((m_ceps & 0x3FFF) == 0) {
                const int agora = int(ceps.pos() * 100 / tamanho);
                while (passo < agora && passo < 100) {
                    KxWaitStep();
                    ++passo;
                }
            }
        }
    }
    {
        TFbStatement registra(database, transaction);
        registra.Prepare(QStringLiteral("INSERT INTO CEPIMPORTACAO (PK_CepImportacao, Arquivo, ArquivoData, ImportadoEm, "
                                        "Ceps, Cidades) VALUES (?, ?, ?, CURRENT_TIMESTAMP, ?, ?)"));
        // The path is cut to 500 characters, and the stored date is the one Atualiza compares
        // against.
        registra.SetParam(0, m_connection->NextID(QStringLiteral("CEPIMPORTACAO"), false));
        registra.SetParam(1, arquivo.left(500));
        registra.SetParam(2, data);
        registra.SetParam(3, m_ceps);
        registra.SetParam(4, m_cidades);
        registra.Execute();
    }
    // Reached only after every delete and insert. An exception along the way skips the commit.
    transacao.Commit();
}
