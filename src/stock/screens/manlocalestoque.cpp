#include "manlocalestoque.h"

#include "frmadicprodutolocalestoque.h"

#include "dm.h"
#include "dmcom.h"
#include "dmestoq.h"
#include "dmprod.h"
#include "empresa.h"
#include "errormanagehandle.h"
#include "estoque.h"
#include "formlauncher.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "localestoque.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace manlocalestoque {

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

int EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

TKxConnection* ConexaoDe(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

void Maiusculas(TKxClientDataSet* dataSet, const QString& campo)
{
    TKxField* field = dataSet->FieldByName(campo);
    if (field->IsNull())
        return;
    const QString maiuscula = field->AsString().toUpper();
    if (field->AsString() != maiuscula)
        field->SetAsString(maiuscula);
}

// A code look-up shows the found description in an edit of its own at its
// right, outside its geometry: the row keeps that room free.
void ComDescricao(QHBoxLayout* linha, TKxLocateCode* busca, int largura, int larguraDescricao)
{
    busca->setFixedWidth(largura);
    busca->SetWidthSubEdit(larguraDescricao);
    linha->addWidget(busca);
    linha->addSpacing(larguraDescricao + 24);
}

QString SimNao(const QString& valor)
{
    return valor == QLatin1String("1") ? QStringLiteral("Sim") : QStringLiteral("Não");
}

}  // namespace manlocalestoque

TManLocalEstoque::TManLocalEstoque(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manlocalestoque;
    setObjectName(QStringLiteral("ManLocalEstoque"));
    SetCaption(QStringLiteral("Locais de Estoque"));

    qFatLocalEstoque = DmEstoq()->qFatLocalEstoque;
    qFatLocalEstProd = DmEstoq()->qFatLocalEstProd;

    // Search page: the places of every company, handing back their code.
    lkfLocalEstoque = new TLookUpForm(KxPagPesquisa);
    lkfLocalEstoque->setObjectName(QStringLiteral("lkfLocalEstoque"));
    lkfLocalEstoque->Title = QStringLiteral("Pesquisar ...");
    lkfLocalEstoque->SetSQL({QStringLiteral("SELECT PK_LOCALESTOQUE AS CODIGO, DESCRICAO, FK_EMPRESAS AS EMPRESA "
                                            "FROM FATLOCALESTOQUE")});
    lkfLocalEstoque->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,EMPRESA");
    lkfLocalEstoque->TitulosColunas =
        QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\",EMPRESA\"Empresa\"");
    lkfLocalEstoque->ReturnFromField = QStringLiteral("CODIGO");
    lkfLocalEstoque->AgregateForm = true;
    lkfLocalEstoque->AutoExec = true;
    lkfLocalEstoque->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfLocalEstoque);

    CriaCabecalho();
    CriaProdutos();
}

TManLocalEstoque::~TManLocalEstoque() = default;

