#include "finfiltros.h"

#include "clifordao.h"
#include "empresa.h"
#include "runtimesession.h"
#include "session.h"

#include <QStringList>

namespace finfiltros {

int EmpresaCarregada()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
}

QString ListaChaves(const QString& texto, const QString& oque)
{
    QStringList lista;
    for (qint64 chave : TCliForDAO::ListaDeChaves(texto, oque))
        lista << QString::number(chave);
    return lista.join(QLatin1Char(','));
}

} // namespace finfiltros
