#include "frmprodutolote.h"

#include "fraprodutoloteregistro.h"

#include "produtolote.h"
#include "produtolotedao.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmprodutolote {

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo,
                     const QString& tabela, const QString& chave, const QString& busca, const QString& onde)
{
    auto* lc = new TKxLocateCode(pai);
    lc->setObjectName(QString::fromLatin1(nome));
    lc->SetCaption(rotulo);
    lc->LocateTable = tabela;
    lc->SetLocateKeyField(chave);
    lc->SetLocateSearchFields(busca);
    if (!onde.isEmpty())
        lc->SetLocateWhere(onde);
    lc->SetDataSource(ds);
    lc->SetDataField(QString::fromLatin1(campo));
    return lc;
}

} // namespace frmprodutolote

namespace fpl = frmprodutolote;

TfrmProdutoLote::TfrmProdutoLote(QWidget* parent) : TfrmPadraoBusiness(parent), m_lote(new TProdutoLote(this))
{
    setObjectName(QStringLiteral("frmProdutoLote"));
    SetCaption(QStringLiteral("Lote de produto"));
    LookUpForm->ReturnFromField = QStringLiteral("codigo");
    LookUpForm->SetSQL({TProdutoLoteDAO::SQLListaLotes().Sql});

    auto* pagina = new QVBoxLayout(KxPagDados);
    grpLote = new QGroupBox(QStringLiteral(" Lote "), KxPagDados);
    grpLote->setObjectName(QStringLiteral("grpLote"));
    auto* grade = new QGridLayout(grpLote);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(20);
    auto edit = [this](const char* nome, const QString& rotulo, const char* campo) {
        auto* e = new TKxDBEdit(grpLote);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(rotulo);
        e->SetDataSource(DS);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    FK_PRODUTO = fpl::Busca(grpLote, DS, "FK_PRODUTO", QStringLiteral("Produto"), "FK_PRODUTO", QStringLiteral("FatProduto"),
                       QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("PRODATIVO='1'"));
    FK_CLIFOR = fpl::Busca(grpLote, DS, "FK_CLIFOR", QStringLiteral("Fornecedor"), "FK_CLIFOR", QStringLiteral("AllCliFor"),
                      QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"),
                      QStringLiteral("Fornecedor = '1' and  Situacao = 'A'"));
    serieInicial = edit("serieInicial", QString::fromUtf8("Número série inicial"), "SERIEINICIAL");
    serieFinal = edit("serieFinal", QString::fromUtf8("Número série final"), "SERIEFINAL");
    dataEntrada = edit("dataEntrada", QStringLiteral("Data entrada"), "DATAENTRADA");
    fk_produtoLoteStatus = fpl::Busca(grpLote, DS, "fk_produtoLoteStatus", QStringLiteral("Status"), "FK_PRODUTOLOTESTATUS",
                                 QStringLiteral("produtoLoteStatus"), QStringLiteral("PK_PRODUTOLOTESTATUS"),
                                 QStringLiteral("DESCRICAO"), QString());
    notaEntrada = edit("notaEntrada", QStringLiteral("Nota entrada"), "NOTAENTRADA");
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 3);
    grade->addWidget(FK_CLIFOR, 1, 0, 1, 3);
    grade->addWidget(serieInicial, 2, 0);
    grade->addWidget(serieFinal, 2, 1);
    grade->addWidget(dataEntrada, 2, 2);
    grade->addWidget(fk_produtoLoteStatus, 3, 0, 1, 2);
    grade->addWidget(notaEntrada, 3, 2);
    pagina->addWidget(grpLote);

    pgLote = new QTabWidget(KxPagDados);
    pgLote->setObjectName(QStringLiteral("pgLote"));
    auto* lote = new QWidget(pgLote);
    lote->setObjectName(QStringLiteral("tsLote"));
    lote->setLayout(new QVBoxLayout);
    lote->layout()->setContentsMargins(0, 0, 0, 0);
    fraRegistros = new TfraProdutoLoteRegistro(lote);
    pgLote->addTab(lote, QStringLiteral("Lote"));
    pagina->addWidget(pgLote, 1);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TfrmProdutoLote::~TfrmProdutoLote()
{
    DS->OnStateChange = nullptr;
}

void TfrmProdutoLote::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_lote);
    // Lots are never deleted from here.
    PermiteExcluir = false;
    fraRegistros->SetBusiness(m_lote->GetRegistros(), BusinessDataSet());
}

void TfrmProdutoLote::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        LookUpForm->SetSQL({TProdutoLoteDAO::SQLListaLotes().Sql});
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TfrmProdutoLote::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    grpLote->setEnabled(editando);
    if (editando && FK_PRODUTO->isVisible())
        FK_PRODUTO->setFocus();
}