void TManLocalEstoque::CriaCabecalho()
{
    using namespace manlocalestoque;
    TKxDataSource* ds = DmEstoq()->dsFatLocalEstoque;
    pnlCabecalho = new QWidget(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grid = new QGridLayout(pnlCabecalho);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 4);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlCabecalho);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    auto check = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* c = new TLabelDbCheckBox(pnlCabecalho);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(field);
        return c;
    };
    auto combo = [this, ds](const char* name, const QString& caption, const QString& field, const QStringList& itens) {
        auto* c = new TLabelDBComboBox(pnlCabecalho);
        c->setObjectName(QString::fromLatin1(name));
        c->SetCaption(caption);
        QStringList chaves;
        for (int i = 0; i < itens.size(); ++i)
            chaves << QString::number(i);
        c->SetItemsKey(chaves);
        c->SetItems(itens);
        c->SetDataSource(ds);
        c->SetDataField(field);
        return c;
    };
    // The code look-ups share one row of their own.
    auto* buscas = new QWidget(pnlCabecalho);
    buscas->setObjectName(QStringLiteral("pnlBuscas"));
    auto localiza = [buscas, ds](const char* name, const QString& caption, const QString& table, const QString& key,
                               const QString& field) {
        auto* l = new TKxLocateCode(buscas);
        l->setObjectName(QString::fromLatin1(name));
        l->SetCaption(caption);
        l->LocateTable = table;
        l->SetLocateKeyField(key);
        l->SetLocateDisplayField(table == QLatin1String("ALLCLIFOR") ? QStringLiteral("NOME")
                                                                     : QStringLiteral("DESCRICAO"));
        l->SetLocateSearchFields(l->LocateDisplayField());
        l->SetDataSource(ds);
        l->SetDataField(field);
        return l;
    };

    ldbPK_LocalEstoque = edit("ldbPK_LocalEstoque", QStringLiteral("Código"), QStringLiteral("PK_LOCALESTOQUE"));
    ldbPK_LocalEstoque->setMaxLength(9);
    ldbDescricao = edit("ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ldbDescricao->setMaxLength(60);
    ldbFK_Empresas = new TLabelDBLookupCmb(pnlCabecalho);
    ldbFK_Empresas->setObjectName(QStringLiteral("ldbFK_Empresas"));
    ldbFK_Empresas->SetCaption(QStringLiteral("Empresa"));
    ldbFK_Empresas->KeyField = QStringLiteral("PK_EMPRESAS");
    ldbFK_Empresas->ListField = QStringLiteral("NOMEEMPRESA");
    ldbFK_Empresas->SetListSource(DmCom()->DsSelEmpresa);
    ldbFK_Empresas->SetDataSource(ds);
    ldbFK_Empresas->SetDataField(QStringLiteral("FK_EMPRESAS"));
    ldbCompoeSaldoFisico =
        check("ldbCompoeSaldoFisico", QStringLiteral("Compõe saldo físico"), QStringLiteral("COMPOESALDOFISICO"));
    ldbVisualizaNaInfProduto = check("ldbVisualizaNaInfProduto", QStringLiteral("Visualiza na Inf. do Produto"),
                                     QStringLiteral("VISUALIZANAINFPRODUTO"));
    ldbEnviaMsgEstqMinimo = check("ldbEnviaMsgEstqMinimo", QStringLiteral("Envia Alerta Estoque Mínimo"),
                                  QStringLiteral("ENVIAMSGESTQMINIMO"));
    cbPosseProduto = combo("cbPosseProduto", QStringLiteral("Posse do Produto"), QStringLiteral("POSSEPRODUTO"),
                           {QStringLiteral("0-ITEM DE PROPRIEDADE DO INFORMANTE EM SEU PODER"),
                            QStringLiteral("1-ITEM DE PROPRIEDADE DO INFORMANTE EM POSSE DE TERCEIROS"),
                            QStringLiteral("2-ITEM DE PROPRIEDADE DE TERCEIROS EM POSSE DO INFORMANTE")});
    lcFK_CliFor = localiza("lcFK_CliFor", QStringLiteral("Cliente"), QStringLiteral("ALLCLIFOR"),
                           QStringLiteral("PK_CLIFOR"), QStringLiteral("FK_CLIFOR"));
    lcFK_CliFor->SetLocateWhere(QStringLiteral("SITUACAO='A'"));
    cbTipoLocal = combo("cbTipoLocal", QStringLiteral("Tipo"), QStringLiteral("TIPOLOCAL"),
                        {QStringLiteral("0-DEPÓSITO"), QStringLiteral("1-PDR"), QStringLiteral("2-ARMAZEM GERAL"),
                         QStringLiteral("3-PDR PRÓPRIO"), QStringLiteral("4-OPER. LOGISTICO"), QStringLiteral("5-WIP"),
                         QStringLiteral("6-OUTROS")});
    lcFK_Regiao = localiza("lcFK_Regiao", QStringLiteral("Região"), QStringLiteral("FATREGIAO"),
                           QStringLiteral("PK_REGIAO"), QStringLiteral("FK_REGIAO"));
    ldbEnderecoLocEst = edit("ldbEnderecoLocEst", QStringLiteral("Endereço"), QStringLiteral("ENDERECOLOCEST"));
    ldbEnderecoLocEst->setMaxLength(200);
    ldbReferencia = edit("ldbReferencia", QStringLiteral("Referência"), QStringLiteral("REFERENCIA"));
    ldbReferencia->setMaxLength(60);
    lcFK_Cluster = localiza("lcFK_Cluster", QStringLiteral("Cluster"), QStringLiteral("FATREGIAO"),
                            QStringLiteral("PK_REGIAO"), QStringLiteral("FK_CLUSTER"));
    lcFK_Cluster->SetLocateWhere(QStringLiteral("CLUSTER = '1'"));

    grid->addWidget(ldbPK_LocalEstoque, 0, 0);
    grid->addWidget(ldbDescricao, 0, 1, 1, 2);
    grid->addWidget(ldbFK_Empresas, 0, 3);
    grid->addWidget(ldbCompoeSaldoFisico, 1, 0);
    grid->addWidget(ldbVisualizaNaInfProduto, 1, 1);
    grid->addWidget(ldbEnviaMsgEstqMinimo, 1, 2);
    grid->addWidget(cbPosseProduto, 2, 0, 1, 2);
    grid->addWidget(cbTipoLocal, 2, 2);
    grid->addWidget(ldbReferencia, 2, 3);
    grid->addWidget(ldbEnderecoLocEst, 3, 0, 1, 4);
    auto* linha = new QHBoxLayout(buscas);
    // Room above for the captions and beside each code for its description.
    linha->setContentsMargins(0, 20, 0, 0);
    for (TKxLocateCode* busca : {lcFK_CliFor, lcFK_Regiao, lcFK_Cluster}) {
        ComDescricao(linha, busca, 80, 170);
    }
    linha->addStretch(1);
    buscas->setMinimumHeight(lcFK_CliFor->sizeHint().height() + 26);
    grid->addWidget(buscas, 4, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlCabecalho);

    // A code typed for a new place must not name another one; the database
    // key still guards the insert.
    ldbPK_LocalEstoque->OnExit = [this](QWidget*) {
        if (qFatLocalEstoque->State() == dsInsert && CodigoRepetido())
            throw EKxAbort();
    };
}

