#include "grmetadata.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"

TGRMetaData::TGRMetaData(QObject* owner, TKxConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
}

TGRMetaData::~TGRMetaData() = default;

TKxConnection* TGRMetaData::Conexao() const
{
    return m_conexao ? m_conexao : TKxConnection::GetDefault();
}

TKxDataSet* TGRMetaData::ListaVariaveis()
{
    if (!m_lista) {
        m_lista = new TKxDataSet(this);
        m_lista->Name = QStringLiteral("qVars");
        m_lista->SetConnection(Conexao());
        m_lista->SetCommandUpperCase(false);
        m_lista->SetCommandText(QStringLiteral("SELECT * FROM GRVARS ORDER BY PK_VARS"));
    }
    m_lista->Close();
    m_lista->Open();
    return m_lista;
}

double TGRMetaData::ValorVariavel(const QString& nome)
{
    const auto linhas = kxsql::Select(Conexao(), QStringLiteral("SELECT VALOR FROM GRVARS WHERE UPPER(PK_VARS) = UPPER(:NOME)"),
                                      {{QStringLiteral("NOME"), nome}});
    if (linhas.isEmpty() || linhas.first().isEmpty() || linhas.first().first().isNull())
        return 0;
    return linhas.first().first().toDouble();
}

void TGRMetaData::GravaVariavel(const QString& nome, double valor)
{
    const QVariantMap parametros{{QStringLiteral("NOME"), nome}, {QStringLiteral("VALOR"), valor}};
    kxsql::Grava(Conexao(), [&] {
        if (kxsql::Exec(Conexao(), QStringLiteral("UPDATE GRVARS SET VALOR = :VALOR WHERE UPPER(PK_VARS) = UPPER(:NOME)"),
                        parametros) == 0)
            kxsql::Exec(Conexao(), QStringLiteral("INSERT INTO GRVARS (PK_VARS, VALOR) VALUES (:NOME, :VALOR)"),
                        parametros);
    });
}

void TGRMetaData::ExcluiVariavel(const QString& nome)
{
    kxsql::Grava(Conexao(), [&] {
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM GRVARS WHERE UPPER(PK_VARS) = UPPER(:NOME)"),
                    {{QStringLiteral("NOME"), nome}});
    });
}
