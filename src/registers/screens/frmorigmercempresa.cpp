#include "frmorigmercempresa.h"

#include "origmercempresa.h"
#include "produtodao.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxlocatecode.h"
#include "labeldbedit.h"

#include <QGridLayout>

TFrmOrigMercEmpresa::TFrmOrigMercEmpresa(QWidget* parent)
    : TFrmSubRegistroProduto(parent), m_origMerc(new TOrigMercEmpresa(this))
{
    setObjectName(QStringLiteral("FrmOrigMercEmpresa"));
    setWindowTitle(QStringLiteral("Origem de Mercadoria por Empresa"));
    DefineObjeto(m_origMerc);
    Origem = new TLabelDBComboBox(pnlDados);
    Origem->setObjectName(QStringLiteral("Origem"));
    Origem->SetCaption(QStringLiteral("Origem Mercadoria"));
    Origem->SetItems(TextosOrigem());
    QStringList chaves;
    for (int digito = 0; digito <= 8; ++digito)
        chaves << QString::number(digito);
    Origem->SetItemsKey(chaves);
    Origem->SetDataSource(DS);
    Origem->SetDataField(QStringLiteral("ORIGMERC"));
    Fk_Empresa = new TKxLocateCode(pnlDados);
    Fk_Empresa->setObjectName(QStringLiteral("Fk_Empresa"));
    Fk_Empresa->SetCaption(QStringLiteral("Empresa"));
    Fk_Empresa->LocateTable = QStringLiteral("ALLEMPRESAS");
    Fk_Empresa->SetLocateKeyField(QStringLiteral("PK_EMPRESAS"));
    Fk_Empresa->SetLocateSearchFields(QStringLiteral("NOMEEMPRESA"));
    Fk_Empresa->SetLocateDisplayField(QStringLiteral("NOMEEMPRESA"));
    Fk_Empresa->SetDataSource(DS);
    Fk_Empresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    Grade->addWidget(Origem, 0, 0, 1, 2);
    Grade->addWidget(Fk_Empresa, 1, 0, 1, 2);
    Grade->setColumnStretch(1, 1);
}

TFrmOrigMercEmpresa::~TFrmOrigMercEmpresa() = default;

QStringList TFrmOrigMercEmpresa::TextosOrigem()
{
    const QString textos[] = {
        QStringLiteral("Nacional"),
        QStringLiteral("Estrangeira Importação Direta"),
        QStringLiteral("Estrangeira Adquirida no Mercado Interno"),
        QStringLiteral("Nac. merc. ou bem com Conteúdo de Import. sup. a  40% (quarenta por cento)"),
        QStringLiteral("Nac. cuja prod. tenha sido feita em confor. com os proc. produtivos básicos, Decreto-Lei nº "
                       "288/67, nºs 8.248/91, 8.387/91, 10.176/01 e 11.484/07;"),
        QStringLiteral("Nac. mercadoria ou bem com Conteúdo de Import. inferior ou igual a 40%"),
        QStringLiteral("Estrangeira - Importação direta, sem similar nacional, constante em lista de Resolução CAMEX;"),
        QStringLiteral("Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista de "
                       "Resolução CAMEX.\"."),
        QStringLiteral("Nacional, Mercadoria ou Bem com conteudo de importaçao superior a 70%"),
    };
    QStringList lista;
    for (int digito = 0; digito <= 8; ++digito)
        lista << QString::number(digito) + QStringLiteral(" - ") + textos[digito];
    return lista;
}

void TFrmOrigMercEmpresa::Executa(const QString& produto, const QString& direitos)
{
    auto* tela = new TFrmOrigMercEmpresa();
    tela->SetProduto(produto);
    ExecutaTela(tela, direitos);
}

TSqlComando TFrmOrigMercEmpresa::Pesquisa() const
{
    return TProdutoDAO::SqlOrigemMercadoria(Produto());
}

void TFrmOrigMercEmpresa::NovaLinha()
{
    m_origMerc->SetFieldAsString(TOrigMercEmpresa::Fk_Produto, Produto());
}