void TManLocalEstoque::CriaProdutos()
{
    using namespace manlocalestoque;
    TKxDataSource* ds = DmEstoq()->dsFatLocalEstProd;
    pgcProdutos = new QTabWidget(KxPagDados);
    pgcProdutos->setObjectName(QStringLiteral("pgcProdutos"));
    auto* page = new QWidget(pgcProdutos);
    page->setObjectName(QStringLiteral("tsProdutos"));
    pgcProdutos->addTab(page, QStringLiteral("Produtos"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 4, 12, 12);

    auto* barra = new QHBoxLayout;
    tnProduto = new TToolNavigator(page);
    tnProduto->setObjectName(QStringLiteral("tnProduto"));
    tnProduto->SetKxDataSet(qFatLocalEstProd);
    // Products change only while their place is being inserted or edited.
    tnProduto->SetDataSetDBMestre(qFatLocalEstoque);
    tnProduto->OnBeforeManagerRec = [this](int operation, bool& trap) { tnProdutoBeforeManagerRec(operation, trap); };
    tnProduto->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnProdutoAfterManagerRec(operation, erroTrans);
    };
    barra->addWidget(tnProduto, 1);
    btnAdicionarVarios = new QPushButton(QStringLiteral("Adicionar Vários Produtos"), page);
    btnAdicionarVarios->setObjectName(QStringLiteral("btnAdicionarVarios"));
    btnAdicionarVarios->setAutoDefault(false);
    btnAdicionarVarios->setEnabled(false);
    connect(btnAdicionarVarios, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            AdicionaVariosProdutos();
        });
    });
    barra->addWidget(btnAdicionarVarios);
    // The caption sits at the edit's left, outside it.
    barra->addSpacing(120);
    edLocalizarProduto = new TKxEdit(page);
    edLocalizarProduto->setObjectName(QStringLiteral("edLocalizarProduto"));
    edLocalizarProduto->SetCaption(QStringLiteral("Localizar Produto"));
    edLocalizarProduto->SetCaptionPosition(lpLeft);
    edLocalizarProduto->setFixedWidth(150);
    edLocalizarProduto->OnExit = [this](QWidget*) { LocalizaProduto(); };
    barra->addWidget(edLocalizarProduto);
    btnLocalizarProduto = new QToolButton(page);
    btnLocalizarProduto->setObjectName(QStringLiteral("btnLocalizarProduto"));
    btnLocalizarProduto->setText(QStringLiteral("..."));
    connect(btnLocalizarProduto, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            LocalizaProduto();
        });
    });
    barra->addWidget(btnLocalizarProduto);
    layout->addLayout(barra);

    grpDados = new QGroupBox(QStringLiteral("Dados"), page);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* row = new QHBoxLayout(grpDados);
    row->setContentsMargins(12, 28, 12, 12);
    lcFK_Produto = new TKxLocateCode(grpDados);
    lcFK_Produto->setObjectName(QStringLiteral("lcFK_Produto"));
    lcFK_Produto->SetCaption(QStringLiteral("Produto"));
    lcFK_Produto->LocateTable = QStringLiteral("FATPRODUTO");
    lcFK_Produto->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    lcFK_Produto->SetLocateDisplayField(QStringLiteral("DESCRICAORED"));
    lcFK_Produto->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    lcFK_Produto->LocateListFields = QStringLiteral("DESCRICAO, DESCRICAORED");
    lcFK_Produto->SetDataSource(ds);
    lcFK_Produto->SetDataField(QStringLiteral("FK_PRODUTO"));
    ldbEnderecoFisico = new TLabelDBEdit(grpDados);
    ldbEnderecoFisico->setObjectName(QStringLiteral("ldbEnderecoFisico"));
    ldbEnderecoFisico->SetCaption(QStringLiteral("Endereço Fisico"));
    ldbEnderecoFisico->SetDataSource(ds);
    ldbEnderecoFisico->SetDataField(QStringLiteral("ENDERECOFISICO"));
    ldbEnderecoFisico->setMaxLength(60);
    auto check = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* c = new TLabelDbCheckBox(grpDados);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(field);
        return c;
    };
    ldbEstoqueDefault = check("ldbEstoqueDefault", QStringLiteral("Default"), QStringLiteral("ESTOQUEDEFAULT"));
    ldbAtivo = check("ldbAtivo", QStringLiteral("Ativo"), QStringLiteral("ATIVO"));
    ComDescricao(row, lcFK_Produto, 110, 240);
    row->addWidget(ldbEnderecoFisico, 1);
    row->addWidget(ldbEstoqueDefault);
    row->addWidget(ldbAtivo);
    layout->addWidget(grpDados);

    KxDbGrid1 = new TKxDbGrid(page);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    KxDbGrid1->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 360),
                            coluna(QStringLiteral("ENDERECOFISICO"), QStringLiteral("Endereço Fisico"), 180),
                            coluna(QStringLiteral("ESTOQUEDEFAULT"), QStringLiteral("Default"), 70),
                            coluna(QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 70)};
    KxDbGrid1->ColumnsChanged();
    KxDbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KxDbGrid1->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field)
            return;
        const QString nome = field->FieldName().toUpper();
        if (nome == QLatin1String("FK_PRODUTO")) {
            const QString produto = text.trimmed();
            text = produto.isEmpty() ? QString() : produto + QStringLiteral(" - ") + DescricaoProduto(produto);
        } else if (nome == QLatin1String("ESTOQUEDEFAULT") || nome == QLatin1String("ATIVO")) {
            text = SimNao(text.trimmed());
        }
    };
    layout->addWidget(KxDbGrid1, 1);

    if (QVBoxLayout* pageLayout = KxLayoutDaPagina(KxPagDados))
        pageLayout->addWidget(pgcProdutos, 1);
}

