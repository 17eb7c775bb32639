#pragma once

#include "perfilcnabservico.h"

// The collection profiles' service over FINCNABDEF and TFinCNABDef.
class TPerfilCnabServicoBanco final : public TPerfilCnabServico {
public:
    QVector<TPerfil> PerfisDaEmpresa(TKxConnection* conexao, int empresa) override;
    std::optional<TDados> Dados(TKxConnection* conexao, int perfil) override;
    QVector<TConta> Contas(TKxConnection* conexao, int perfil) override;
    qint64 ProximoNossoNumero(TKxConnection* conexao, int perfil) override;
};
