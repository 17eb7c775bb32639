#include "kxdataset.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxresolver.h"
#include "kxrowkeyscope.h"
#include "nomemaiusculo.h"

#include <QHash>
#include <QSet>
#include <QtDebug>

#include <optional>

std::function<QString(const QString&, const QString&)> TKxDataSet::DisplayMaskOf;
std::function<double(double, const QString&)> TKxDataSet::RoundByMaskHook;
std::function<void(const QString&)> TKxDataSet::ShowMessageHook = [](const QString& message) {
    qWarning().noquote() << message;
};
int TKxDataSet::Dialect = 10;

// --- Tracer

namespace {

QString DataSetTraceLine(const QString& className, const QString& name, const QString& message)
{
    QString line = QLatin1Char('$') + className.toUpper() + QLatin1String(" -> ") + message;
    if (!name.isEmpty())
        line += QLatin1String("   <") + name + QLatin1Char('>');
    return line;
}

// Asked for every numeric column of every inserted row: compares the ASCII
// prefix ("PK_", "FK_") itself instead of a case-folding string compare.
bool DataSetHasPrefix(const QString& name, const char* prefix)
{
    const QChar* text = name.constData();
    const qsizetype size = name.size();
    qsizetype i = 0;
    for (; prefix[i]; ++i) {
        if (i >= size)
            return false;
        char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - (u'a' - u'A'));
        if (c != char16_t(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// The name and type of a field as defined, without making the field: the
// loops over every column of an opening ask only these. Null when the
// definitions changed since the opening (the field itself knows then).
const TKxFieldDef* DataSetDefAt(TKxClientDataSet* dataSet, int index)
{
    const QVector<TKxFieldDef>& defs = std::as_const(dataSet->FieldDefs());
    if (defs.size() != dataSet->FieldCount() || index < 0 || index >= defs.size())
        return nullptr;
    return &defs[index];
}

QString DataSetNameAt(TKxClientDataSet* dataSet, int index)
{
    const TKxFieldDef* def = DataSetDefAt(dataSet, index);
    return def ? def->Name : dataSet->Fields(index)->FieldName();
}

int DataSetDigitsOf(const TFbColumn& column)
{
    switch (column.SqlType) {
    case SQL_SHORT:
        return 4;
    case SQL_LONG:
        return 9;
    default:
        return 18;
    }
}

} // namespace

// The business objects give the same few command texts again at every open
// (a new document opens a score of them to read no row): what a text turns
// into, and the field definitions of a kept statement's columns, are worked
// out once. Both are plain functions of their keys; each thread keeps its own.
namespace kxdatasetmemo {

constexpr int Limite = 1024;

struct TReescrito {
    QString Texto;
    QString Tabela;
    QStringList Nomes;  // as FbReplaceNamedParams lists them
};

struct TComando {
    QString Sql;        // parameters as "?"
    QStringList Nomes;
};

// A column list is known by its storage: the cache holds a copy, so while it
// is there that storage cannot be freed and taken by another list, and a
// statement that describes its columns again gets a new one.
struct TColunas {
    QVector<TFbColumn> Origem;
    QVector<TKxFieldDef> Defs;
};

template <class K, class V>
void Guarda(QHash<K, V>& memo, const K& chave, const V& valor)
{
    if (memo.size() >= Limite)
        memo.clear();
    memo.insert(chave, valor);
}

// The texts of the business objects come shared from their own cache: the
// same storage is the same text (each entry holds its text, so that storage
// is never another text's while it is here), found without hashing it.
struct TPorEndereco {
    QString Fonte;
    int Servidor = 0;
    TReescrito Valor;
};

TReescrito Reescrito(const QString& fonte, TKxServerType servidor)
{
    thread_local QHash<const void*, TPorEndereco> porEndereco;
    const void* endereco = fonte.constData();
    const auto mesmo = porEndereco.constFind(endereco);
    if (mesmo != porEndereco.constEnd() && mesmo->Fonte.constData() == endereco && mesmo->Fonte.size() == fonte.size() &&
        mesmo->Servidor == int(servidor))
        return mesmo->Valor;
    thread_local QHash<QPair<int, QString>, TReescrito> memo;
    const QPair<int, QString> chave(int(servidor), fonte);
    const auto achado = memo.constFind(chave);
    TReescrito novo;
    if (achado != memo.constEnd()) {
        novo = achado.value();
    } else {
        novo.Texto = KxRewriteSql(fonte, servidor);
        FbReplaceNamedParams(novo.Texto, &novo.Nomes);
        novo.Tabela = KxTableNameOf(novo.Texto);
        Guarda(memo, chave, novo);
    }
    // Only storage of its own (counted) stands for a text: raw data may change under it.
    if (!fonte.isEmpty() && fonte.data_ptr().isMutable())
        Guarda(porEndereco, endereco, TPorEndereco{fonte, int(servidor), novo});
    return novo;
}

TComando Comando(const QString& texto)
{
    thread_local QHash<QString, TComando> memo;
    const auto achado = memo.constFind(texto);
    if (achado != memo.constEnd())
        return achado.value();
    TComando novo;
    novo.Sql = FbReplaceNamedParams(texto, &novo.Nomes);
    Guarda(memo, texto, novo);
    return novo;
}

thread_local QHash<const void*, TColunas> colunas;

const QVector<TKxFieldDef>* DefsConhecidas(const QVector<TFbColumn>& origem)
{
    if (origem.isEmpty())
        return nullptr;
    const auto achado = colunas.constFind(origem.constData());
    if (achado == colunas.constEnd() || achado->Origem.constData() != origem.constData())
        return nullptr;
    return &achado->Defs;
}

void GuardaDefs(const QVector<TFbColumn>& origem, const QVector<TKxFieldDef>& defs)
{
    if (origem.isEmpty())
        return;
    Guarda(colunas, static_cast<const void*>(origem.constData()), TColunas{origem, defs});
}

} // namespace kxdatasetmemo

void TKxTracer::Add(const QObject* sender, const QString& message)
{
    if (!Active)
        return;
    if (!sender) {
        m_lines << QLatin1String("$ -> ") + message;
        return;
    }
    m_lines << DataSetTraceLine(QString::fromLatin1(sender->metaObject()->className()), sender->objectName(), message);
}

void TKxTracer::Add(const TKxDataSet* sender, const QString& message)
{
    if (!Active)
        return;
    if (!sender) {
        Add(static_cast<const QObject*>(nullptr), message);
        return;
    }
    const QString name = sender->Name.isEmpty() ? sender->objectName() : sender->Name;
    m_lines << DataSetTraceLine(sender->ClassName(), name, message);
}

TKxTracer* GetTracer()
{
    static TKxTracer tracer;
    return &tracer;
}

// --- TKxDataSet

TKxDataSet::TKxDataSet(QObject* owner) : QObject(owner)
{
    // Several applies inside one transaction write each change once.
    RemembersWrites = true;
}

TKxDataSet::~TKxDataSet()
{
    if (m_master)
        m_master->m_details.removeAll(QPointer<TKxDataSet>(this));
}

TKxDataSet* TKxDataSet::CreateQuery(const QString& sql, QObject* owner)
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->SetConnection(TKxConnection::GetDefault());
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(true);
    return dataSet;
}

TKxConnection* TKxDataSet::EffectiveConnection() const
{
    return m_connection ? m_connection.data() : TKxConnection::GetDefault();
}

void TKxDataSet::SetConnection(TKxConnection* value)
{
    m_connection = value;
    // The caller's text is rewritten again, never the stored one (no second "dbo.").
    ApplyCommandText();
}

void TKxDataSet::SetCommandText(const QString& value)
{
    // A business object sets the same text again at every opening: rewritten
    // for the same server, it gives what is there (the same text, table and
    // parameters, their values kept).
    if (m_applied && value == m_sourceText && m_appliedFor == TKxConnection::GetDefault()->ServerType())
        return;
    const QString previous = m_sourceText;
    m_sourceText = value;
    try {
        ApplyCommandText();
    } catch (...) {
        m_sourceText = previous;
        throw;
    }
}

void TKxDataSet::SetCommandUpperCase(bool value)
{
    m_commandUpperCase = value;
    ApplyCommandText();
}

void TKxDataSet::ApplyCommandText()
{
    // The dialect is the default connection's, whatever this data set's connection is.
    const kxdatasetmemo::TReescrito reescrito =
        kxdatasetmemo::Reescrito(m_sourceText.trimmed(), TKxConnection::GetDefault()->ServerType());
    const QString& text = reescrito.Texto;
    const QStringList& names = reescrito.Nomes;
    QHash<QString, QVariant> previous;
    for (int i = 0; i < m_paramNames.size(); ++i)
        previous.insert(m_paramNames[i], m_paramValues.value(i));
    m_paramNames.clear();
    m_paramValues.clear();
    for (const QString& name : std::as_const(names)) {
        const QString upper = KxNomeMaiusculo(name);
        if (m_paramNames.contains(upper))
            continue;
        m_paramNames << upper;
        m_paramValues << previous.value(upper);
    }
    m_commandText = text;
    m_tableName = reescrito.Tabela;
    m_applied = true;
    m_appliedFor = TKxConnection::GetDefault()->ServerType();
}

// --- parameters

QStringList TKxDataSet::ParamNames() const
{
    return m_paramNames;
}

QVariant TKxDataSet::ParamByName(const QString& name) const
{
    const int at = m_paramNames.indexOf(KxNomeMaiusculo(name.trimmed()));
    if (at < 0)
        throw EKxError(QStringLiteral("%1: parâmetro '%2' não encontrado.").arg(Name, name));
    return m_paramValues.value(at);
}

void TKxDataSet::SetParamByName(const QString& name, const QVariant& value)
{
    const int at = m_paramNames.indexOf(KxNomeMaiusculo(name.trimmed()));
    if (at < 0)
        throw EKxError(QStringLiteral("%1: parâmetro '%2' não encontrado.").arg(Name, name));
    m_paramValues[at] = value;
}

void TKxDataSet::SetParamByIndex(int index, const QVariant& value)
{
    if (index < 0 || index >= m_paramValues.size())
        throw EKxError(QStringLiteral("%1: parâmetro %2 não existe.").arg(Name).arg(index));
    m_paramValues[index] = value;
}

// --- master and details

void TKxDataSet::SetMasterTable(TKxDataSet* value)
{
    if (value == this) {
        if (ShowMessageHook)
            ShowMessageHook(Name + QStringLiteral(" :TKxDataSet:Referencia circular não é permitida!"));
        return;
    }
    if (value == m_master)
        return;
    if (Active()) {
        if (ShowMessageHook)
            ShowMessageHook(Name + QStringLiteral(" :TKxDataSet:A query está aberta não é permitido anexar MasterTable"));
        return;
    }
    m_master = value;
}

TKxDataSet* TKxDataSet::GetDetail(int index) const
{
    if (index < 0 || index >= m_details.size())
        return nullptr;
    return m_details[index].data();
}

void TKxDataSet::SetIndexFields(const QString& list)
{
    m_orderFields = list;
    QStringList names = list.trimmed().split(QLatin1Char(','));
    for (QString& name : names)
        name = name.trimmed();
    SetIndexFieldNames(list.trimmed().isEmpty() ? QString() : names.join(QLatin1Char(';')));
}

void TKxDataSet::SetParamFromMaster()
{
    if (!m_master || !m_master->Active() || !m_master->m_pkField)
        return;
    const int at = m_paramNames.indexOf(KxNomeMaiusculo(m_master->m_pkField->FieldName()));
    if (at >= 0)
        m_paramValues[at] = m_master->IsEmpty() ? QVariant() : m_master->m_pkField->Value();
}

// --- opening

namespace {
// The statement's columns as field definitions.
void DataSetLoadColumns(QVector<TKxFieldDef>& defs, const QVector<TFbColumn>& columns);
} // namespace

void TKxDataSet::DoBeforeOpen()
{
    // The trace line is made only for a trace that is on: a document opens scores of data sets.
    if (!m_commandText.isEmpty() && GetTracer()->Active)
        Trace(QLatin1String("Executando SQL [") + m_commandText + QLatin1Char(']'));
    m_pkField = nullptr;
    m_linkField = nullptr;
    if (m_master && !m_master->m_details.contains(QPointer<TKxDataSet>(this)))
        m_master->m_details.append(this);
    SetParamFromMaster();
    TKxClientDataSet::DoBeforeOpen();
}

void TKxDataSet::InternalOpen()
{
    if (m_commandText.trimmed().isEmpty()) {
        TKxClientDataSet::InternalOpen();  // an in-memory table from FieldDefs
        return;
    }
    TKxConnection* connection = EffectiveConnection();
    const kxdatasetmemo::TComando comando = kxdatasetmemo::Comando(m_commandText);
    const QString& sql = comando.Sql;
    const QStringList& names = comando.Nomes;
    // The columns alone of a statement kept prepared: what taking it and
    // putting it back would read, without a transaction for it.
    if (m_withoutRows && connection->ServerType() == KxConFireBiard) {
        if (const QVector<TFbColumn>* columns = connection->Database().KeptColumns(sql)) {
            DataSetLoadColumns(FieldDefs(), *columns);
            return;
        }
    }
    QVariantList values;
    for (const QString& name : std::as_const(names))
        values << ParamByName(name);

    connection->RunInTransaction(
        [&](TFbTransaction& transaction) {
            TFbDatabase& database = connection->Database();
            std::unique_ptr<TFbStatement> statement = database.TakeStatement(sql, transaction);
            if (m_withoutRows) {
                LoadColumns(*statement);
            } else {
                for (int i = 0; i < values.size(); ++i)
                    statement->SetParam(i, values[i]);
                statement->Execute();
                LoadResult(*statement);
            }
            database.KeepStatement(std::move(statement));
        },
        true);
}

void TKxDataSet::OpenWithoutRows()
{
    m_withoutRows = true;
    try {
        Open();
    } catch (...) {
        m_withoutRows = false;
        throw;
    }
    m_withoutRows = false;
}

// The statement's columns become the field definitions and its rows the data.
void TKxDataSet::LoadResult(TFbStatement& statement)
{
    LoadColumns(statement);
    QVector<QVariant> row;
    while (statement.Fetch()) {
        statement.TakeRow(row);
        LoadRow(std::move(row));
        row = QVector<QVariant>();
    }
}

void TKxDataSet::LoadColumns(TFbStatement& statement)
{
    DataSetLoadColumns(FieldDefs(), statement.Columns());
}

namespace {

void DataSetLoadColumns(QVector<TKxFieldDef>& defs, const QVector<TFbColumn>& columns)
{
    if (const QVector<TKxFieldDef>* known = kxdatasetmemo::DefsConhecidas(columns)) {
        defs = *known;
        return;
    }
    defs.clear();
    QSet<QString> used;
    for (const TFbColumn& column : columns) {
        TKxFieldDef def;
        def.Name = column.Alias.isEmpty() ? column.Name : column.Alias;
        if (def.Name.isEmpty())
            def.Name = QStringLiteral("COLUMN%1").arg(defs.size() + 1);
        // Two columns of the same name (a join): the second is NAME_1, as the platform does.
        const QString base = def.Name;
        for (int n = 1; used.contains(def.Name.toUpper()); ++n)
            def.Name = base + QLatin1Char('_') + QString::number(n);
        used.insert(def.Name.toUpper());
        def.DataType = column.FieldType();
        if (def.DataType == ftString)
            def.Size = column.CharLength;
        else if (def.DataType == ftBCD || def.DataType == ftFMTBcd || def.DataType == ftCurrency) {
            def.Size = column.DecimalPlaces();
            def.Precision = DataSetDigitsOf(column);
        }
        def.Required = !column.Nullable;
        if (!column.Relation.isEmpty() && !column.Name.isEmpty())
            def.Origin = column.Relation + QLatin1Char('.') + column.Name;
        defs.append(def);
    }
    kxdatasetmemo::GuardaDefs(columns, defs);
}

} // namespace

void TKxDataSet::DoAfterOpen()
{
    if (!m_commandText.isEmpty() && GetTracer()->Active)
        Trace(QString::number(RecordCount()) + QLatin1String(" registros retornados."));
    m_pkField = nullptr;
    m_linkField = nullptr;
    m_fkFields.clear();
    m_fkFieldCount = -1;
    m_zeroColumns.clear();
    m_zeroColumnCount = -1;
    for (int i = 0; i < FieldCount() && !m_pkField; ++i) {
        if (DataSetHasPrefix(DataSetNameAt(this, i), "PK_"))
            m_pkField = Fields(i);
    }
    if (m_master && m_master->m_pkField) {
        const QString masterKey = m_master->m_pkField->FieldName().toUpper();
        for (int i = 0; i < FieldCount() && !m_linkField; ++i) {
            const QString name = DataSetNameAt(this, i);
            if (name.size() > 3 && QLatin1String("PK_") + name.mid(3).toUpper() == masterKey)
                m_linkField = Fields(i);
        }
    }
    TKxClientDataSet::DoAfterOpen();
}

void TKxDataSet::DoAfterClose()
{
    if (m_master)
        m_master->m_details.removeAll(QPointer<TKxDataSet>(this));
    m_pkField = nullptr;
    m_linkField = nullptr;
    m_fkFields.clear();
    m_fkFieldCount = -1;
    m_zeroColumns.clear();
    m_zeroColumnCount = -1;
    TKxClientDataSet::DoAfterClose();
}

void TKxDataSet::DoAfterScroll()
{
    if (!m_pkField) {
        for (int i = 0; i < FieldCount() && !m_pkField; ++i) {
            if (DataSetHasPrefix(DataSetNameAt(this, i), "PK_"))
                m_pkField = Fields(i);
        }
    }
    if (m_pkField)
        m_keyValue = IsEmpty() ? QVariant() : m_pkField->Value();
    TKxClientDataSet::DoAfterScroll();
}

void TKxDataSet::Reopen()
{
    Close();
    Open();
}

// --- new records and posting

void TKxDataSet::DoAfterInsert()
{
    if (m_refreshCache && !m_tableName.isEmpty() && m_pkField) {
        qint64 key = 0;
        {
            TKxRowKeyScope rowKey;
            key = EffectiveConnection()->NextID(m_tableName, true);
        }
        m_pkField->SetValue(key);
    }
    if (m_master && m_master->Active() && m_master->m_pkField && m_linkField)
        m_linkField->SetValue(m_master->m_pkField->Value());

    // The numeric columns other than keys start at zero, each in its own type:
    // which columns those are, and their zeros, are known once per opening.
    if (m_zeroColumnCount != FieldCount()) {
        // A function of the definitions alone, and a new document opens the
        // same few layouts again: remembered by the definitions' storage (a
        // copy is held, so while remembered that storage is never another
        // list's). Definitions that do not match the fields are not remembered.
        struct TZeros {
            QVector<TKxFieldDef> Defs;
            QVector<TZeroColumn> Columns;
        };
        thread_local QHash<const void*, TZeros> known;
        const QVector<TKxFieldDef>& defs = std::as_const(FieldDefs());
        const bool byDefs = !defs.isEmpty() && defs.size() == FieldCount();
        const auto found = byDefs ? known.constFind(defs.constData()) : known.constEnd();
        if (found != known.constEnd() && found->Defs.constData() == defs.constData() &&
            found->Defs.size() == defs.size()) {
            m_zeroColumns = found->Columns;
        } else {
            m_zeroColumns.clear();
            for (int i = 0; i < FieldCount(); ++i) {
                const TKxFieldDef* def = DataSetDefAt(this, i);
                const TFieldType type = def ? def->DataType : Fields(i)->DataType();
                const QString& name = def ? def->Name : Fields(i)->FieldName();
                if (!FieldTypeIsNumeric(type) || DataSetHasPrefix(name, "PK_") || DataSetHasPrefix(name, "FK_"))
                    continue;
                QVariant zero;
                try {
                    // The field's own conversion, without making the field.
                    zero = def ? TKxField(nullptr, *def, i).Coerce(0) : Fields(i)->Coerce(0);
                } catch (const EKxError&) {
                    // Left to the field's own set, which tells why when it comes to it.
                }
                m_zeroColumns.append({i, zero});
            }
            if (byDefs) {
                if (known.size() >= 256)
                    known.clear();
                known.insert(defs.constData(), TZeros{defs, m_zeroColumns});
            }
        }
        m_zeroColumnCount = FieldCount();
    }
    m_fillingDefaults = true;
    try {
        for (const TZeroColumn& column : std::as_const(m_zeroColumns)) {
            if (!KxIsNull(CurrentValue(column.Index)))
                continue;
            // A field with handlers of its own hears of the value as any set
            // tells it; a field not made yet has none.
            TKxField* field = MadeField(column.Index);
            if (!column.Zero.isValid() || (field && (field->OnValidate || field->OnChange)))
                Fields(column.Index)->SetValue(0);
            else
                SetNewRowDefault(column.Index, column.Zero);
        }
    } catch (...) {
        m_fillingDefaults = false;
        throw;
    }
    m_fillingDefaults = false;
    TKxClientDataSet::DoAfterInsert();
}

void TKxDataSet::DoBeforePost()
{
    TKxClientDataSet::DoBeforePost();
    if (m_fkFieldCount != FieldCount()) {
        m_fkFields.clear();
        for (int i = 0; i < FieldCount(); ++i) {
            if (DataSetHasPrefix(DataSetNameAt(this, i), "FK_"))
                m_fkFields.append(Fields(i));
        }
        m_fkFieldCount = FieldCount();
    }
    // An empty foreign key is no reference at all: it goes to the server as null.
    for (TKxField* field : std::as_const(m_fkFields)) {
        // The value as the row holds it: a whole number kept as one is read on the spot.
        const QVariant value = CurrentValue(field->Index());
        if (KxIsNull(value))
            continue;
        bool empty = false;
        switch (field->DataType()) {
        case ftString:
            empty = field->AsString().trimmed().isEmpty();
            break;
        case ftSmallint:
        case ftInteger:
        case ftLargeint: {
            const int type = value.metaType().id();
            empty = type == QMetaType::LongLong || type == QMetaType::Int ? value.toLongLong() == 0
                                                                           : field->AsLargeInt() == 0;
            break;
        }
        case ftBCD:
        case ftFMTBcd: {
            const TKxDecimal value = field->AsBCD();
            qint64 unit = 1;
            for (int s = 0; s < value.Scale(); ++s)
                unit *= 10;
            empty = value.Units() / unit == 0;
            break;
        }
        default:
            break;
        }
        if (empty)
            field->Clear();
    }
}

// --- writing back

void TKxDataSet::CollectTree(QVector<TKxDataSet*>& preOrder, QVector<TKxDataSet*>& postOrder)
{
    if (preOrder.contains(this))
        return;  // a master loop must not recurse forever
    preOrder.append(this);
    for (const QPointer<TKxDataSet>& detail : std::as_const(m_details)) {
        if (detail && detail->Active())
            detail->CollectTree(preOrder, postOrder);
    }
    postOrder.append(this);
}

void TKxDataSet::ApplyOwn(TFbTransaction& transaction, const QVector<TUpdateKind>& kinds)
{
    if (!Active() || ChangeCount() == 0)
        return;
    TKxResolver resolver(EffectiveConnection()->Database(), transaction, m_tableName);
    QStringList errors;
    std::optional<EKxDatabaseError> databaseError;
    const auto previous = OnReconcileError;
    OnReconcileError = [&](TKxClientDataSet*, const EKxError& error, const TKxChangedRow& row) {
        if (row.Kind() == ukDelete &&
            error.Message().contains(QLatin1String("RECORD NOT FOUND OR CHANGED BY ANOTHER USER"), Qt::CaseInsensitive))
            return;  // already removed by another user
        const auto* dbError = dynamic_cast<const EKxDatabaseError*>(&error);
        // A delete refused for a row in use keeps the server's text, which the
        // sentence put before it explains; conflicts, repeated values, missing
        // references and a lost connection read as the user's message.
        const bool inUse = row.Kind() == ukDelete && dbError && dbError->IsForeignKeyViolation();
        QString message = error.Message();
        if (dbError) {
            const QString userMessage = inUse ? QString() : dbError->UserMessage();
            if (!userMessage.isEmpty())
                message = userMessage;
            else if (!dbError->ServerMessage().isEmpty())
                message = dbError->ServerMessage();
            if (!databaseError)
                databaseError = *dbError;
        }
        QString line = QLatin1String("Query: ") + Name + QLatin1String(" | Erro: ") + message;
        if (!resolver.LastSql().isEmpty())
            line += QLatin1String("| Contexto: ") + resolver.LastSql();
        if (inUse || (row.Kind() == ukDelete &&
                      line.contains(QLatin1String("VIOLATION OF FOREIGN KEY"), Qt::CaseInsensitive)))
            line = QStringLiteral("Registro já está em uso não é possível exclui-lo!\r\n\r\n[") + line +
                   QLatin1Char(']');
        errors << line;
    };
    int failed = 0;
    try {
        failed = ApplyUpdates(resolver, 0, kinds);
    } catch (...) {
        OnReconcileError = previous;
        throw;
    }
    OnReconcileError = previous;
    if (failed > 0 && !errors.isEmpty()) {
        QString text = Name + QLatin1Char(' ');
        for (const QString& line : std::as_const(errors))
            text += line + QLatin1String("\r\n");
        // The server's codes go along, so that a caller can tell an update
        // conflict (and repeat the save) from a refusal.
        if (databaseError)
            throw EKxDatabaseError(text, databaseError->ServerMessage(), databaseError->GdsCodes(),
                                   databaseError->SqlCode(), databaseError->SqlState());
        throw EKxError(text);
    }
}

void TKxDataSet::ApplyChanges(bool detailsFirst)
{
    // The order does not follow detailsFirst: a detail inserted before its new
    // master, or a master deleted before its details, breaks the foreign key.
    Q_UNUSED(detailsFirst);
    QVector<TKxDataSet*> preOrder, postOrder;
    CollectTree(preOrder, postOrder);
    bool changed = false;
    for (TKxDataSet* dataSet : std::as_const(preOrder)) {
        if (!dataSet->Active())
            continue;
        dataSet->CheckBrowseMode();
        changed = changed || dataSet->ChangeCount() > 0;
    }
    if (!changed)
        return;

    TKxConnection* connection = EffectiveConnection();
    const bool explicitTransaction = connection->ActiveTransaction() != nullptr;
    // Only a committed apply leaves the change log; after a rollback the edits
    // stay to be retried, all of them pending again.
    QVector<QPointer<TKxDataSet>> applied;
    for (TKxDataSet* dataSet : std::as_const(preOrder))
        applied << dataSet;
    auto forget = [applied]() {
        for (const QPointer<TKxDataSet>& dataSet : applied) {
            if (dataSet && dataSet->Active())
                dataSet->ForgetApplied();
        }
    };
    if (explicitTransaction)
        connection->OnRollback(this, forget);
    try {
        connection->RunInTransaction([&](TFbTransaction& transaction) {
            for (TKxDataSet* dataSet : std::as_const(postOrder))
                dataSet->ApplyOwn(transaction, {ukDelete});
            for (TKxDataSet* dataSet : std::as_const(preOrder))
                dataSet->ApplyOwn(transaction, {ukInsert, ukModify});
        });
    } catch (...) {
        if (!explicitTransaction)
            forget();
        throw;
    }

    auto merge = [applied]() {
        for (const QPointer<TKxDataSet>& dataSet : applied) {
            if (dataSet && dataSet->Active())
                dataSet->MergeChangeLog();
        }
    };
    if (explicitTransaction)
        connection->OnCommit(this, merge);
    else
        merge();
}

void TKxDataSet::ReopenDetails()
{
    const QVector<QPointer<TKxDataSet>> details = m_details;
    for (int i = details.size() - 1; i >= 0; --i) {
        TKxDataSet* detail = details[i];
        if (!detail)
            continue;
        detail->Close();
        detail->Open();
        detail->ReopenDetails();
    }
}

void TKxDataSet::EmptyDetails()
{
    const QVector<QPointer<TKxDataSet>> details = m_details;
    for (int i = details.size() - 1; i >= 0; --i) {
        TKxDataSet* detail = details[i];
        if (!detail)
            continue;
        detail->EmptyDetails();
        const bool filtered = detail->Filtered();
        detail->SetFiltered(false);
        try {
            detail->DeleteAll();
        } catch (...) {
            detail->SetFiltered(filtered);
            throw;
        }
        detail->SetFiltered(filtered);
    }
}

// --- rounding and trace

double TKxDataSet::GetFloatRounded(const QString& fieldName) const
{
    TKxField* field = FieldByName(fieldName);
    const double value = field->AsFloat();
    if (!DisplayMaskOf || !RoundByMaskHook)
        return value;
    const QString table = field->OriginTable().isEmpty() ? m_tableName : field->OriginTable();
    const QString column = field->OriginColumn().isEmpty() ? field->FieldName() : field->OriginColumn();
    const QString mask = DisplayMaskOf(table, column);
    return mask.isEmpty() ? value : RoundByMaskHook(value, mask);
}

void TKxDataSet::SetFloatRounded(const QString& fieldName, double value)
{
    TKxField* field = FieldByName(fieldName);
    if (DisplayMaskOf && RoundByMaskHook) {
        const QString table = field->OriginTable().isEmpty() ? m_tableName : field->OriginTable();
        const QString column = field->OriginColumn().isEmpty() ? field->FieldName() : field->OriginColumn();
        const QString mask = DisplayMaskOf(table, column);
        if (!mask.isEmpty())
            value = RoundByMaskHook(value, mask);
    }
    field->SetAsFloat(value);
}

void TKxDataSet::Trace(const QString& message) const
{
    GetTracer()->Add(this, message);
}