QString TManLocalEstoque::DescricaoProduto(const QString& produto)
{
    const auto lido = m_produtos.constFind(produto);
    if (lido != m_produtos.constEnd())
        return lido.value();
    QString descricao;
    const QVariant achado =
        KxLocateInfo(manlocalestoque::ConexaoDe(qFatLocalEstProd), QStringLiteral("FATPRODUTO"),
                     {QStringLiteral("PK_PRODUTO")}, {produto}, {QStringLiteral("DESCRICAORED")});
    if (!achado.isNull())
        descricao = achado.toList().value(0).toString().trimmed();
    m_produtos.insert(produto, descricao);
    return descricao;
}

void TManLocalEstoque::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatLocalEstoque);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlCabecalho->setEnabled(false);
    grpDados->setEnabled(false);
    // More fields than the base's size holds: the screen keeps its own.
    setFixedSize(sizeHint().expandedTo(QSize(900, 660)));
    if (TDM* dm = DM()) {
        lcFK_Produto->SetLocateAction(dm->FindAction(QStringLiteral("ACTCOMTABPROPRO")));
    }
}

void TManLocalEstoque::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            lkfLocalEstoque->Execute();
        });
    }
}

void TManLocalEstoque::FormDestroy()
{
    // The module's sets serve the next screen: none is left open here.
    AbreLocal(false);
    TFormPadraoSql::FormDestroy();
}

