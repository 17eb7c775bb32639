#include "vendastovimekhandle.h"

#include "empresa.h"
#include "kxconnection.h"
#include "runtimesession.h"
#include "session.h"
#include "wfsql.h"

namespace vendastovimekpedido {

bool Registra(const QString& tipo, const QString& conteudo)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!TVendasTovimekHandle::EmpresaIntegrada(empresa->GetFieldAsString(TEmpresa::CNPJ)))
        return false;
    TKxConnection* conexao = GetDefaultConnection();
    const qint64 chave = conexao->NextID(QStringLiteral("INTEGRACAO"), true);
    wfsql::Exec(conexao,
                QStringLiteral("INSERT INTO INTEGRACAO (PK_INTEGRACAO, TIPO, CONTEUDO) VALUES (:PK, :TIPO, :CONTEUDO)"),
                {{QStringLiteral("PK"), chave}, {QStringLiteral("TIPO"), tipo}, {QStringLiteral("CONTEUDO"), conteudo}});
    return true;
}

}  // namespace vendastovimekpedido

bool TVendasTovimekHandle::RegistraPedido(const QString& numero, bool estorno)
{
    return vendastovimekpedido::Registra(QStringLiteral("4"),
                                         Conteudo({numero.trimmed(), estorno ? QStringLiteral("1") : QStringLiteral("0")}));
}

bool TVendasTovimekHandle::RegistraPedidoLiberado(qint64 pedido)
{
    return vendastovimekpedido::Registra(QStringLiteral("5"), QString::number(pedido));
}
