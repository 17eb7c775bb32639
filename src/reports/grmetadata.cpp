/*
 * Implements the report metadata gateway: data sets opened on the given or default connection,
 * update-or-insert and delete of layouts, variables and stored functions, and table descriptions
 * taken from the dictionary manager or, failing that, from the Firebird system tables. Catalogue
 * tables are built once per upper-cased name, owned by a table list made on first need and cached
 * in a hash that also remembers missing names as nil. Stored function sources are mirrored in
 * memory: SetActive and LoadFunctions fill the list, while SaveFunction and DeleteFunction keep it
 * in step with the database. One instance is kept program-wide through a guarded pointer.
 */
#include "grmetadata.h"

#include "dccolumn.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "dctablelist.h"
#include "grcategorie.h"
#include "grfunctionsource.h"
#include "grmetacolumninfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// A QPointer turns null when its object is destroyed, so GetReportMetaData then makes a fresh
// instance instead of handing out a dangling pointer.
QPointer<TGRMetaData>& ProgramInstance()
{
    static QPointer<TGRMetaData> instance;
    return instance;
}

// Built-in domain of a catalogue column by its Firebird field type.
QString DomainOfFieldType(int type, int subType, int scale)
{
    // Integer types with a negative scale hold scaled numbers and read as DECIMAL; a type with no
    // case here falls to the BOOLEAN default.
    switch (type) {
    case 7:  // SMALLINT
    case 8:  // INTEGER
        return scale < 0 ? QStringLiteral("DECIMAL") : QStringLiteral("INTEGER");
    case 16: // BIGINT, NUMERIC, DECIMAL
        return scale < 0 ? QStringLiteral("DECIMAL") : QStringLiteral("BIGINT");
    case 10: // FLOAT
    case 27: // DOUBLE PRECISION
        return QStringLiteral("DECIMAL");
    case 12:
        return QStringLiteral("DATE");
    case 13: // TIME
    case 35: // TIMESTAMP
        return QStringLiteral("DATETIME");
    case 14:
        return QStringLiteral("CHAR");
    case 37:
        return QStringLiteral("VARCHAR");
    case 261:
        // Subtype 1 gives TEXT; any other subtype gives IMAGE.
        return subType == 1 ? QStringLiteral("TEXT") : QStringLiteral("IMAGE");
    default:
        return QStringLiteral("BOOLEAN");
    }
}

} // namespace

bool GRIsIdentifier(const QString& name)
{
    // Anchored at both ends: a leading letter or underscore, then letters, digits, underscore or
    // $; spaces, quotes, dots and the empty name are all refused.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return pattern.match(name).hasMatch();
}

