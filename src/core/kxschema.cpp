#include "kxschema.h"

#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxexception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

const QString kSchemaScriptsDir = QStringLiteral(":/db");

bool SchemaTableExists(TFbDatabase& database)
{
    TFbTransaction transaction(database);
    transaction.Start(true);
    TFbStatement statement(database, transaction);
    statement.Prepare(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'KX_SCRIPTS'"));
    statement.Execute();
    const bool exists = statement.Fetch();
    statement.CloseCursor();
    transaction.Commit();
    return exists;
}

void EnsureSchemaTable(TFbDatabase& database)
{
    if (SchemaTableExists(database))
        return;
    database.ExecuteImmediate(QStringLiteral(
        "CREATE TABLE KX_SCRIPTS (NOME VARCHAR(100) NOT NULL, APLICADO TIMESTAMP NOT NULL, "
        "CONSTRAINT PK_KX_SCRIPTS PRIMARY KEY (NOME))"));
}

QString SchemaFirstWord(const QString& statement)
{
    static const QRegularExpression word(QStringLiteral("^\\s*([A-Za-z]+)"));
    const QRegularExpressionMatch match = word.match(statement);
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

// Firebird applies metadata changes only at commit, and the next statement may
// need them: everything that is not plain data work is committed at once.
bool SchemaIsDdl(const QString& statement)
{
    static const QStringList dataWords = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("MERGE"),
        QStringLiteral("SELECT"), QStringLiteral("EXECUTE"), QStringLiteral("WITH"), QStringLiteral("LOAD")};
    return !dataWords.contains(SchemaFirstWord(statement));
}

// A PSQL block that runs statements of its own text ("EXECUTE STATEMENT
// 'CREATE TABLE ...'") may change metadata that only its commit applies.
bool SchemaRunsStatements(const QString& statement)
{
    static const QRegularExpression runs(QStringLiteral("EXECUTE\\s+STATEMENT"),
                                         QRegularExpression::CaseInsensitiveOption);
    return SchemaFirstWord(statement) == QLatin1String("EXECUTE") && runs.match(statement).hasMatch();
}

bool SchemaIsCommit(const QString& statement)
{
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return commit.match(statement.trimmed()).hasMatch();
}

// "LOAD 'folder/file.csv' <statement>": public tables too large to be written
// as SQL travel as data files beside the scripts. The statement is prepared
// once and run for each line of the file, in the script's transaction, with
// the line's fields (separated by ";", UTF-8, no quoting) bound in order to
// its parameters.
struct TSchemaLoad {
    QString File;
    QString Statement;
};

std::optional<TSchemaLoad> SchemaLoad(const QString& statement)
{
    static const QRegularExpression load(QStringLiteral("^LOAD\\s+'([^']*)'\\s+(.+)$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = load.match(statement.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return TSchemaLoad{match.captured(1), match.captured(2)};
}

void RunSchemaLoad(TFbDatabase& database, TFbTransaction& transaction, const TSchemaLoad& load)
{
    // Only files of the program's own folder: no way up, nothing absolute.
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*\\.csv$"));
    if (!fileName.match(load.File).hasMatch())
        throw EKxError(QStringLiteral("Nome de arquivo de dados inválido: \"%1\".").arg(load.File));
    QFile file(kSchemaScriptsDir + QLatin1Char('/') + load.File);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Arquivo de dados do banco de dados não encontrado: \"%1\".").arg(load.File));
    const QString text = QString::fromUtf8(file.readAll());
    TFbStatement statement(database, transaction);
    statement.Prepare(load.Statement);
    const int expected = statement.ParamCount();
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QList<QStringView> fields = line.split(QLatin1Char(';'));
        if (fields.size() != expected) {
            throw EKxError(QStringLiteral("A linha %1 do arquivo de dados \"%2\" tem %3 campos; o comando espera %4.")
                               .arg(lineNumber)
                               .arg(load.File)
                               .arg(fields.size())
                               .arg(expected));
        }
        for (int i = 0; i < expected; ++i)
            statement.SetParam(i, fields.at(i).toString());
        statement.Execute();
    }
}

[[noreturn]] void SchemaRaise(const QString& scriptName, const QString& statement, const EKxError& error)
{
    QString message = statement.isEmpty()
        ? QStringLiteral("Erro ao registrar o script \"%1\" no banco de dados.").arg(scriptName)
        : QStringLiteral("Erro ao aplicar o script \"%1\" no comando:\n%2").arg(scriptName, statement);
    message += QStringLiteral("\n") + error.Message();
    if (const auto* databaseError = dynamic_cast<const EKxDatabaseError*>(&error)) {
        throw EKxDatabaseError(message, databaseError->ServerMessage(), databaseError->GdsCodes(),
                               databaseError->SqlCode(), databaseError->SqlState());
    }
    throw EKxError(message);
}

void SchemaRollback(TFbTransaction& transaction)
{
    if (!transaction.IsActive())
        return;
    try {
        transaction.Rollback();
    } catch (const EKxError&) {
    }
}

