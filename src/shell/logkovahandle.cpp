#include "logkovahandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimeinfo.h"

#include <QDateTime>
#include <memory>

namespace logkovahandle {

std::unique_ptr<TLogKovaHandle> g_instance;

bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() != b.isNull())
        return false;
    return a.isNull() || a == b;
}

} // namespace logkovahandle

TLogKovaHandle::TLogKovaHandle(TKxConnection* connection, int usuario, bool usuarioDado)
    : m_connection(connection)
    , m_usuario(usuarioDado ? usuario : UsuarioSessao())
{
    TKxDataSet query;
    query.SetConnection(Connection());
    query.SetCommandText(QStringLiteral("Select NOMETABELA From TABELASLOG"));
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        m_tabelas << query.Fields(0)->AsString().trimmed();
    query.Close();
}

int TLogKovaHandle::UsuarioSessao()
{
    return RunTimeInfo()->GetERPInfo()->IdCooperador;
}

TKxConnection* TLogKovaHandle::Connection() const
{
    return m_connection ? m_connection : TKxConnection::GetDefault();
}

bool TLogKovaHandle::TabelaLogada(const QString& name) const
{
    return m_tabelas.contains(name.trimmed(), Qt::CaseInsensitive);
}

void TLogKovaHandle::Grava(TKxDataSet* dataSet, int operacao, bool force, const QString& tableName)
{
    if (const auto linha = Prepara(dataSet, operacao, force, tableName))
        GravaLinha(*linha, dataSet->Connection());
}

std::optional<TLogKovaHandle::TLinha> TLogKovaHandle::Prepara(TKxDataSet* dataSet, int operacao, bool force,
                                                              const QString& tableName) const
{
    TLinha linha;
    linha.TableName = tableName.trimmed().isEmpty() ? dataSet->TableName() : tableName.trimmed();
    if (!force && !TabelaLogada(linha.TableName))
        return std::nullopt;
    switch (operacao) {
    case 2:
        linha.Operacao = QStringLiteral("U");
        break;
    case 3:
        linha.Operacao = QStringLiteral("D");
        break;
    default:
        linha.Operacao = QStringLiteral("I");
        break;
    }
    if (linha.Operacao == QLatin1String("U")) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TKxField* field = dataSet->Fields(i);
            if (!logkovahandle::SameValue(field->OldValue(), field->Value()))
                linha.CamposAlterados += field->FieldName() + QLatin1Char(',');
        }
    }
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        if (dataSet->Fields(i)->FieldName().startsWith(QLatin1String("PK_"), Qt::CaseInsensitive)) {
            linha.PK = dataSet->Fields(i)->AsString();
            break;
        }
    }
    return linha;
}

void TLogKovaHandle::GravaLinha(const TLinha& linha, TKxConnection* connection)
{
    // Only what was really saved is logged: inside a transaction the row waits
    // for the commit, and a rollback drops it.
    if (!connection)
        connection = TKxConnection::GetDefault();
    if (connection->InTransaction()) {
        connection->OnCommit(this, [this, linha] {
            // The change is committed; a failing log must not stop what follows the commit.
            KxProtege([&] {
                Escreve(linha);
            });
        });
        return;
    }
    Escreve(linha);
}

void TLogKovaHandle::Escreve(const TLinha& linha)
{
    TKxDataSet log;
    log.SetConnection(Connection());
    log.SetRefreshCache(true);
    log.SetCommandText(QStringLiteral("Select * From LogTable Where PK_LOGTABLE = -1"));
    log.Open();
    log.Append();
    log.FieldByName(QStringLiteral("TableName"))->SetAsString(linha.TableName);
    log.FieldByName(QStringLiteral("Criacao"))->SetAsDateTime(QDateTime::currentDateTime());
    log.FieldByName(QStringLiteral("Operacao"))->SetAsString(linha.Operacao);
    log.FieldByName(QStringLiteral("PK"))->SetAsString(linha.PK);
    log.FieldByName(QStringLiteral("Fk_Cooperador"))->SetAsInteger(m_usuario);
    log.FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("L"));
    log.FieldByName(QStringLiteral("CamposAlterados"))->SetAsString(linha.CamposAlterados);
    log.Post();
    log.ApplyChanges();
    log.Close();
}

TLogKovaHandle* LogKovaHandle()
{
    if (!logkovahandle::g_instance)
        logkovahandle::g_instance = std::make_unique<TLogKovaHandle>();
    return logkovahandle::g_instance.get();
}

void FreeLogKovaHandle()
{
    logkovahandle::g_instance.reset();
}
