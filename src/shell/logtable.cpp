#include "logtable.h"

#include "dcmetamanager.h"
#include "dctable.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "manlogtable.h"

namespace logtable {

std::unique_ptr<TLogTable> g_instance;

// The log's letters as the user reads them, each 14 characters wide.
QString OperacaoCase()
{
    const auto pad = [](const QString& text) { return QLatin1Char('\'') + text.leftJustified(14) + QLatin1Char('\''); };
    return QStringLiteral("CAST(CASE L.OPERACAO WHEN 'I' THEN ") + pad(QStringLiteral("Inclusão"))
           + QStringLiteral(" WHEN 'U' THEN ") + pad(QStringLiteral("Alteração"))
           + QStringLiteral(" WHEN 'D' THEN ") + pad(QStringLiteral("Exlusão"))
           + QStringLiteral(" WHEN 'L' THEN ") + pad(QStringLiteral("Liberação"))
           + QStringLiteral(" WHEN 'E' THEN ") + pad(QStringLiteral("Estorno Liber."))
           + QStringLiteral(" END AS VARCHAR(14))");
}

} // namespace logtable

TLogTable::TLogTable(TKxConnection* connection)
    : m_connection(connection)
{
}

std::unique_ptr<TKxDataSet> TLogTable::CriaConsulta(const QString& kind)
{
    const QString k = kind.trimmed().toLower();
    const bool single = k == QLatin1String("first") || k == QLatin1String("last");
    // A user missing from WFCOOPERADOR (the administrator login) keeps its entries.
    const QString sql = QStringLiteral("SELECT ") + (single ? QStringLiteral("FIRST 1 ") : QString())
                        + QStringLiteral("L.FK_COOPERADOR AS \"Código\", C.NOME AS \"Cooperador\", "
                                         "L.CRIACAO AS \"Data\", ")
                        + logtable::OperacaoCase()
                        + QStringLiteral(" AS \"Operação\" FROM LOGTABLE L "
                                         "LEFT JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = L.FK_COOPERADOR "
                                         "WHERE L.TABLENAME = :TABELA AND L.PK = :CHAVE ORDER BY L.PK_LOGTABLE")
                        + (k == QLatin1String("last") ? QStringLiteral(" DESC") : QString());
    auto query = std::make_unique<TKxDataSet>();
    query->Name = QStringLiteral("qLogTable");
    query->SetConnection(m_connection ? m_connection : TKxConnection::GetDefault());
    query->SetCommandText(sql);
    query->SetParamByName(QStringLiteral("TABELA"), m_tableName);
    query->SetParamByName(QStringLiteral("CHAVE"), Chave);
    // The SQL text reaches the server in upper case, aliases included; the
    // grid shows the titles as written.
    query->AfterOpen = [](TKxClientDataSet* dataSet) {
        for (const QString& title : {QStringLiteral("Código"), QStringLiteral("Cooperador"), QStringLiteral("Data"),
                                     QStringLiteral("Operação")}) {
            if (TKxField* field = dataSet->FindField(title))
                field->DisplayLabel = title;
        }
    };
    return query;
}

bool TLogTable::GetInfo(const QString& kind, TLogInfo& info)
{
    std::unique_ptr<TKxDataSet> query = CriaConsulta(kind);
    query->Open();
    info = TLogInfo();
    info.Tabela = m_tableName;
    info.Chave = Chave;
    const bool found = !query->IsEmpty();
    if (found) {
        // By name: the user's name, the moment and the operation.
        info.Usuario = query->FieldByName(QStringLiteral("Cooperador"))->AsString().trimmed();
        info.DataHora = query->FieldByName(QStringLiteral("Data"))->AsDateTime();
        info.Info = query->FieldByName(QStringLiteral("Operação"))->AsString().trimmed();
    }
    query->Close();
    return found;
}

QString TLogTable::TituloExibicao() const
{
    QString description;
    if (TDCTable* table = GetMetaManager()->GetTable(m_tableName))
        description = table->Description;
    return description + QStringLiteral(" - Chave ") + Chave;
}

void TLogTable::Exibe()
{
    std::unique_ptr<TKxDataSet> query = CriaConsulta(QString());
    query->Open();
    TmanLogTable::MostraLog(query.get(), TituloExibicao());
    query->Close();
}

TLogTable* GetLogTable()
{
    if (!logtable::g_instance)
        logtable::g_instance = std::make_unique<TLogTable>();
    return logtable::g_instance.get();
}

void FreeLogTable()
{
    logtable::g_instance.reset();
}