void TManLocalEstoque::closeEvent(QCloseEvent* event)
{
    if (PaginaDadosAtual() && !PermiteFechar()) {
        event->ignore();
        return;
    }
    AbreLocal(false);
    TFormPadraoSql::closeEvent(event);
}

QString TManLocalEstoque::ChaveEscolhida() const
{
    const QString key = lkfLocalEstoque->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManLocalEstoque::AbreLocal(bool abrir)
{
    using namespace manlocalestoque;
    TDmCom* dmCom = DmCom();
    if (abrir) {
        bool ok = false;
        const int chave = ChaveEscolhida().toInt(&ok);
        qFatLocalEstProd->Close();
        qFatLocalEstoque->Close();
        qFatLocalEstoque->SetParamByName(QStringLiteral("PK_LOCALESTOQUE"), ok ? chave : -1);
        qFatLocalEstoque->Open();
        qFatLocalEstProd->SetParamByName(QStringLiteral("PK_LOCALESTOQUE"), ok ? chave : -1);
        dmCom->qEmpresa->Close();
        dmCom->qEmpresa->SetParamByName(QStringLiteral("PK_EMPRESAS"), EmpresaDaSessao());
        m_produtos.clear();
    }
    SetDataSetsActive({dmCom->qSelEmpresa, dmCom->qEmpresa, DmProd()->qSelProduto, qFatLocalEstoque, qFatLocalEstProd},
                      abrir);
    if (abrir) {
        ldbFK_Empresas->ReloadList();
        pnlCabecalho->setEnabled(false);
        grpDados->setEnabled(false);
        btnAdicionarVarios->setEnabled(false);
        ldbPK_LocalEstoque->setEnabled(true);
        ldbFK_Empresas->setEnabled(true);
    }
}

void TManLocalEstoque::AbreProdutos(int local)
{
    qFatLocalEstProd->Close();
    qFatLocalEstProd->SetParamByName(QStringLiteral("PK_LOCALESTOQUE"), local);
    qFatLocalEstProd->Open();
    KxDbGrid1->Rebind();
}

void TManLocalEstoque::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagDados) {
        AbreLocal(true);
    } else {
        AbreLocal(false);
        if (lkfLocalEstoque->Form())
            lkfLocalEstoque->RefreshSearch();
    }
}