// One statement of a script: a bulk load of base rows, or plain SQL.
void RunSchemaStatement(TFbDatabase& database, TFbTransaction& transaction, const QString& statementText)
{
    if (const std::optional<TSchemaLoad> load = SchemaLoad(statementText)) {
        RunSchemaLoad(database, transaction, *load);
        return;
    }
    TFbStatement statement(database, transaction);
    statement.Prepare(statementText);
    statement.Execute();
    if (statement.IsSelect())
        statement.CloseCursor();
}

// Marks a script applied, inside the transaction of its last work.
void RecordSchemaScript(TFbDatabase& database, TFbTransaction& transaction, const QString& name)
{
    TFbStatement record(database, transaction);
    record.Prepare(QStringLiteral("insert into KX_SCRIPTS (NOME, APLICADO) values (?, current_timestamp)"));
    record.SetParam(0, name);
    record.Execute();
}

// Runs a script's statements from `first` on. Metadata changes are committed
// before the next data statement and at the end; a run of them shares one
// commit, which saves most of their cost on a new database. When `oneByOne` is
// set each change is committed at once instead. Answers the index where the
// uncommitted work began when a statement or a commit failed with such a run
// pending, so that the caller can go through it again one by one (-1: no such
// failure; an error with nothing pending is raised as it is).
int RunSchemaStatements(TFbDatabase& database, const TKxSchema::TScript& script, const QStringList& statements,
                        int first, bool oneByOne)
{
    TFbTransaction transaction(database);
    QString current;
    int pendingFrom = -1;  // first statement of an uncommitted run of metadata changes
    int uncommitted = first;
    auto commit = [&](int next) {
        transaction.Commit();
        transaction.Start();
        pendingFrom = -1;
        uncommitted = next;
    };
    try {
        transaction.Start();
        for (int i = first; i < statements.size(); ++i) {
            const QString& statementText = statements.at(i);
            current = statementText;
            if (SchemaIsCommit(statementText)) {
                commit(i + 1);
                continue;
            }
            const bool ddl = SchemaIsDdl(statementText);
            // Data work needs the metadata changes before it committed.
            if (!ddl && pendingFrom >= 0)
                commit(i);
            RunSchemaStatement(database, transaction, statementText);
            if (ddl) {
                if (oneByOne)
                    commit(i + 1);
                else if (pendingFrom < 0)
                    pendingFrom = uncommitted;
            }
        }
        current.clear();
        RecordSchemaScript(database, transaction, script.Name);
        transaction.Commit();
        return -1;
    } catch (const EKxError& error) {
        SchemaRollback(transaction);
        // The failure may come from a change that waits for the commit of an
        // earlier one: only going through them one by one tells.
        if (pendingFrom >= 0)
            return pendingFrom;
        SchemaRaise(script.Name, current, error);
    }
}

// One script, recorded with its last data work. A failure rolls back what was
// not committed yet and leaves the script unrecorded.
void ApplySchemaScript(TFbDatabase& database, const TKxSchema::TScript& script)
{
    const QStringList statements = TKxSchema::SplitStatements(script.Text);
    const int again = RunSchemaStatements(database, script, statements, 0, false);
    if (again >= 0)
        RunSchemaStatements(database, script, statements, again, true);
}

// A new database's scripts, run as one stream: nobody sees the file before it
// is whole and a failure drops it, so a script need not end in a commit of its
// own. Metadata changes are still committed before the data work after them,
// and each script is recorded where it ends; about a third of the commits of
// script by script remain. Answers false, with the work since the last commit
// rolled back, when anything failed: the caller starts again script by script.
bool RunNewDatabaseScripts(TFbDatabase& database, const QVector<TKxSchema::TScript>& scripts)
{
    TFbTransaction transaction(database);
    bool pending = false;  // metadata changes not committed yet
    auto commit = [&]() {
        transaction.Commit();
        transaction.Start();
        pending = false;
    };
    try {
        transaction.Start();
        for (const TKxSchema::TScript& script : scripts) {
            for (const QString& statementText : TKxSchema::SplitStatements(script.Text)) {
                if (SchemaIsCommit(statementText)) {
                    commit();
                    continue;
                }
                const bool ddl = SchemaIsDdl(statementText);
                if (!ddl && pending)
                    commit();
                RunSchemaStatement(database, transaction, statementText);
                pending = pending || ddl || SchemaRunsStatements(statementText);
            }
            RecordSchemaScript(database, transaction, script.Name);
        }
        transaction.Commit();
        return true;
    } catch (const EKxError&) {
        SchemaRollback(transaction);
        return false;
    }
}

QString SchemaScriptText(const QString& name)
{
    QFile file(kSchemaScriptsDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Script do banco de dados não encontrado: \"%1\".").arg(name));
    return QString::fromUtf8(file.readAll());
}

} // namespace

