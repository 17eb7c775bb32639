#include "mancnabdef.h"

#include "dmedi.h"
#include "mancnabdefinicao.h"

TmanCNABDef::TmanCNABDef(QWidget* parent)
    : TmanPerfilDef(DmEDI()->qCNABDef, QStringLiteral("PK_CNABDEF"), parent)
{
    setObjectName(QStringLiteral("manCNABDef"));
    SetCaption(QStringLiteral("Perfil Recebimento Eletrônico"));
    fraDefinicao = new TmanCNABDefinicao(KxPagDados);
    SetFrame(fraDefinicao);
}

TmanCNABDef::~TmanCNABDef() = default;

QString TmanCNABDef::SqlPesquisa() const
{
    // Only the session company's profiles; the key is a number of ours.
    return QStringLiteral("SELECT PK_CNABDEF AS CODIGO, DESCRICAO FROM FINCNABDEF WHERE FK_EMPRESAS = %1 "
                          "ORDER BY DESCRICAO")
        .arg(TmanPerfilDefinicao::EmpresaDaSessao());
}

void TmanCNABDef::PerfilAberto(int chave)
{
    fraDefinicao->SetChavePerfil(chave);
}
