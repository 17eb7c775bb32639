#include "manpagfordef.h"

#include "dmedi.h"
#include "manpagfordefinicao.h"

TmanPagForDef::TmanPagForDef(QWidget* parent)
    : TmanPerfilDef(DmEDI()->qPagForDef, QStringLiteral("PK_PAGFORDEF"), parent)
{
    setObjectName(QStringLiteral("manPagForDef"));
    SetCaption(QStringLiteral("Perfil - Pagamento Eletrônico"));
    fraDefinicao = new TmanPagForDefinicao(KxPagDados);
    SetFrame(fraDefinicao);
}

TmanPagForDef::~TmanPagForDef() = default;

QString TmanPagForDef::SqlPesquisa() const
{
    return QStringLiteral("SELECT PK_PAGFORDEF AS CODIGO, DESCRICAO FROM FINPAGFORDEF ORDER BY DESCRICAO");
}