QStringList TKxSchema::ScriptNames()
{
    QStringList names = QDir(kSchemaScriptsDir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    names.sort(Qt::CaseSensitive);
    return names;
}

QVector<TKxSchema::TScript> TKxSchema::Scripts()
{
    QVector<TScript> scripts;
    for (const QString& name : ScriptNames())
        scripts.append({name, SchemaScriptText(name)});
    return scripts;
}

QStringList TKxSchema::AppliedScripts(TFbDatabase& database)
{
    QStringList names;
    TFbTransaction transaction(database);
    transaction.Start(true);
    {
        TFbStatement exists(database, transaction);
        exists.Prepare(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'KX_SCRIPTS'"));
        exists.Execute();
        const bool found = exists.Fetch();
        exists.CloseCursor();
        if (!found) {
            transaction.Commit();
            return names;
        }
    }
    TFbStatement statement(database, transaction);
    statement.Prepare(QStringLiteral("select NOME from KX_SCRIPTS order by NOME"));
    statement.Execute();
    while (statement.Fetch())
        names << statement.Value(0).toString();
    transaction.Commit();
    return names;
}

int TKxSchema::ApplyScripts(TFbDatabase& database, const QVector<TScript>& scripts)
{
    EnsureSchemaTable(database);
    const QStringList applied = AppliedScripts(database);
    int count = 0;
    for (const TScript& script : scripts) {
        if (applied.contains(script.Name))
            continue;
        ApplySchemaScript(database, script);
        ++count;
    }
    return count;
}

int TKxSchema::ApplyPending(TFbDatabase& database)
{
    // Every start comes here: the scripts already applied are neither read nor cut up.
    const QStringList applied = AppliedScripts(database);
    QVector<TScript> pending;
    for (const QString& name : ScriptNames()) {
        if (!applied.contains(name))
            pending.append({name, SchemaScriptText(name)});
    }
    if (pending.isEmpty())
        return 0;
    return ApplyScripts(database, pending);
}

void TKxSchema::CreateDatabase(const TFbConnectParams& params, bool forcedWrites)
{
    CreateDatabase(params, Scripts(), forcedWrites);
}

void TKxSchema::CreateDatabase(const TFbConnectParams& params, const QVector<TScript>& scripts, bool forcedWrites)
{
    const bool embedded = params.Server.trimmed().isEmpty();
    TFbConnectParams building = params;
    // While it is built nobody uses it: nothing is lost by not waiting for the disk.
    building.ForcedWrites = 0;
    QString finalPath;
    if (embedded) {
        const QFileInfo target(params.Database.trimmed());
        finalPath = target.absoluteFilePath();
        const QString folder = target.absolutePath();
        if (!QDir(folder).exists()) {
            QDir().mkpath(folder);
            // Holds the company's data: nobody else reads it.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        building.Database = finalPath + QStringLiteral(".criando");
        QFile::remove(building.Database); // left by a creation that did not finish
    }
    TFbDatabase database;
    database.Create(building);
    try {
        EnsureSchemaTable(database);
        if (!RunNewDatabaseScripts(database, scripts)) {
            // Part of it committed: the file is made again and each script
            // applied on its own, which names the statement that fails.
            database.Drop();
            database.Create(building);
            ApplyScripts(database, scripts);
        }
        if (forcedWrites) {
            // Through a second attachment while the first holds the file open:
            // the engine does not open it again.
            TFbConnectParams finish = building;
            finish.ForcedWrites = 1;
            TFbDatabase switching;
            switching.Attach(finish);
            switching.Detach();
        }
        database.Detach();
        if (embedded) {
            QFile::setPermissions(building.Database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (QFile::exists(finalPath) || !QFile::rename(building.Database, finalPath))
                throw EKxError(QStringLiteral("Não foi possível gravar o banco de dados novo em \"%1\".").arg(finalPath));
        }
    } catch (const EKxError&) {
        // A half-built database would pass for a good one at the next start.
        try {
            if (!database.IsAttached())
                database.Attach(building);
            database.Drop();
        } catch (const EKxError&) {
        }
        if (embedded)
            QFile::remove(building.Database);
        throw;
    }
}

void TKxSchema::EnsureDatabase(const TFbConnectParams& params)
{
    TFbDatabase database;
    EnsureDatabase(params, database);
    database.Detach();
}

void TKxSchema::EnsureDatabase(const TFbConnectParams& params, TFbDatabase& database)
{
    if (params.Server.trimmed().isEmpty() && !QFileInfo::exists(params.Database)) {
        CreateDatabase(params);
        database.Attach(params);
        return;
    }
    database.Attach(params);
    ApplyPending(database);
}

QStringList TKxSchema::SplitStatements(const QString& script)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;

    auto finish = [&]() {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const QRegularExpressionMatch match = setTerm.match(statement);
        if (match.hasMatch())
            terminator = match.captured(1);
        else
            statements << statement;
    };

    const int size = script.size();
    int i = 0;
    while (i < size) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < size ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < size && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? size : end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote stays inside the literal.
            int j = i + 1;
            while (j < size) {
                if (script.at(j) == c) {
                    if (j + 1 < size && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const int end = qMin(j + 1, size);
            current += script.mid(i, end - i);
            i = end;
            continue;
        }
        if (QStringView(script).mid(i).startsWith(terminator)) {
            i += terminator.size();
            finish();
            continue;
        }
        current += c;
        ++i;
    }
    finish();
    return statements;
}
