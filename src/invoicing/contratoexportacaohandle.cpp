#include "contratoexportacaohandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxdataset.h"
#include "kxsql.h"
#include "sqlcomando.h"

namespace contratoexportacaohandle {

struct TTipo {
    int Numero;
    const char* Nome;
};

// The kinds of record the outside order system takes.
constexpr TTipo kTipos[] = {{20, "NotaVenda"}, {30, "Clientes"}, {40, "MateriaPrima"},
                            {50, "Produto"},   {60, "Empresa"},  {70, "TipoMateriaPrima"}};

void GravaAtivo(qint64 chave, bool ativo)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE CONTRATOEXPORTACAO SET ATIVO = :ATIVO WHERE PK_CONTRATOEXPORTACAO = :CHAVE"),
                {{QStringLiteral("ATIVO"), ativo ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("CHAVE"), chave}});
}

} // namespace contratoexportacaohandle

const QString TContratoExportacaoHandle::MsgIndisponivel =
    QString::fromUtf8("-Exportação para o sistema externo não disponível nesta instalação.");

bool TContratoExportacaoHandle::TipoAtivo(int tipo)
{
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 1 FROM CONTRATOEXPORTACAO WHERE TIPOEXPORTACAO = :TIPO "
                                         "AND ATIVO = '1'"),
                          {{QStringLiteral("TIPO"), tipo}})
                .isEmpty();
}

void TContratoExportacaoHandle::ExportaRegistro(const QString& raiz, const QStringList& nomes,
                                                const QStringList& valores, int tipo)
{
    Q_UNUSED(raiz);
    Q_UNUSED(nomes);
    Q_UNUSED(valores);
    if (TipoAtivo(tipo))
        throw EKxError(MsgIndisponivel);
}

QString TContratoExportacaoHandle::NomeTipo(int tipo)
{
    for (const auto& item : contratoexportacaohandle::kTipos)
        if (item.Numero == tipo)
            return QString::fromLatin1(item.Nome);
    return {};
}

std::unique_ptr<TKxDataSet> TContratoExportacaoHandle::ListaContratos()
{
    QString descricao = QStringLiteral("CASE TIPOEXPORTACAO");
    for (const auto& item : contratoexportacaohandle::kTipos)
        descricao += QStringLiteral(" WHEN %1 THEN '%2'").arg(item.Numero).arg(QLatin1String(item.Nome));
    descricao += QStringLiteral(" ELSE '' END");
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT PK_CONTRATOEXPORTACAO, TIPOEXPORTACAO AS \"Código\", CAST(") + descricao +
                  QStringLiteral(" AS VARCHAR(30)) AS \"Descrição\", ATIVO FROM CONTRATOEXPORTACAO "
                                 "ORDER BY TIPOEXPORTACAO, PK_CONTRATOEXPORTACAO");
    auto lista = comando.CriaQuery();
    lista->Open();
    return lista;
}

void TContratoExportacaoHandle::AtivaContrato(qint64 chave)
{
    contratoexportacaohandle::GravaAtivo(chave, true);
}

void TContratoExportacaoHandle::DesativaContrato(qint64 chave)
{
    contratoexportacaohandle::GravaAtivo(chave, false);
}

void TContratoExportacaoHandle::GravaContratos(const QVector<TEstado>& estados)
{
    kxsql::Grava(GetDefaultConnection(), [&] {
        for (const TEstado& estado : estados) {
            if (estado.Ativo)
                AtivaContrato(estado.Chave);
            else
                DesativaContrato(estado.Chave);
        }
    });
}
