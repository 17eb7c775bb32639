#include "frmmancontrolelote.h"

#include "mancontrolelote.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFrmManControleLote::TFrmManControleLote(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_lote(std::make_unique<TManControleLote>())
{
    setObjectName(QStringLiteral("frmManControleLote"));
    SetCaption(QStringLiteral("Manutenção de Número de Lote"));
    LookUpForm->ReturnFromField = QStringLiteral("pk_ProdCtrlLote");
    LookUpForm->SetSQL({QStringLiteral("select c.pk_prodctrllote, c.numerolote, c.numloteinterno, c.fk_produto as produto, "
                                       "c.fk_localestoque as LocalEstoque, c.datagarantia from FatProdCtrlLote c")});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    const auto edit = [this](const char* nome, const QString& caption, const QString& campo) {
        auto* e = new TLabelDBEdit(pnlDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(DS);
        e->SetDataField(campo);
        return e;
    };
    const auto localiza = [this](const char* nome, const QString& caption, const QString& tabela, const QString& chave,
                                 const QString& exibe, const QString& campo) {
        auto* l = new TKxLocateCode(pnlDados);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(caption);
        l->LocateTable = tabela;
        l->SetLocateKeyField(chave);
        l->SetLocateDisplayField(exibe);
        l->SetLocateSearchFields(exibe);
        l->SetDataSource(DS);
        l->SetDataField(campo);
        l->setFixedWidth(110);
        l->SetWidthSubEdit(200);
        return l;
    };
    edtCodigo = new TKxDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(DS);
    edtCodigo->SetDataField(QStringLiteral("PK_PRODCTRLLOTE"));
    edtCodigo->SetReadOnly(true);  // generated
    edtCodigo->setMaximumWidth(100);
    edtNumeroLote = edit("edtNumeroLote", QStringLiteral("Número do Lote"), QStringLiteral("NUMEROLOTE"));
    edtDataGarantia = edit("edtDataGarantia", QStringLiteral("Data de Garantia"), QStringLiteral("DATAGARANTIA"));
    edtTipoEmbalagem = edit("edtTipoEmbalagem", QStringLiteral("Tipo Embalagem"), QStringLiteral("TIPOEMBALAGEM"));
    edtClassificacao = edit("edtClassificacao", QStringLiteral("Classificação"), QStringLiteral("CLASSIFICACAO"));
    lcFornecedor = localiza("lcFornecedor", QStringLiteral("Fornecedor"), QStringLiteral("AllCliFor"),
                            QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"), QStringLiteral("FK_CLIFOR"));
    lcFornecedor->SetLocateSearchFields(QStringLiteral("NOME;CPF"));
    lcFornecedor->SetLocateWhere(QStringLiteral("Fornecedor = '1' and  Situacao = 'A'"));
    edtInterno = edit("edtInterno", QStringLiteral("Interno"), QStringLiteral("NUMLOTEINTERNO"));
    edtObservacao = edit("edtObservacao", QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"));
    edtDataEntrada = edit("edtDataEntrada", QStringLiteral("Data Entrada"), QStringLiteral("DATAENTRADA"));
    edtValorOriginal = edit("edtValorOriginal", QStringLiteral("Valor Original"), QStringLiteral("VALORORIGINAL"));
    edtValorMensal = edit("edtValorMensal", QStringLiteral("Valor Mensal"), QStringLiteral("VALORMENSAL"));
    edtValorResidual = edit("edtValorResidual", QStringLiteral("Valor Residual"), QStringLiteral("VALORRESIDUAL"));
    ckbDefinidoManual = new TLabelDbCheckBox(pnlDados);
    ckbDefinidoManual->setObjectName(QStringLiteral("ckbDefinidoManual"));
    ckbDefinidoManual->setText(QStringLiteral("Definido manualmente"));
    ckbDefinidoManual->SetValueChecked(QStringLiteral("1"));
    ckbDefinidoManual->SetValueUnchecked(QStringLiteral("0"));
    ckbDefinidoManual->SetDataSource(DS);
    ckbDefinidoManual->SetDataField(QStringLiteral("DEFINIDOMANUAL"));
    edtDataBaixa = edit("edtDataBaixa", QStringLiteral("Data Baixa"), QStringLiteral("DATABAIXA"));
    edtDtInicioDeprec = edit("edtDtInicioDeprec", QStringLiteral("Data Inic. Deprec."), QStringLiteral("DTINICIODEPREC"));
    edtCtaContabil = edit("edtCtaContabil", QStringLiteral("Conta Contábil"), QStringLiteral("CTACONTABIL"));
    lcProduto = localiza("lcProduto", QStringLiteral("Produto"), QStringLiteral("FatProduto"),
                         QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("FK_PRODUTO"));
    lcProduto->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    lcLocalEstoque = localiza("lcLocalEstoque", QStringLiteral("Local de Estoque"), QStringLiteral("FatLocalEstoque"),
                              QStringLiteral("PK_LOCALESTOQUE"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("FK_LOCALESTOQUE"));
    edtQuantidade = edit("edtQuantidade", QStringLiteral("Quantidade"), QStringLiteral("QTDEDISPONIVEL"));

    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtNumeroLote, 0, 1, 1, 2);
    grade->addWidget(edtInterno, 0, 3);
    const auto comDescricao = [grade](TKxLocateCode* busca, int linha, int coluna) {
        auto* caixa = new QHBoxLayout;
        caixa->addWidget(busca);
        caixa->addSpacing(224);
        caixa->addStretch(1);
        grade->addLayout(caixa, linha, coluna, 1, 2);
    };
    comDescricao(lcProduto, 1, 0);
    comDescricao(lcLocalEstoque, 1, 2);
    grade->addWidget(edtQuantidade, 2, 0);
    grade->addWidget(edtDataGarantia, 2, 1);
    grade->addWidget(edtTipoEmbalagem, 2, 2);
    grade->addWidget(edtClassificacao, 2, 3);
    comDescricao(lcFornecedor, 3, 0);
    grade->addWidget(edtDataEntrada, 3, 2);
    grade->addWidget(edtCtaContabil, 3, 3);
    grade->addWidget(edtValorOriginal, 4, 0);
    grade->addWidget(edtValorMensal, 4, 1);
    grade->addWidget(edtValorResidual, 4, 2);
    grade->addWidget(ckbDefinidoManual, 4, 3);
    grade->addWidget(edtDataBaixa, 5, 0);
    grade->addWidget(edtDtInicioDeprec, 5, 1);
    grade->addWidget(edtObservacao, 5, 2, 1, 2);
    for (int coluna = 0; coluna < 4; ++coluna)
        grade->setColumnStretch(coluna, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmManControleLote::~TFrmManControleLote()
{
    DS->OnStateChange = nullptr;
}

void TFrmManControleLote::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_lote.get());
}

void TFrmManControleLote::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TFrmManControleLote::DSStateChange()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    // Product, place and quantity are set once, when the lot is made.
    for (QWidget* controle : std::initializer_list<QWidget*>{edtCodigo, lcProduto, lcLocalEstoque, edtQuantidade})
        controle->setEnabled(state == dsInsert);
}