bool TManLocalEstoque::KxPageControlChanging()
{
    if (!TFormPadraoSql::KxPageControlChanging())
        return false;
    return !PaginaDadosAtual() || PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

int TManLocalEstoque::EmpresaDoLocal() const
{
    if (!qFatLocalEstoque->Active() || qFatLocalEstoque->IsEmpty())
        return 0;
    return qFatLocalEstoque->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger();
}

int TManLocalEstoque::CodigoDoLocal() const
{
    if (!qFatLocalEstoque->Active() || qFatLocalEstoque->IsEmpty())
        return 0;
    return qFatLocalEstoque->FieldByName(QStringLiteral("PK_LOCALESTOQUE"))->AsInteger();
}

bool TManLocalEstoque::CodigoRepetido()
{
    TKxField* codigo = qFatLocalEstoque->FieldByName(QStringLiteral("PK_LOCALESTOQUE"));
    if (codigo->IsNull())
        return false;
    if (!RecordExistsByValues(manlocalestoque::ConexaoDe(qFatLocalEstoque), QStringLiteral("FATLOCALESTOQUE"),
                              {QStringLiteral("PK_LOCALESTOQUE")}, {codigo->AsInteger()}))
        return false;
    Mensagem(QStringLiteral("Este código de estoque já existe."), 0);
    ldbPK_LocalEstoque->setFocus();
    return true;
}

bool TManLocalEstoque::ValidaDados(QObject* sender)
{
    const QList<QWidget*> obrigatorios{ldbFK_Empresas, ldbPK_LocalEstoque, ldbDescricao};
    auto* controle = qobject_cast<QWidget*>(sender);
    if (controle && !obrigatorios.contains(controle))
        controle = nullptr;  // a navigator, or another control: every field
    try {
        CheckRequiredControls(obrigatorios, controle);
    } catch (const EKxAbort&) {
        return false;
    }
    return true;
}

bool TManLocalEstoque::ValidaDadosProdutos()
{
    try {
        CheckRequiredControls({lcFK_Produto});
    } catch (const EKxAbort&) {
        return false;
    }
    return true;
}

void TManLocalEstoque::TiraRetrato()
{
    // Taken before the operation: for an edit, the current row is the one
    // being changed and stays out of the picture.
    m_retrato.clear();
    if (!qFatLocalEstProd->Active())
        return;
    const int produto = qFatLocalEstProd->FieldByName(QStringLiteral("FK_PRODUTO"))->Index();
    const TKxBookmark atual = qFatLocalEstProd->GetBookmark();
    const bool editando = tnProduto->UltimaOperacao() == kxNavEditar;
    for (int row = 0; row < qFatLocalEstProd->RecordCount(); ++row) {
        if (editando && qFatLocalEstProd->BookmarkAt(row) == atual)
            continue;
        const QString codigo = qFatLocalEstProd->ValueAt(row, produto).toString().trimmed();
        if (!codigo.isEmpty())
            m_retrato.insert(codigo);
    }
}

bool TManLocalEstoque::ProdutoNoLocal(const QString& produto) const
{
    return m_retrato.contains(produto.trimmed());
}

bool TManLocalEstoque::ValidaLinhaProduto()
{
    TKxField* produto = qFatLocalEstProd->FieldByName(QStringLiteral("FK_PRODUTO"));
    if (!produto->IsNull() && ProdutoNoLocal(produto->AsString())) {
        Mensagem(QStringLiteral("Produto já existe neste local de estoque, verifique."), 0);
        lcFK_Produto->setFocus();
        return false;
    }
    if (!ValidaDadosProdutos())
        return false;
    const int local = CodigoDoLocal();
    if (qFatLocalEstProd->FieldByName(QStringLiteral("ESTOQUEDEFAULT"))->AsString().trimmed() == QLatin1String("1") &&
        TLocalEstoque::OutroEstoquePadrao(produto->AsString(), EmpresaDoLocal(), local) != 0) {
        Mensagem(TLocalEstoque::MensagemEstoquePadrao(), 0);
        ldbEstoqueDefault->setFocus();
        return false;
    }
    // The row belongs to the place as it is now, whenever its code was typed.
    TKxField* link = qFatLocalEstProd->FieldByName(QStringLiteral("FK_LOCALESTOQUE"));
    if (local != 0 && link->AsInteger() != local)
        link->SetAsInteger(local);
    manlocalestoque::Maiusculas(qFatLocalEstProd, QStringLiteral("ENDERECOFISICO"));
    return true;
}

bool TManLocalEstoque::ValidaEstoquesPadrao()
{
    if (!qFatLocalEstProd->Active())
        return true;
    const int produto = qFatLocalEstProd->FieldByName(QStringLiteral("FK_PRODUTO"))->Index();
    const int padrao = qFatLocalEstProd->FieldByName(QStringLiteral("ESTOQUEDEFAULT"))->Index();
    const int empresa = EmpresaDoLocal();
    const int local = CodigoDoLocal();
    for (int row = 0; row < qFatLocalEstProd->RecordCount(); ++row) {
        if (qFatLocalEstProd->ValueAt(row, padrao).toString().trimmed() != QLatin1String("1"))
            continue;
        if (TLocalEstoque::OutroEstoquePadrao(qFatLocalEstProd->ValueAt(row, produto).toString(), empresa, local) != 0) {
            qFatLocalEstProd->GotoBookmark(qFatLocalEstProd->BookmarkAt(row));
            Mensagem(TLocalEstoque::MensagemEstoquePadrao(), 0);
            return false;
        }
    }
    return true;
}

void TManLocalEstoque::MaiusculasLocal()
{
    for (const char* campo : {"DESCRICAO", "ENDERECOLOCEST", "REFERENCIA"})
        manlocalestoque::Maiusculas(qFatLocalEstoque, QString::fromLatin1(campo));
}

void TManLocalEstoque::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlCabecalho->setEnabled(true);
        break;
    case kxNavDeletar:
        // Any movement at the place keeps it, whichever product moved.
        if (TLocalEstoque::ExisteMovimento(CodigoDoLocal())) {
            Mensagem(TLocalEstoque::MensagemExclusaoLocal(), 1);
            trap = false;
            break;
        }
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaDados(ToolNavigator1);
        if (!trap)
            break;
        if (qFatLocalEstoque->State() == dsInsert && CodigoRepetido()) {
            trap = false;
            break;
        }
        trap = ValidaEstoquesPadrao();
        if (trap)
            MaiusculasLocal();
        break;
    default:
        break;
    }
}