TGRMetaData::TGRMetaData(QObject* owner, TKxConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
    , m_functions(std::make_unique<TGRFunctionSourceList>())
{
    // Only the first instance becomes the program-wide one; later instances leave it in place.
    if (!ProgramInstance())
        ProgramInstance() = this;
}

TGRMetaData::~TGRMetaData() = default;

TGRMetaData* GetReportMetaData()
{
    // The constructor registers the new object, so ProgramInstance is set by the time it is read
    // back; the object has no QObject owner and lives until it is deleted.
    if (!ProgramInstance())
        new TGRMetaData();
    return ProgramInstance();
}

TKxConnection* TGRMetaData::Connection() const
{
    return m_conexao ? m_conexao : TKxConnection::GetDefault();
}

TDCMetaManager* TGRMetaData::MetaManager() const
{
    return m_manager ? m_manager : GetMetaManager();
}

void TGRMetaData::SetActive(bool value)
{
    // Asking for the current state again does nothing.
    if (value == m_active)
        return;
    if (!value) {
        // Turning off only forgets the loaded functions; the dictionary manager is left active.
        m_functions->ReleaseAll();
        m_active = false;
        return;
    }
    TDCMetaManager* manager = MetaManager();
    // Without a manager or a connection the call returns quietly and Active stays false.
    if (!manager || !Connection())
        return;
    if (!manager->Active())
        manager->SetActive(true);
    // m_active is set only after loading, so if LoadFunctions throws the object stays inactive.
    LoadFunctions();
    m_active = true;
}

std::unique_ptr<TKxDataSet> TGRMetaData::OpenSQL(const QString& sql, const QVariantMap& params)
{
    auto dataSet = std::make_unique<TKxDataSet>();
    OpenOn(dataSet.get(), sql, params);
    return dataSet;
}

void TGRMetaData::OpenOn(TKxDataSet* dataSet, const QString& sql, const QVariantMap& params)
{
    // Closing first lets a reused data set, such as the list from OpenVariables, take new text and
    // parameters.
    dataSet->Close();
    dataSet->SetConnection(Connection());
    dataSet->SetCommandUpperCase(false);
    dataSet->SetCommandText(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        dataSet->SetParamByName(it.key(), it.value());
    // Blank text leaves the data set set up but closed, and OpenSQL hands it back unopened.
    if (!sql.trimmed().isEmpty())
        dataSet->Open();
}

TDCTable* TGRMetaData::GetTable(const QString& name)
{
    // Surrounding spaces are dropped and a blank name gives nil without asking the manager or the
    // database.
    const QString nome = name.trimmed();
    if (nome.isEmpty())
        return nullptr;
    if (TDCMetaManager* manager = MetaManager()) {
        if (TDCTable* table = manager->GetTable(nome))
            return table;
    }
    // Only names the manager does not know reach the catalogue, so a stored dictionary table is
    // always preferred.
    return CatalogueTable(nome);
}

TDCTable* TGRMetaData::CatalogueTable(const QString& name)
{
    // Keys are upper-cased, as unquoted Firebird names are stored; a cached nil means the name was
    // looked up before and not found, so no new query is made.
    const QString key = name.toUpper();
    if (auto it = m_catalogueByName.constFind(key); it != m_catalogueByName.cend())
        return it.value();
    const auto campos = kxsql::Select(
        Connection(),
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
                       "F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = :TABELA ORDER BY RF.RDB$FIELD_POSITION"),
        {{QStringLiteral("TABELA"), key}});
    if (campos.isEmpty()) {
        // A name with no columns in the catalogue is remembered as missing.
        m_catalogueByName.insert(key, nullptr);
        return nullptr;
    }
    // The list is made on first need, with the manager, and owns every catalogue table for this
    // object's life.
    if (!m_catalogue)
        m_catalogue = std::make_unique<TDCTableList>(MetaManager());
    auto* table = new TDCTable(m_catalogue.get());
    m_catalogue->Add(table);
    table->TableName = key;
    table->Description = key;
    for (const kxsql::TRow& campo : campos) {
        TDCColumn* column = table->Columns()->AddItem();
        column->ColumnName = campo.value(0).toString();
        column->Description = column->ColumnName;
        // Row values 1 to 3 are field type, subtype and scale; for example type 16 with scale -2
        // becomes DECIMAL, and the line below stores -(-2) = 2 decimals.
        column->Domain = DomainOfFieldType(campo.value(1).toInt(), campo.value(2).toInt(), campo.value(3).toInt());
        column->Length = campo.value(4).toInt();
        column->Decimals = -campo.value(3).toInt();
    }
    const auto chave = kxsql::Select(
        Connection(),
        QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                       "WHERE C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
        {{QStringLiteral("TABELA"), key}});
    // Only a single-column primary key marks a column; a composite key marks none.
    if (chave.size() == 1) {
        if (TDCColumn* column = table->Columns()->FindByName(chave.first().value(0).toString()))
            column->SetIsPK(true);
    }
    const auto estrangeiras = kxsql::Select(
        Connection(),
        QStringLiteral("SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(S.RDB$FIELD_NAME), TRIM(U.RDB$RELATION_NAME), "
                       "TRIM(US.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                       "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                       "JOIN RDB$RELATION_CONSTRAINTS U ON U.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ "
                       "JOIN RDB$INDEX_SEGMENTS US ON US.RDB$INDEX_NAME = U.RDB$INDEX_NAME "
                       "AND US.RDB$FIELD_POSITION = S.RDB$FIELD_POSITION "
                       "WHERE C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' "
                       "ORDER BY 1, S.RDB$FIELD_POSITION"),
        {{QStringLiteral("TABELA"), key}});
    TDCRelation* relation = nullptr;
    // Rows come ordered by constraint name and then position, so the rows of one constraint are
    // adjacent: FK_X on (A, B) referencing T (C, D) becomes one relation with Master_Column "A, B"
    // and Referenced_Column "C, D".
    for (const kxsql::TRow& linha : estrangeiras) {
        const QString nome = linha.value(0).toString();
        if (!relation || relation->Relation_Name != nome) {
            relation = table->Relations()->AddItem();
            relation->Relation_Name = nome;
            relation->Master_Table = key;
            relation->Master_Column = linha.value(1).toString();
            relation->Referenced_Table = linha.value(2).toString();
            relation->Referenced_Column = linha.value(3).toString();
        } else {
            relation->Master_Column += QStringLiteral(", ") + linha.value(1).toString();
            relation->Referenced_Column += QStringLiteral(", ") + linha.value(3).toString();
        }
        // Every column taking part in a foreign key is flagged, the columns of composite keys
        // included.
        if (TDCColumn* column = table->Columns()->FindByName(linha.value(1).toString()))
            column->IsFK = true;
    }
    // The finished table is cached under its upper-cased name, so later calls return it without
    // querying.
    m_catalogueByName.insert(key, table);
    return table;
}

TGRMetaColumnInfo* TGRMetaData::FindColumn(const QString& tableName, const QString& columnName)
{
    // The info returned is new and has no owner; each call makes another one.
    TDCTable* table = GetTable(tableName);
    if (!table)
        return nullptr;
    TDCColumn* column = table->Columns()->FindByName(columnName);
    return column ? NewColumnInfo(column) : nullptr;
}

TGRMetaColumnInfo* TGRMetaData::NewColumnInfo(TDCColumn* column)
{
    auto* info = new TGRMetaColumnInfo();
    info->DictionaryColumn = column;
    // A blank description on the dictionary column is replaced by the column's name, and that
    // change stays on the shared column.
    if (column && column->Description.trimmed().isEmpty())
        column->Description = column->ColumnName;
    return info;
}

bool TGRMetaData::LoadTableColumns(TGRObjectChildList* list, const QString& tableName)
{
    TDCTable* table = GetTable(tableName);
    if (!table)
        return false;
    for (int i = 0; i < table->Columns()->Count(); ++i) {
        if (TDCColumn* column = table->Columns()->Item(i))
            list->Add(NewColumnInfo(column));
    }
    // True when the list holds any item afterwards, which counts items it already had before the
    // call.
    return list->Count() > 0;
}

void TGRMetaData::LoadCategory(TGRCategorie* category, const QString& id)
{
    auto dados = OpenSQL(QStringLiteral("SELECT * FROM GRCAT WHERE PK_CAT = :ID"), {{QStringLiteral("ID"), id}});
    // With no row the category is left exactly as it was.
    if (dados->IsEmpty())
        return;
    category->Description = dados->FieldByName(QStringLiteral("DESCRIP"))->AsString();
    category->CatID = id;
    category->SetXMLText(dados->FieldByName(QStringLiteral("DATA"))->AsString());
}

QString TGRMetaData::GetQueryField(const QString& id, const QString& columnName)
{
    // The column name is pasted into the statement text, since a parameter cannot stand for a
    // column, so anything but a plain identifier is refused before the statement is built.
    if (!GRIsIdentifier(columnName))
        throw EKxError(QStringLiteral("Coluna inválida: %1").arg(columnName));
    auto dados = OpenSQL(QStringLiteral("SELECT %1 FROM GRQUERY WHERE PK_QUERY = :ID").arg(columnName),
                         {{QStringLiteral("ID"), id}});
    return dados->IsEmpty() ? QString() : dados->Fields(0)->AsString();
}

std::unique_ptr<TKxDataSet> TGRMetaData::OpenLayout(const QString& id)
{
    // An empty ID opens every layout.
    if (id.isEmpty())
        return OpenSQL(QStringLiteral("SELECT * FROM GRLAYOUT"));
    return OpenSQL(QStringLiteral("SELECT * FROM GRLAYOUT WHERE PK_LAYOUT = :ID"), {{QStringLiteral("ID"), id}});
}

QString TGRMetaData::GetLayoutXML(const QString& id)
{
    auto dados = OpenSQL(QStringLiteral("SELECT DATA FROM GRLAYOUT WHERE PK_LAYOUT = :ID"), {{QStringLiteral("ID"), id}});
    return dados->IsEmpty() ? QString() : dados->Fields(0)->AsString();
}

void TGRMetaData::SaveLayout(const QString& id, const QString& description, const QString& data)
{
    const QVariantMap valores{{QStringLiteral("ID"), id},
                              {QStringLiteral("DESCRICAO"), description},
                              {QStringLiteral("DATA"), data}};
    // The update runs first; when it touches no row the layout is inserted, so one row per ID is
    // kept, and GRUPO is always set to RELATORIOS.
    kxsql::Grava(Connection(), [&] {
        if (kxsql::Exec(Connection(),
                        QStringLiteral("UPDATE GRLAYOUT SET DESCRICAO = :DESCRICAO, DATA = :DATA, GRUPO = 'RELATORIOS' "
                                       "WHERE PK_LAYOUT = :ID"),
                        valores) == 0)
            kxsql::Exec(Connection(),
                        QStringLiteral("INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, DATA, GRUPO) "
                                       "VALUES (:ID, :DESCRICAO, :DATA, 'RELATORIOS')"),
                        valores);
    });
}

void TGRMetaData::DeleteLayout(const QString& id)
{
    kxsql::Grava(Connection(), [&] {
        kxsql::Exec(Connection(), QStringLiteral("DELETE FROM GRLAYOUT WHERE PK_LAYOUT = :ID"), {{QStringLiteral("ID"), id}});
    });
}

TKxDataSet* TGRMetaData::OpenVariables()
{
    // The data set is made once and parented to this object, so it is freed with it; later calls
    // reopen the same data set, and a pointer already handed out sees the new result.
    if (!m_lista) {
        m_lista = new TKxDataSet(this);
        m_lista->Name = QStringLiteral("qVars");
    }
    OpenOn(m_lista, QStringLiteral("SELECT * FROM GRVARS ORDER BY PK_VARS"), {});
    return m_lista;
}

std::unique_ptr<TKxDataSet> TGRMetaData::OpenVariable(const QString& name)
{
    if (name.trimmed().isEmpty())
        return OpenSQL(QStringLiteral("SELECT * FROM GRVARS"));
    return OpenSQL(QStringLiteral("SELECT * FROM GRVARS WHERE UPPER(PK_VARS) = UPPER(:NOME)"),
                   {{QStringLiteral("NOME"), name}});
}

double TGRMetaData::GetVariable(const QString& name)
{
    const auto linhas = kxsql::Select(Connection(), QStringLiteral("SELECT VALOR FROM GRVARS WHERE UPPER(PK_VARS) = UPPER(:NOME)"),
                                      {{QStringLiteral("NOME"), name}});
    // No row, an empty row or a NULL VALOR all read as 0.
    if (linhas.isEmpty() || linhas.first().isEmpty() || linhas.first().first().isNull())
        return 0;
    return linhas.first().first().toDouble();
}

void TGRMetaData::SetVariable(const QString& name, double value)
{
    const QVariantMap parametros{{QStringLiteral("NOME"), name}, {QStringLiteral("VALOR"), value}};
    kxsql::Grava(Connection(), [&] {
        // The update matches in any case, so setting "taxa" updates a row stored as "TAXA"; only a
        // name not found is inserted, spelled as given.
        if (kxsql::Exec(Connection(), QStringLiteral("UPDATE GRVARS SET VALOR = :VALOR WHERE UPPER(PK_VARS) = UPPER(:NOME)"),
                        parametros) == 0)
            kxsql::Exec(Connection(), QStringLiteral("INSERT INTO GRVARS (PK_VARS, VALOR) VALUES (:NOME, :VALOR)"),
                        parametros);
    });
}

void TGRMetaData::DeleteVariable(const QString& name)
{
    kxsql::Grava(Connection(), [&] {
        kxsql::Exec(Connection(), QStringLiteral("DELETE FROM GRVARS WHERE UPPER(PK_VARS) = UPPER(:NOME)"),
                    {{QStringLiteral("NOME"), name}});
    });
}

void TGRMetaData::LoadFunctions()
{
    // The list is cleared first so a reload does not add sources twice; after a failed select it
    // is left empty.
    m_functions->ReleaseAll();
    QVector<kxsql::TRow> linhas;
    try {
        linhas = kxsql::Select(Connection(), QStringLiteral("SELECT FUNCNAME, CODE FROM GRFUNCTIONS"));
    } catch (const EKxError& e) {
        // The database error is raised again with a first line naming the report metadata before
        // its own message.
        throw EKxError(QStringLiteral("Ocorreu um erro ao acessar os metadados de relatórios.\n") + e.Message());
    }
    for (const kxsql::TRow& linha : std::as_const(linhas))
        m_functions->AddSource(linha.value(0).toString().trimmed(), linha.value(1).toString());
}

void TGRMetaData::SaveFunction(const QString& name, const QString& code)
{
    // Names are trimmed and upper-cased before both storage and lookup, so " calc " and "CALC" are
    // one function.
    const QString nome = name.trimmed().toUpper();
    const QVariantMap valores{{QStringLiteral("NOME"), nome}, {QStringLiteral("CODIGO"), code}};
    kxsql::Grava(Connection(), [&] {
        if (kxsql::Exec(Connection(), QStringLiteral("UPDATE GRFUNCTIONS SET CODE = :CODIGO WHERE FUNCNAME = :NOME"),
                        valores) == 0)
            kxsql::Exec(Connection(), QStringLiteral("INSERT INTO GRFUNCTIONS (FUNCNAME, CODE) VALUES (:NOME, :CODIGO)"),
                        valores);
    });
    // After the database write the in-memory source is updated or added, so FunctionSources
    // matches the table without a reload.
    if (TGRFunctionSource* source = m_functions->FindByName(nome))
        source->Code = code;
    else
        m_functions->AddSource(nome, code);
}

void TGRMetaData::DeleteFunction(const QString& name)
{
    const QString nome = name.trimmed().toUpper();
    kxsql::Grava(Connection(), [&] {
        kxsql::Exec(Connection(), QStringLiteral("DELETE FROM GRFUNCTIONS WHERE FUNCNAME = :NOME"),
                    {{QStringLiteral("NOME"), nome}});
    });
    // When the function was never loaded FindByName gives nil, and deleting a null pointer does
    // nothing.
    delete m_functions->FindByName(nome);
}

void TGRMetaData::OpenGroupQueries(TKxDataSet* dataSet, const QString& text)
{
    // Two branches joined by UNION ALL: queries reached through a category of the group, and
    // queries attached to the group directly, so a query on both paths is listed twice. The text
    // is passed once per branch and compared with the upper-cased description, so only upper-case
    // text can match.
    OpenOn(dataSet,
           QStringLiteral(" SELECT Q.PK_QUERY AS \"ID\", Q.DESCRIP   FROM GRGRP G        JOIN GRCAT C ON (C.FK_GRP = G.PK_GRP)"
                          "        JOIN GRQUERY Q ON (Q.FK_CAT = C.PK_CAT)  WHERE UPPER(G.DESCRIP) like '%' || :TEXTO || '%' "
                          " union all "
                          " SELECT Q.PK_QUERY AS \"ID\", Q.DESCRIP   FROM GRGRP G "
                          "       JOIN GRQUERY Q ON (Q.fk_grp=G.pk_grp) "
                          " WHERE UPPER(G.DESCRIP) like '%' || :TEXTO2 || '%' "),
           {{QStringLiteral("TEXTO"), text}, {QStringLiteral("TEXTO2"), text}});
}

void TGRMetaData::OpenGroupQueriesByKey(TKxDataSet* dataSet, const QString& groupKey)
{
    // Left joins let a query match through its category's group or through its own group; the key
    // is passed under two names, one per condition.
    OpenOn(dataSet,
           QStringLiteral("Select A.PK_QUERY as \"ID\" , A.DESCRIP from GRQUERY A "
                          "left join GRCAT B on ( a.fk_cat = b.pk_cat ) "
                          "left join GRGRP C on ( b.fk_grp = c.pk_grp) "
                          "left join grgrp d on ( a.fk_grp = d.pk_grp) "
                          "where c.pk_grp = :GRUPO or  d.pk_grp = :GRUPO2"),
           {{QStringLiteral("GRUPO"), groupKey}, {QStringLiteral("GRUPO2"), groupKey}});
}
