#include "manpagfordefinicao.h"

#include "dmedi.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "labeldbedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

TmanPagForDefinicao::TmanPagForDefinicao(QWidget* parent)
    : TmanPerfilDefinicao(DmEDI()->qPagForDef, DmEDI()->dsPagForDef, QStringLiteral("FINPAGFORDEFLINKCTACORR"),
                          QStringLiteral("PK_PAGFORDEF"), parent)
{
    setObjectName(QStringLiteral("manPagForDefinicao"));
    Arq_Caminho = Edit(tsGeral, "Arq_Caminho", QStringLiteral("Caminho padrão para o arquivo"), "ARQ_CAMINHO");
    Arq_Caminho->OnExit = [this](QWidget*) { Arq_CaminhoExit(); };
    auto* grpArquivo = new QGroupBox(QStringLiteral(" Arquivo "), tsGeral);
    grpArquivo->setObjectName(QStringLiteral("grpArquivo"));
    Arq_Sequencia = Edit(grpArquivo, "Arq_Sequencia", QStringLiteral("Sequência Atual"), "ARQ_SEQUENCIA");
    auto* arquivo = new QVBoxLayout(grpArquivo);
    arquivo->setContentsMargins(8, 28, 8, 8);
    arquivo->addWidget(Arq_Sequencia);
    QGridLayout* geral = GradeGeral();
    geral->addWidget(Arq_Caminho, 2, 0, 1, 2);
    geral->addWidget(grpArquivo, 3, 0);
    geral->setRowStretch(4, 1);
}

TmanPagForDefinicao::~TmanPagForDefinicao() = default;

QString TmanPagForDefinicao::SqlContasVisiveis() const
{
    return QStringLiteral("SELECT * FROM VIEW_SELECAOCONTACORRENTE");
}

void TmanPagForDefinicao::Arq_CaminhoExit()
{
    if (m_perfil->State() != dsInsert && m_perfil->State() != dsEdit)
        return;
    TKxField* campo = m_perfil->FieldByName(QStringLiteral("ARQ_CAMINHO"));
    const QString caminho = campo->IsNull() ? QString() : campo->AsString();
    if (caminho.endsWith(u'/') || caminho.endsWith(u'\\'))
        campo->SetAsString(caminho.left(caminho.size() - 1));
}