void TManLocalEstoque::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manlocalestoque;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        pnlCabecalho->setEnabled(true);
        qFatLocalEstoque->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(EmpresaDaSessao());
        // As the table's defaults: the place counts in the balance, shows
        // and alerts, and the goods are the company's own in its hands.
        for (const char* campo : {"COMPOESALDOFISICO", "VISUALIZANAINFPRODUTO", "ENVIAMSGESTQMINIMO"})
            qFatLocalEstoque->FieldByName(QString::fromLatin1(campo))->SetAsString(QStringLiteral("1"));
        qFatLocalEstoque->FieldByName(QStringLiteral("POSSEPRODUTO"))->SetAsString(QStringLiteral("0"));
        ldbPK_LocalEstoque->setEnabled(true);
        ldbPK_LocalEstoque->setFocus();
        break;
    case kxNavEditar:
        pnlCabecalho->setEnabled(true);
        ldbPK_LocalEstoque->setEnabled(false);
        ldbFK_Empresas->setEnabled(false);
        ldbDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        {
            TKxConnection* connection = ConexaoDe(qFatLocalEstoque);
            if (connection->InTransaction())
                connection->Commit();
        }
        AbreProdutos(operation == kxNavGravar ? CodigoDoLocal() : 0);
        ldbPK_LocalEstoque->setEnabled(true);
        ldbFK_Empresas->setEnabled(true);
        pnlCabecalho->setEnabled(false);
        break;
    case kxNavCancelar:
        AbreProdutos(CodigoDoLocal());
        ldbPK_LocalEstoque->setEnabled(true);
        ldbFK_Empresas->setEnabled(true);
        pnlCabecalho->setEnabled(false);
        break;
    default:
        break;
    }
    grpDados->setEnabled(Editando(qFatLocalEstProd));
    btnAdicionarVarios->setEnabled(false);
}

