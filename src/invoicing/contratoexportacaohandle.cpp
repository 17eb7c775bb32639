#include "contratoexportacaohandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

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