void TManLocalEstoque::tnProdutoBeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        TiraRetrato();
        break;
    case kxNavDeletar: {
        const QString produto = qFatLocalEstProd->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString();
        if (TEstoque::ExisteMovimento(CodigoDoLocal(), produto)) {
            Mensagem(TLocalEstoque::MensagemExclusaoProduto(), 1);
            trap = false;
            break;
        }
        trap = ConfirmaExclusao();
        break;
    }
    case kxNavGravar:
        trap = ValidaLinhaProduto();
        break;
    default:
        break;
    }
}

void TManLocalEstoque::tnProdutoAfterManagerRec(int operation, bool)
{
    using namespace manlocalestoque;
    switch (operation) {
    case kxNavNovo:
        grpDados->setEnabled(true);
        qFatLocalEstProd->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(EmpresaDoLocal());
        qFatLocalEstProd->FieldByName(QStringLiteral("ESTOQUEDEFAULT"))->SetAsString(QStringLiteral("0"));
        qFatLocalEstProd->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        lcFK_Produto->setEnabled(true);
        lcFK_Produto->setFocus();
        break;
    case kxNavEditar:
        grpDados->setEnabled(true);
        lcFK_Produto->setEnabled(false);
        ldbEnderecoFisico->setFocus();
        break;
    default:
        grpDados->setEnabled(Editando(qFatLocalEstProd));
        lcFK_Produto->setEnabled(true);
        break;
    }
    btnAdicionarVarios->setEnabled(operation == kxNavNovo && qFatLocalEstProd->State() == dsInsert);
    KxDbGrid1->setEnabled(!Editando(qFatLocalEstProd));
}

void TManLocalEstoque::AdicionaVariosProdutos()
{
    if (qFatLocalEstProd->State() != dsInsert)
        return;
    TKxDataSet* lista = DmProd()->qSelProduto;
    if (!lista->Active())
        lista->Open();
    QStringList produtos;
    {
        TFrmAdicProdutoLocalEstoque form(this);
        form.CreateForm();
        if (KxExecModal(&form) == QDialog::Accepted)
            produtos = form.ProdutosSelecionados();
        form.DestroyForm();
    }
    if (produtos.isEmpty())
        return;
    btnAdicionarVarios->setEnabled(false);
    const int empresa = EmpresaDoLocal();
    for (int i = 0; i < produtos.size(); ++i) {
        const QString& produto = produtos.at(i);
        lista->Locate(QStringLiteral("PK_PRODUTO"), produto);
        if (i > 0)
            qFatLocalEstProd->Append();
        qFatLocalEstProd->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(produto);
        qFatLocalEstProd->FieldByName(QStringLiteral("ESTOQUEDEFAULT"))->SetAsString(QStringLiteral("0"));
        qFatLocalEstProd->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(empresa);
        qFatLocalEstProd->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        if (i == produtos.size() - 1) {
            // The last goes through the navigator, as a row typed by hand.
            tnProduto->ButtonClick(nbGravar);
            break;
        }
        // Every row passes the same checks: one product already at the place
        // stops the adding there, its row left for the user to change.
        if (!ValidaLinhaProduto())
            return;
        qFatLocalEstProd->Post();
        m_retrato.insert(produto.trimmed());
    }
}

void TManLocalEstoque::LocalizaProduto()
{
    if (ToolNavigator1->UltimaOperacao() == kxNavCancelar)
        return;
    const QString texto = edLocalizarProduto->text().trimmed();
    if (texto.isEmpty() || !qFatLocalEstProd->Active())
        return;
    if (manlocalestoque::Editando(qFatLocalEstProd) || qFatLocalEstProd->Locate(QStringLiteral("FK_PRODUTO"), texto))
        return;
    Mensagem(QStringLiteral("Produto não localizado."), 0);
    edLocalizarProduto->setFocus();
    throw EKxAbort();
}
