#include "mancontroleinternoest.h"

#include "impressaocontroleinterno.h"

#include "config.h"
#include "dm.h"
#include "dmcom.h"
#include "dmestoq.h"
#include "errormanagehandle.h"
#include "estoque.h"
#include "grfrmmsg.h"
#include "hintmanager.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "produtodao.h"
#include "runtimesession.h"
#include "empresa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextStream>
#include <QVBoxLayout>

namespace mancontroleinternoest {

const QString MsgSalvarGuia = QStringLiteral(
    "Atenção! Para que a Guia seja impressa é\rnecessário salvar o controle interno.\r\rPressione Sim para Salvar e "
    "imprimir a Guia \rou Não para cancelar.");
const QString MsgSalvarProtocolo =
    QStringLiteral("Atenção! Para que o Protocolo seja impresso é\rnecessário salvar o controle interno. Pressione ");
const QString MsgCamposVazios = QStringLiteral("Existem Campos que não podem ficar em vazios!");
const QString MsgSemProduto = QStringLiteral("Você não pode gravar sem informar o produto.");
const QString MsgProdutoInativo = QStringLiteral("Este produto está inativo e não pode ser usado.");

bool Ligado(const char* chave)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(chave)).toString().trimmed() == QLatin1String("1");
}

bool EditandoDs(const TKxClientDataSet* dataSet)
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

QString NomeEmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return QString();
    return empresa->GetFieldAsString(TEmpresa::NomeEmpresa).trimmed();
}

TKxDecimal Decimal(TKxField* field)
{
    return field->IsNull() ? TKxDecimal(0, 0) : field->AsBCD();
}

void Protegido(const std::function<void()>& acao)
{
    KxProtege([&] {
        acao();
    });
}

}  // namespace mancontroleinternoest

TManControleInternoEst::TManControleInternoEst(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManControleInternoEst"));
    SetCaption(QStringLiteral("Controle Interno de Estoque"));
    qFatControleInternoEst = DmEstoq()->qFatControleInternoEst;
    qFatControleInternoAdj = DmEstoq()->qFatControleInternoAdj;
    qControleInternoGuiaRem = DmEstoq()->qControleInternoGuiaRem;

    lkfPesquisa = new TLookUpForm(KxPagPesquisa);
    lkfPesquisa->setObjectName(QStringLiteral("lkfPesquisa"));
    lkfPesquisa->VisibleColumns = QStringLiteral("NUMERO,EMPRESA,DATA,SOLICITANTE,GUIA_REMESSA,OBSERVACAO");
    lkfPesquisa->TitulosColunas = QStringLiteral(
        "NUMERO\"Número\",EMPRESA\"Empresa\",DATA\"Data\",SOLICITANTE\"Solicitante\","
        "GUIA_REMESSA\"Guia_Remessa\",OBSERVACAO\"Observação\"");
    lkfPesquisa->ReturnFromField = QStringLiteral("NUMERO");
    lkfPesquisa->AgregateForm = true;
    lkfPesquisa->AutoExec = true;
    lkfPesquisa->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfPesquisa);

    CriaCabecalho();
    CriaItens();
    CriaObservacoes();
}

TManControleInternoEst::~TManControleInternoEst() = default;

void TManControleInternoEst::CriaCabecalho()
{
    TKxDataSource* ds = DmEstoq()->dsFatControleInternoEst;
    pnlCabecalho = new QWidget(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grid = new QGridLayout(pnlCabecalho);
    grid->setVerticalSpacing(22);
    grid->setContentsMargins(8, 22, 8, 2);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlCabecalho);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    ldbSolicitante = edit("ldbSolicitante", QStringLiteral("Solicitante"), QStringLiteral("SOLICITANTE"));
    ldbSolicitante->setMaxLength(60);
    ldbSequencia = edit("ldbSequencia", QStringLiteral("Sequência"), QStringLiteral("PK_CONTROLEINTERNOEST"));
    ldbSequencia->SetReadOnly(true);
    ldbData = edit("ldbData", QStringLiteral("Data"), QStringLiteral("DATA"));
    cbTipoMovimento = new TLabelDBComboBox(pnlCabecalho);
    cbTipoMovimento->setObjectName(QStringLiteral("cbTipoMovimento"));
    cbTipoMovimento->SetCaption(QStringLiteral("Tipo de Operação"));
    cbTipoMovimento->SetItemsKey({QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("D")});
    cbTipoMovimento->SetItems({QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA"), QStringLiteral("DEVOLUÇÃO")});
    cbTipoMovimento->SetDataSource(ds);
    cbTipoMovimento->SetDataField(QStringLiteral("TIPOMOVIMENTO"));
    ldbFK_Empresas = new TLabelDBLookupCmb(pnlCabecalho);
    ldbFK_Empresas->setObjectName(QStringLiteral("ldbFK_Empresas"));
    ldbFK_Empresas->SetCaption(QStringLiteral("Empresa"));
    ldbFK_Empresas->KeyField = QStringLiteral("PK_EMPRESAS");
    ldbFK_Empresas->ListField = QStringLiteral("NOMEEMPRESA");
    ldbFK_Empresas->SetListSource(DmCom()->DsSelEmpresa);
    ldbFK_Empresas->SetDataSource(ds);
    ldbFK_Empresas->SetDataField(QStringLiteral("FK_EMPRESAS"));
    ldbFK_Empresas->OnExit = [this](QWidget*) {
        lcFK_CentroCusto->SetLocateWhere(QStringLiteral("(FK_EMPRESAS = %1)").arg(Empresa()));
    };
    lcFK_CentroCusto = new TKxLocateCode(pnlCabecalho);
    lcFK_CentroCusto->setObjectName(QStringLiteral("lcFK_CentroCusto"));
    lcFK_CentroCusto->SetCaption(QStringLiteral("Centro Custo"));
    lcFK_CentroCusto->LocateTable = QStringLiteral("CONCENTROCUSTO");
    lcFK_CentroCusto->SetLocateKeyField(QStringLiteral("PK_CENTROCUSTO"));
    lcFK_CentroCusto->SetLocateDisplayField(QStringLiteral("CODIGO"));
    lcFK_CentroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    lcFK_CentroCusto->LocateListFields = QStringLiteral("CODIGO");
    lcFK_CentroCusto->SetDataSource(ds);
    lcFK_CentroCusto->SetDataField(QStringLiteral("FK_CENTROCUSTO"));
    lcFK_CentroCusto->BeforeSearch = [this](QObject*) {
        QString filtro = QStringLiteral("FK_EMPRESAS = '%1'").arg(Empresa());
        if (Editando())
            filtro += QStringLiteral(" AND ATIVO = 1");
        lcFK_CentroCusto->SetLocateWhere(filtro);
    };
    chkGuiaRemessa = new QCheckBox(QStringLiteral("Guia de Remessa"), pnlCabecalho);
    chkGuiaRemessa->setObjectName(QStringLiteral("chkGuiaRemessa"));
    connect(chkGuiaRemessa, &QCheckBox::clicked, this, [this] { AtualizaImpressoes(); });
    ldbHora = edit("ldbHora", QStringLiteral("Hora"), QStringLiteral("HORA"));
    ldbHora->SetReadOnly(true);
    lcFK_CliFor = new TKxLocateCode(pnlCabecalho);
    lcFK_CliFor->setObjectName(QStringLiteral("lcFK_CliFor"));
    lcFK_CliFor->SetCaption(QStringLiteral("Cliente/Fornecedor"));
    lcFK_CliFor->LocateTable = QStringLiteral("ALLCLIFOR");
    lcFK_CliFor->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    lcFK_CliFor->SetLocateDisplayField(QStringLiteral("NOMERESUMIDO"));
    lcFK_CliFor->SetLocateSearchFields(QStringLiteral("NOMERESUMIDO"));
    lcFK_CliFor->SetDataSource(ds);
    lcFK_CliFor->SetDataField(QStringLiteral("FK_CLIFOR"));
    lcFK_CliFor->setVisible(false);

    ldbSequencia->setFixedWidth(90);
    ldbData->setFixedWidth(100);
    ldbHora->setFixedWidth(60);
    lcFK_CentroCusto->SetWidthSubEdit(150);
    lcFK_CliFor->SetWidthSubEdit(200);
    grid->addWidget(ldbSolicitante, 0, 0, 1, 2);
    grid->addWidget(ldbSequencia, 0, 2);
    grid->addWidget(ldbData, 0, 3);
    grid->addWidget(ldbHora, 0, 4);
    grid->addWidget(cbTipoMovimento, 0, 5);
    grid->addWidget(ldbFK_Empresas, 1, 0, 1, 2);
    grid->addWidget(lcFK_CentroCusto, 1, 2, 1, 2);
    grid->addWidget(chkGuiaRemessa, 1, 4, 1, 2);
    grid->addWidget(lcFK_CliFor, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlCabecalho);
}

void TManControleInternoEst::CriaItens()
{
    using namespace mancontroleinternoest;
    TKxDataSource* ds = DmEstoq()->dsFatControleInternoAdj;
    pgcItens = new QTabWidget(KxPagDados);
    pgcItens->setObjectName(QStringLiteral("pgcItens"));
    tsProdutos = new QWidget(pgcItens);
    tsProdutos->setObjectName(QStringLiteral("tsProdutos"));
    pgcItens->addTab(tsProdutos, QStringLiteral("&Produtos"));
    auto* layout = new QVBoxLayout(tsProdutos);
    layout->setContentsMargins(6, 4, 6, 6);

    auto* barra = new QHBoxLayout;
    tnItens = new TToolNavigator(tsProdutos);
    tnItens->setObjectName(QStringLiteral("tnItens"));
    tnItens->SetKxDataSet(qFatControleInternoAdj);
    tnItens->SetDataSetDBMestre(qFatControleInternoEst);
    tnItens->OnBeforeManagerRec = [this](int operation, bool& trap) { tnItensBeforeManagerRec(operation, trap); };
    tnItens->OnAfterManagerRec = [this](int operation, bool erroTrans) { tnItensAfterManagerRec(operation, erroTrans); };
    barra->addWidget(tnItens, 1);
    btnImportarColetor = new QPushButton(QStringLiteral("Importar Coletor"), tsProdutos);
    btnImportarColetor->setObjectName(QStringLiteral("btnImportarColetor"));
    btnImportarColetor->setAutoDefault(false);
    connect(btnImportarColetor, &QPushButton::clicked, this, [this] {
        Protegido([this] {
            const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Selecione o arquivo TXT..."),
                                                                 QString(), QStringLiteral("TXT (*.txt)"));
            if (!arquivo.isEmpty())
                ImportaColetor(arquivo);
        });
    });
    barra->addWidget(btnImportarColetor);
    layout->addLayout(barra);

    grpDados = new QGroupBox(QStringLiteral("Dados"), tsProdutos);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(20);
    grid->setContentsMargins(8, 24, 8, 6);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    auto busca = [this, ds](const char* name, const QString& caption, const QString& table, const QString& key,
                            const QString& display, const QString& field) {
        auto* l = new TKxLocateCode(grpDados);
        l->setObjectName(QString::fromLatin1(name));
        l->SetCaption(caption);
        l->LocateTable = table;
        l->SetLocateKeyField(key);
        l->SetLocateDisplayField(display);
        l->SetLocateSearchFields(display);
        l->SetDataSource(ds);
        l->SetDataField(field);
        return l;
    };
    lblInforme = new QLabel(QStringLiteral("Informe: o Preço Unitário OU o Preço Total"), grpDados);
    lblInforme->setObjectName(QStringLiteral("lblInforme"));
    ldbQtdeSolicitada = edit("ldbQtdeSolicitada", QStringLiteral("Quantidade Solicitada"), QStringLiteral("QTDESOLICITADA"));
    ldbQtdeEntregue = edit("ldbQtdeEntregue", QStringLiteral("Quantidade Entregue"), QStringLiteral("QTDEENTREGUE"));
    ldbQtdeContada = edit("ldbQtdeContada", QStringLiteral("Quantidade contada"), QStringLiteral("QTDECONTADA"));
    ldbUnidade = edit("ldbUnidade", QStringLiteral("Unidade Física"), QStringLiteral("FK_UNIDADEFISICA"));
    ldbUnidade->SetReadOnly(true);
    lcFK_Produto = busca("lcFK_Produto", QStringLiteral("Produto"), QStringLiteral("VIEW_FATPRODUTO"),
                         QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("FK_PRODUTO"));
    lcFK_Produto->SetLocateSearchFields(QStringLiteral("DESCRICAORED"));
    lcFK_Produto->LocateListFields = QStringLiteral("DESCRICAO");
    lcFK_Produto->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    lcFK_OperFisica = busca("lcFK_OperFisica", QStringLiteral("Operação Física"), QStringLiteral("FATOPERFISICA"),
                            QStringLiteral("PK_OPERFISICA"), QStringLiteral("DESCRICAO"), QStringLiteral("FK_OPERFISICA"));
    lcFK_OperFisica->BeforeSearch = [this](QObject*) { FiltraOperacoes(); };
    ldbDocumento = edit("ldbDocumento", QStringLiteral("Documento / O.S."), QStringLiteral("DOCUMENTO"));
    ldbDocumento->setMaxLength(30);
    ldbUnitario = edit("ldbUnitario", QStringLiteral("Preço Unitário"), QStringLiteral("UNITARIO"));
    lcFK_CentroCustoItem = busca("lcFK_CentroCustoItem", QStringLiteral("Centro Custo"), QStringLiteral("CONCENTROCUSTO"),
                                 QStringLiteral("PK_CENTROCUSTO"), QStringLiteral("CODIGO"), QStringLiteral("FK_CENTROCUSTO"));
    lcFK_CentroCustoItem->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    lcFK_CentroCustoItem->LocateListFields = QStringLiteral("CODIGO");
    lcFK_CentroCustoItem->BeforeSearch = [this](QObject*) {
        int matriz = 0;
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        if (empresa->Active() && !empresa->IsEmpty())
            matriz = empresa->GetFieldAsInteger(TEmpresa::fk_matriz);
        lcFK_CentroCustoItem->SetLocateWhere(
            QStringLiteral("FK_EMPRESAS IN (%1,%2) AND (ATIVO = 1)").arg(Empresa()).arg(matriz));
    };
    ldbTotal = edit("ldbTotal", QStringLiteral("Preço Total"), QStringLiteral("TOTAL"));
    lcFK_OperFisicaSaida = busca("lcFK_OperFisicaSaida", QStringLiteral("Operação Física - Saída (Árvore)"),
                                 QStringLiteral("FATOPERFISICA"), QStringLiteral("PK_OPERFISICA"),
                                 QStringLiteral("DESCRICAO"), QStringLiteral("FK_OPERFISICASAIDA"));
    lcFK_OperFisicaSaida->BeforeSearch = [this](QObject*) {
        lcFK_OperFisicaSaida->SetLocateWhere(
            QStringLiteral("(FK_EMPRESAS = %1) AND EXISTS (SELECT 1 FROM FATOPERFISICAADJ A "
                           "WHERE A.FK_OPERFISICA = FATOPERFISICA.PK_OPERFISICA AND A.TIPOBAIXA = 'C')")
                .arg(Empresa()));
    };
    lcFK_OperFisicaSaida->setVisible(false);
    ldbQtdeContada->setVisible(false);

    for (TKxLocateCode* l : {lcFK_Produto, lcFK_OperFisica, lcFK_CentroCustoItem, lcFK_OperFisicaSaida}) {

        l->SetWidthSubEdit(170);
    }
    grid->addWidget(lcFK_Produto, 0, 0, 1, 2);
    grid->addWidget(lcFK_OperFisica, 0, 2, 1, 2);
    grid->addWidget(ldbUnidade, 0, 4);
    grid->addWidget(ldbQtdeSolicitada, 1, 0);
    grid->addWidget(ldbQtdeContada, 1, 0);
    grid->addWidget(ldbQtdeEntregue, 1, 1);
    grid->addWidget(ldbUnitario, 1, 2);
    grid->addWidget(ldbTotal, 1, 3);
    grid->addWidget(ldbDocumento, 1, 4);
    grid->addWidget(lcFK_CentroCustoItem, 2, 0, 1, 2);
    grid->addWidget(lcFK_OperFisicaSaida, 2, 2, 1, 2);
    grid->addWidget(lblInforme, 2, 4);
    layout->addWidget(grpDados);

    ldbQtdeSolicitada->OnEnter = [this](QWidget*) { MostraSaldo(true); };
    lcFK_Produto->OnExit = [this](QWidget*) { ProdutoSaiu(); };
    ldbQtdeSolicitada->OnExit = [this](QWidget*) { QtdeSolicitadaSaiu(); };
    ldbQtdeContada->OnExit = [this](QWidget*) { QtdeContadaSaiu(); };
    ldbUnitario->OnExit = [this](QWidget*) { UnitarioSaiu(); };
    ldbTotal->OnExit = [this](QWidget*) { TotalSaiu(); };

    grdItens = new TKxDbGrid(tsProdutos);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdItens->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 110),
                           coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Alternativo"), 100),
                           coluna(QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("Un."), 40),
                           coluna(QStringLiteral("FK_OPERFISICA"), QStringLiteral("Operação Física"), 170),
                           coluna(QStringLiteral("QTDESOLICITADA"), QStringLiteral("Quantidade Solicitada"), 110),
                           coluna(QStringLiteral("QTDEENTREGUE"), QStringLiteral("Quantidade Entregue"), 110),
                           coluna(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento "), 100),
                           coluna(QStringLiteral("UNITARIO"), QStringLiteral("Preço Unitário"), 100)};
    grdItens->ColumnsChanged();
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || text.trimmed().isEmpty())
            return;
        auto procura = [](const QString& sql, const QVariant& chave) {
            const QVector<kxsql::TRow> linhas =
                kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("K"), chave}});
            return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
        };
        if (column.Title == QLatin1String("Alternativo"))
            text = procura(QStringLiteral("SELECT CODIGOALTERNATIVO FROM FATPRODUTO WHERE PK_PRODUTO = :K"), text.trimmed());
        else if (column.Title == QLatin1String("Operação Física"))
            text = procura(QStringLiteral("SELECT DESCRICAO FROM FATOPERFISICA WHERE PK_OPERFISICA = :K"), field->AsInteger());
    };
    layout->addWidget(grdItens, 1);

    CriaGuia();
    if (QVBoxLayout* pageLayout = KxLayoutDaPagina(KxPagDados))
        pageLayout->addWidget(pgcItens, 1);
}

void TManControleInternoEst::CriaGuia()
{
    using namespace mancontroleinternoest;
    TKxDataSource* ds = DmEstoq()->dsControleInternoGuiaRem;
    tsGuia = new QWidget(pgcItens);
    tsGuia->setObjectName(QStringLiteral("tsGuia"));
    pgcItens->addTab(tsGuia, QStringLiteral("Guia de Remessa"));
    auto* layout = new QVBoxLayout(tsGuia);
    layout->setContentsMargins(6, 4, 6, 6);
    pnlGuia = new QWidget(tsGuia);
    pnlGuia->setObjectName(QStringLiteral("pnlGuia"));
    auto* grid = new QGridLayout(pnlGuia);
    grid->setVerticalSpacing(22);
    grid->setContentsMargins(4, 22, 4, 4);
    auto busca = [this, ds](const char* name, const QString& caption, const QString& table, const QString& key,
                            const QString& display, const QString& field) {
        auto* l = new TKxLocateCode(pnlGuia);
        l->setObjectName(QString::fromLatin1(name));
        l->SetCaption(caption);
        l->LocateTable = table;
        l->SetLocateKeyField(key);
        l->SetLocateDisplayField(display);
        l->SetLocateSearchFields(display);
        l->SetDataSource(ds);
        l->SetDataField(field);

        l->SetWidthSubEdit(190);
        return l;
    };
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlGuia);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    btnImprimirGuia = new QPushButton(QStringLiteral("&Imprimir Guia de Remessa"), pnlGuia);
    btnImprimirGuia->setObjectName(QStringLiteral("btnImprimirGuia"));
    btnImprimirGuia->setAutoDefault(false);
    connect(btnImprimirGuia, &QPushButton::clicked, this, [this] { Protegido([this] { ImprimeGuia(); }); });
    lcCliForOrigem = busca("lcCliForOrigem", QStringLiteral("Cliente/Fornecedor Origem"), QStringLiteral("ALLCLIFOR"),
                           QStringLiteral("PK_CLIFOR"), QStringLiteral("NOMERESUMIDO"), QStringLiteral("FK_CLIFORORIGEM"));
    lcCliForDestino = busca("lcCliForDestino", QStringLiteral("Cliente/Fornecedor Destino"), QStringLiteral("ALLCLIFOR"),
                            QStringLiteral("PK_CLIFOR"), QStringLiteral("NOMERESUMIDO"), QStringLiteral("FK_CLIFORDESTINO"));
    lcTransportadora = busca("lcTransportadora", QStringLiteral("Transportadora"), QStringLiteral("ALLCLIFOR"),
                             QStringLiteral("PK_CLIFOR"), QStringLiteral("NOMERESUMIDO"), QStringLiteral("FK_TRANSPORTADORA"));
    lcTransportadora->SetLocateSearchFields(QStringLiteral("NOMERESUMIDO;NOME"));
    lcTransportadora->SetLocateWhere(QStringLiteral("TRANSPORTADORA = '1'"));
    lcEndOrigem = busca("lcEndOrigem", QStringLiteral("Endereço Cliente/Fornecedor Origem"), QStringLiteral("ALLENDCLIFOR"),
                        QStringLiteral("PK_ENDCLIFOR"), QStringLiteral("ENDERECO"), QStringLiteral("FK_ENDCLIFORORIGEM"));
    lcEndDestino = busca("lcEndDestino", QStringLiteral("Endereço Cliente/Fornecedor Destino"),
                         QStringLiteral("ALLENDCLIFOR"), QStringLiteral("PK_ENDCLIFOR"), QStringLiteral("ENDERECO"),
                         QStringLiteral("FK_ENDCLIFORDESTINO"));
    lcCliForOrigem->OnExit = [this](QWidget*) { EnderecoPadrao("FK_CLIFORORIGEM", "FK_ENDCLIFORORIGEM"); };
    lcCliForDestino->OnExit = [this](QWidget*) { EnderecoPadrao("FK_CLIFORDESTINO", "FK_ENDCLIFORDESTINO"); };
    ldbGuia = edit("ldbGuia", QStringLiteral("Guia No."), QStringLiteral("PK_CONTROLEINTERNOGUIAREMESSA"));
    ldbGuia->SetReadOnly(true);
    ldbVolumes = edit("ldbVolumes", QStringLiteral("Volumes"), QStringLiteral("VOLUMES"));
    ldbPeso = edit("ldbPeso", QStringLiteral("Peso Total"), QStringLiteral("PESO"));
    rgPreview = new QGroupBox(QStringLiteral("Preview"), pnlGuia);
    rgPreview->setObjectName(QStringLiteral("rgPreview"));
    grpPreview = new QButtonGroup(rgPreview);
    auto* opcoes = new QHBoxLayout(rgPreview);
    const QStringList vias{QStringLiteral("1ª Via"), QStringLiteral("2ª Via"), QStringLiteral("3ª Via"),
                           QStringLiteral("4ª Via"), QStringLiteral("Sem Preview")};
    for (int i = 0; i < vias.size(); ++i) {
        auto* opcao = new QRadioButton(vias.at(i), rgPreview);
        grpPreview->addButton(opcao, i);
        opcoes->addWidget(opcao);
    }
    grpPreview->button(4)->setChecked(true);

    grid->addWidget(lcCliForOrigem, 0, 0, 1, 2);
    grid->addWidget(lcEndOrigem, 0, 2, 1, 2);
    grid->addWidget(lcCliForDestino, 1, 0, 1, 2);
    grid->addWidget(lcEndDestino, 1, 2, 1, 2);
    grid->addWidget(lcTransportadora, 2, 0, 1, 2);
    grid->addWidget(ldbGuia, 2, 2);
    grid->addWidget(ldbVolumes, 3, 0);
    grid->addWidget(ldbPeso, 3, 1);
    grid->addWidget(rgPreview, 3, 2, 1, 2);
    grid->addWidget(btnImprimirGuia, 4, 0, 1, 2);
    grid->setColumnStretch(3, 1);
    layout->addWidget(pnlGuia);
    layout->addStretch(1);
    // Showing the guide tab lifts the address limits.
    connect(pgcItens, &QTabWidget::currentChanged, this, [this](int) {
        if (pgcItens->currentWidget() == tsGuia) {
            lcEndOrigem->SetLocateWhere(QString());
            lcEndDestino->SetLocateWhere(QString());
        }
    });
    lcEndOrigem->BeforeSearch = [this](QObject*) {
        lcEndOrigem->SetLocateWhere(QStringLiteral("Fk_CliFor = %1").arg(
            qControleInternoGuiaRem->FieldByName(QStringLiteral("FK_CLIFORORIGEM"))->AsInteger()));
    };
    lcEndDestino->BeforeSearch = [this](QObject*) {
        lcEndDestino->SetLocateWhere(QStringLiteral("Fk_CliFor = %1").arg(
            qControleInternoGuiaRem->FieldByName(QStringLiteral("FK_CLIFORDESTINO"))->AsInteger()));
    };
}

void TManControleInternoEst::CriaObservacoes()
{
    using namespace mancontroleinternoest;
    pnlObs = new QWidget(KxPagDados);
    pnlObs->setObjectName(QStringLiteral("pnlObs"));
    auto* linha = new QHBoxLayout(pnlObs);
    linha->setContentsMargins(8, 18, 8, 4);
    mmObs = new TLabelDBMemo(pnlObs);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->SetCaption(QStringLiteral("Observações"));
    mmObs->SetDataSource(DmEstoq()->dsFatControleInternoEst);
    mmObs->SetDataField(QStringLiteral("OBS"));
    mmObs->setFixedHeight(46);
    // Typing stops at the column's size.
    connect(mmObs, &QPlainTextEdit::textChanged, this, [this] {
        TKxField* field = mmObs->GetField();
        const int limite = field ? field->Size() : 0;
        const QString texto = mmObs->toPlainText();
        if (limite <= 0 || texto.size() <= limite)
            return;
        QTextCursor cursor = mmObs->textCursor();
        const int posicao = qMin(cursor.position(), limite);
        mmObs->setPlainText(texto.left(limite));
        cursor = mmObs->textCursor();
        cursor.setPosition(posicao);
        mmObs->setTextCursor(cursor);
    });
    linha->addWidget(mmObs, 1);
    btnImprimirProtocolo = new QPushButton(QStringLiteral("Imprimir Protocolo"), pnlObs);
    btnImprimirProtocolo->setObjectName(QStringLiteral("btnImprimirProtocolo"));
    btnImprimirProtocolo->setAutoDefault(false);
    connect(btnImprimirProtocolo, &QPushButton::clicked, this, [this] { Protegido([this] { ImprimeProtocolo(); }); });
    linha->addWidget(btnImprimirProtocolo);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlObs);
}

void TManControleInternoEst::FormCreate()
{
    using namespace mancontroleinternoest;
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatControleInternoEst);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlCabecalho->setEnabled(false);
    pnlObs->setEnabled(false);
    pnlGuia->setEnabled(false);
    grpDados->setEnabled(false);
    btnImportarColetor->setEnabled(false);
    m_usaGuia = Ligado("UsaGuiaRemessa");
    m_usaProtocolo = Ligado("UsaProtocoloControleInterno");
    m_centroCustoPorProduto = Ligado("CentroCustoProduto");
    lcFK_CentroCusto->setVisible(!m_centroCustoPorProduto);
    lcFK_CentroCustoItem->setVisible(m_centroCustoPorProduto);
    setFixedSize(sizeHint().expandedTo(QSize(960, 680)).boundedTo(QSize(1360, 700)));
    if (TDM* dm = DM()) {
        lcFK_Produto->SetLocateAction(dm->FindAction(QStringLiteral("ACTCOMTABPROPRO")));
        lcFK_OperFisica->SetLocateAction(dm->FindAction(QStringLiteral("ACTCONESTTABOPERFISICA")));
    }
}

void TManControleInternoEst::AjustaModo()
{
    using namespace mancontroleinternoest;
    const bool implantacao =
        Acao() && Acao()->objectName().compare(QLatin1String("actImplantacaoSaldo"), Qt::CaseInsensitive) == 0;
    m_modo = !implantacao ? TModo::Ordinario
                          : (Ligado("InventarioRotativo") ? TModo::InventarioRotativo : TModo::Implantacao);
    ldbQtdeContada->setVisible(false);
    const QString sql =
        QStringLiteral("SELECT C.PK_CONTROLEINTERNOEST AS NUMERO, C.FK_EMPRESAS AS EMPRESA, C.DATA, C.SOLICITANTE, "
                       "G.PK_CONTROLEINTERNOGUIAREMESSA AS GUIA_REMESSA, C.OBS AS OBSERVACAO "
                       "FROM FATCONTROLEINTERNOEST C LEFT JOIN FATCONTROLEINTERNOGUIAREMESSA G "
                       "ON G.FK_CONTROLEINTERNOEST = C.PK_CONTROLEINTERNOEST "
                       "WHERE C.TIPO = '%1' AND C.FK_EMPRESAS = %2")
            .arg(implantacao ? 1 : 0)
            .arg(EmpresaDaSessao());
    lkfPesquisa->SetSQL({sql});
    if (!implantacao) {
        lcFK_CliFor->setVisible(Ligado("UsarCliForForaGuia") && !m_usaGuia);
        ldbTotal->setVisible(false);
        return;
    }
    const QString empresa = NomeEmpresaSessao();
    if (InventarioRotativo()) {
        SetCaption(QStringLiteral("Inventário Rotativo - ") + empresa);
        ldbQtdeSolicitada->SetCaption(QStringLiteral("Qtde. Processada"));
        lblInforme->setText(QStringLiteral("Qtde. Processada será a Qtde. movimentada no estoque"));
        ldbQtdeContada->setVisible(true);
        ldbQtdeSolicitada->SetReadOnly(true);
        ldbUnitario->setVisible(false);
        ldbTotal->setVisible(false);
    } else {
        SetCaption(QStringLiteral("Implantação de Saldo - ") + empresa);
        ldbQtdeSolicitada->SetCaption(QStringLiteral("Quantidade"));
        lblInforme->setText(QStringLiteral("Informe: o Preço Unitário OU o Preço Total"));
    }
    m_usaGuia = false;
    m_usaProtocolo = false;
    for (QWidget* oculto : std::initializer_list<QWidget*>{ldbQtdeEntregue, ldbDocumento, cbTipoMovimento, ldbHora,
                                                          ldbSolicitante, lcFK_CentroCusto, lcFK_CentroCustoItem,
                                                          lcFK_CliFor})
        oculto->setVisible(false);
}

void TManControleInternoEst::FormShow()
{
    TFormPadraoSql::FormShow();
    if (m_pesquisaFeita)
        return;
    m_pesquisaFeita = true;
    ToolNavigator1->Buttons(nbDeletar)->setVisible(false);
    tnItens->Buttons(nbDeletar)->setVisible(false);
    AjustaModo();
    AtualizaImpressoes();
    if (KxPageControl->currentWidget() == KxPagPesquisa)
        mancontroleinternoest::Protegido([this] { lkfPesquisa->Execute(); });
}

void TManControleInternoEst::FormDestroy()
{
    AbreDocumento(false);
    TFormPadraoSql::FormDestroy();
}

void TManControleInternoEst::closeEvent(QCloseEvent* event)
{
    if (PaginaDadosAtual() && !PermiteFechar()) {
        event->ignore();
        return;
    }
    AbreDocumento(false);
    TFormPadraoSql::closeEvent(event);
}

int TManControleInternoEst::ChaveEscolhida() const
{
    if (m_chaveMensagem > 0)
        return m_chaveMensagem;
    if (m_chaveGravada > 0)
        return m_chaveGravada;
    bool ok = false;
    const int chave = lkfPesquisa->GetFieldValue(QStringLiteral("NUMERO")).trimmed().toInt(&ok);
    return ok ? chave : 0;
}

void TManControleInternoEst::AbreDocumento(bool abrir)
{
    TDmCom* dmCom = DmCom();
    if (abrir) {
        const int chave = ChaveEscolhida();
        qControleInternoGuiaRem->Close();
        qFatControleInternoAdj->Close();
        qFatControleInternoEst->Close();
        for (TKxDataSet* ds : {qFatControleInternoEst, qFatControleInternoAdj, qControleInternoGuiaRem})
            ds->SetParamByName(QStringLiteral("PK_CONTROLEINTERNOEST"), chave);
    }
    SetDataSetsActive({dmCom->qSelEmpresa, qFatControleInternoEst, qFatControleInternoAdj, qControleInternoGuiaRem},
                      abrir);
    if (abrir) {
        ldbFK_Empresas->ReloadList();
        grdItens->Rebind();
        pnlCabecalho->setEnabled(false);
        pnlObs->setEnabled(false);
        pnlGuia->setEnabled(false);
        grpDados->setEnabled(false);
    }
}

void TManControleInternoEst::AtualizaImpressoes()
{
    chkGuiaRemessa->setVisible(m_usaGuia);
    if (!m_usaGuia)
        chkGuiaRemessa->setChecked(false);
    pgcItens->setTabVisible(pgcItens->indexOf(tsGuia), chkGuiaRemessa->isChecked());
    btnImprimirProtocolo->setVisible(m_usaProtocolo);
}

void TManControleInternoEst::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagDados) {
        AbreDocumento(true);
        grpPreview->button(4)->setChecked(true);
        chkGuiaRemessa->setChecked(m_usaGuia && qControleInternoGuiaRem->Active() &&
                                   !qControleInternoGuiaRem->IsEmpty());
    } else {
        m_chaveGravada = 0;
        AbreDocumento(false);
        if (lkfPesquisa->Form())
            lkfPesquisa->RefreshSearch();
    }
    pgcItens->setCurrentWidget(tsProdutos);
    AtualizaImpressoes();
}

bool TManControleInternoEst::KxPageControlChanging()
{
    if (!TFormPadraoSql::KxPageControlChanging())
        return false;
    return !PaginaDadosAtual() || PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManControleInternoEst::Editando() const
{
    return mancontroleinternoest::EditandoDs(qFatControleInternoEst);
}

QString TManControleInternoEst::TipoMovimento() const
{
    if (!qFatControleInternoEst->Active())
        return QString();
    return qFatControleInternoEst->FieldByName(QStringLiteral("TIPOMOVIMENTO"))->AsString().trimmed().toUpper();
}

int TManControleInternoEst::Empresa() const
{
    if (!qFatControleInternoEst->Active() || qFatControleInternoEst->IsEmpty())
        return mancontroleinternoest::EmpresaDaSessao();
    return qFatControleInternoEst->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger();
}

int TManControleInternoEst::Documento() const
{
    if (!qFatControleInternoEst->Active() || qFatControleInternoEst->IsEmpty())
        return 0;
    return qFatControleInternoEst->FieldByName(QStringLiteral("PK_CONTROLEINTERNOEST"))->AsInteger();
}

int TManControleInternoEst::PreviewEscolhido() const
{
    return grpPreview->checkedId();
}

bool TManControleInternoEst::ValidaCabecalho()
{
    using namespace mancontroleinternoest;
    try {
        CheckRequiredControls({ldbData, cbTipoMovimento});
        TKxField* solicitante = qFatControleInternoEst->FieldByName(QStringLiteral("SOLICITANTE"));
        if (InventarioRotativo())
            solicitante->SetAsString(QStringLiteral("Inv. Rotativo"));
        else if (ModoImplantacao())
            solicitante->SetAsString(QStringLiteral("Imp. Saldo"));
        else {
            CheckRequiredControls({ldbSolicitante});
            solicitante->SetAsString(solicitante->AsString().toUpper());
        }
        if (!m_centroCustoPorProduto && !ModoImplantacao())
            CheckRequiredControls({lcFK_CentroCusto});
    } catch (const EKxAbort&) {
        return false;
    }
    if (qFatControleInternoAdj->IsEmpty()) {
        Mensagem(MsgSemProduto, 0);
        return false;
    }
    if (EditandoDs(qControleInternoGuiaRem)) {
        if (chkGuiaRemessa->isChecked()) {
            try {
                CheckRequiredControls({lcCliForOrigem, lcCliForDestino, lcEndOrigem, lcEndDestino});
            } catch (const EKxAbort&) {
                pgcItens->setCurrentWidget(tsGuia);
                return false;
            }
            qControleInternoGuiaRem->Post();
        } else if (!Ligado("UsarCliForForaGuia") || ModoImplantacao()) {
            qControleInternoGuiaRem->Cancel();
        } else {
            qControleInternoGuiaRem->Post();
        }
    }
    return true;
}

bool TManControleInternoEst::PreChecaGuia()
{
    auto vazio = [this](const char* campo, TKxDataSet* ds) {
        TKxField* field = ds->FieldByName(QString::fromLatin1(campo));
        return field->IsNull() || field->AsString().trimmed().isEmpty() ||
               (campo[0] == 'F' && field->AsInteger() == 0);
    };
    bool falta = vazio("TIPOMOVIMENTO", qFatControleInternoEst) || vazio("DATA", qFatControleInternoEst) ||
                 vazio("SOLICITANTE", qFatControleInternoEst);
    if (!m_centroCustoPorProduto && !ModoImplantacao())
        falta = falta || vazio("FK_CENTROCUSTO", qFatControleInternoEst);
    if (chkGuiaRemessa->isChecked())
        falta = falta || !qControleInternoGuiaRem->Active() || vazio("FK_CLIFORORIGEM", qControleInternoGuiaRem) ||
                vazio("FK_ENDCLIFORORIGEM", qControleInternoGuiaRem);
    if (falta)
        Mensagem(mancontroleinternoest::MsgCamposVazios, 0);
    return !falta;
}

void TManControleInternoEst::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlGuia->setEnabled(true);
        if (operation == kxNavNovo) {
            chkGuiaRemessa->setChecked(false);
            grpPreview->button(4)->setChecked(true);
        }
        break;
    case kxNavGravar:
        trap = ValidaCabecalho();
        cbTipoMovimento->setEnabled(true);
        if (trap)
            pnlGuia->setEnabled(false);
        break;
    case kxNavCancelar:
        pnlGuia->setEnabled(false);
        if (mancontroleinternoest::EditandoDs(qControleInternoGuiaRem))
            qControleInternoGuiaRem->Cancel();
        break;
    default:
        break;
    }
}

void TManControleInternoEst::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace mancontroleinternoest;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    auto abreGuia = [this] {
        if (qControleInternoGuiaRem->IsEmpty())
            qControleInternoGuiaRem->Append();
        else
            qControleInternoGuiaRem->Edit();
    };
    switch (operation) {
    case kxNavNovo: {
        pnlCabecalho->setEnabled(true);
        pnlObs->setEnabled(true);
        const QVector<kxsql::TRow> agora = kxsql::Select(
            TKxConnection::GetDefault(), QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"));
        const QDateTime momento = agora.isEmpty() ? QDateTime::currentDateTime() : agora[0][0].toDateTime();
        qFatControleInternoEst->FieldByName(QStringLiteral("DATA"))->SetAsDate(momento.date());
        qFatControleInternoEst->FieldByName(QStringLiteral("HORA"))->SetAsString(momento.toString(QStringLiteral("hh:mm")));
        ldbData->setEnabled(!Ligado("NaoAlterarData"));
        ldbFK_Empresas->setEnabled(true);
        qFatControleInternoEst->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(EmpresaDaSessao());
        if (ModoImplantacao()) {
            qFatControleInternoEst->FieldByName(QStringLiteral("TIPOMOVIMENTO"))->SetAsString(QStringLiteral("E"));
            qFatControleInternoEst->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("1"));
            cbTipoMovimento->setEnabled(false);
        } else {
            qFatControleInternoEst->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("0"));
            cbTipoMovimento->setEnabled(true);
        }
        abreGuia();
        ldbFK_Empresas->setFocus();
        break;
    }
    case kxNavEditar:
        lcFK_CentroCusto->SetLocateWhere(QStringLiteral("(FK_EMPRESAS = %1)").arg(Empresa()));
        pnlCabecalho->setEnabled(true);
        pnlObs->setEnabled(true);
        ldbFK_Empresas->setEnabled(false);
        cbTipoMovimento->setEnabled(false);
        ldbData->setEnabled(!Ligado("NaoAlterarData"));
        abreGuia();
        if (ldbSolicitante->isVisible())
            ldbSolicitante->setFocus();
        break;
    case kxNavGravar: {
        if (erroTrans) {
            MensagemErroGravar();
            break;
        }
        // Posting belongs to the saving transaction: a failure here rolls
        // the whole save back.
        TControleInternoEstHandle lancamento(Documento(), m_modo);
        if (m_usaOperacaoArvore && lcFK_OperFisicaSaida->isVisible() && qFatControleInternoAdj->Active() &&
            !qFatControleInternoAdj->IsEmpty()) {
            TControleInternoEstHandle::TItemArvore item;
            item.OperacaoSaida = qFatControleInternoAdj->FieldByName(QStringLiteral("FK_OPERFISICASAIDA"))->AsInteger();
            item.Produto = qFatControleInternoAdj->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
            item.Unidade = qFatControleInternoAdj->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->AsString().trimmed();
            item.Quantidade = Decimal(qFatControleInternoAdj->FieldByName(QStringLiteral("QTDESOLICITADA")));
            item.Unitario = Decimal(qFatControleInternoAdj->FieldByName(QStringLiteral("UNITARIO")));
            item.Documento = qFatControleInternoAdj->FieldByName(QStringLiteral("DOCUMENTO"))->AsString().trimmed();
            if (item.OperacaoSaida > 0)
                lancamento.SetItemArvore(item);
        }
        lancamento.LancaAoGravar(chkGuiaRemessa->isChecked());
        // A new document is the one read again from now on.
        m_chaveGravada = Documento();
        pnlCabecalho->setEnabled(false);
        pnlObs->setEnabled(false);
        ldbFK_Empresas->setEnabled(true);
        break;
    }
    case kxNavCancelar:
        pnlCabecalho->setEnabled(false);
        pnlObs->setEnabled(false);
        pnlGuia->setEnabled(false);
        break;
    default:
        break;
    }
    ToolNavigator1->Buttons(nbDeletar)->setVisible(false);
    btnImportarColetor->setEnabled(Editando());
    grpDados->setEnabled(EditandoDs(qFatControleInternoAdj));
}

void TManControleInternoEst::tnItensBeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        if (TipoMovimento().isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Tipo de Operação"));
            trap = false;
            cbTipoMovimento->setFocus();
            return;
        }
        grpDados->setEnabled(true);
        m_solicitadaAnterior = operation == kxNavEditar
                                   ? mancontroleinternoest::Decimal(
                                         qFatControleInternoAdj->FieldByName(QStringLiteral("QTDESOLICITADA")))
                                   : TKxDecimal(0, 0);
        lcFK_Produto->setEnabled(operation == kxNavNovo);
        lcFK_OperFisica->setEnabled(operation == kxNavNovo);
        lcFK_OperFisicaSaida->setEnabled(operation == kxNavNovo);
        ldbQtdeEntregue->setEnabled(TipoMovimento() != QLatin1String("E"));
        break;
    case kxNavGravar:
        trap = ValidaItem();
        if (trap) {
            lcFK_Produto->setEnabled(true);
            lcFK_OperFisica->setEnabled(true);
            lcFK_OperFisicaSaida->setEnabled(true);
        }
        break;
    case kxNavCancelar:
        lcFK_Produto->setEnabled(true);
        lcFK_OperFisica->setEnabled(true);
        lcFK_OperFisicaSaida->setEnabled(true);
        break;
    default:
        break;
    }
}

bool TManControleInternoEst::ValidaItem()
{
    using namespace mancontroleinternoest;
    TKxDataSet* d = qFatControleInternoAdj;
    TControleInternoEstHandle::TItem item;
    item.Produto = d->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
    item.Operacao = d->FieldByName(QStringLiteral("FK_OPERFISICA"))->AsInteger();
    item.QtdeSolicitada = Decimal(d->FieldByName(QStringLiteral("QTDESOLICITADA")));
    item.QtdeEntregue = Decimal(d->FieldByName(QStringLiteral("QTDEENTREGUE")));
    item.QtdeSolicitadaAnterior = m_solicitadaAnterior;
    item.CentroCusto = d->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsInteger();
    item.Novo = d->State() == dsInsert;
    try {
        TControleInternoEstHandle::ValidaItem(item, TipoMovimento(), m_modo, m_centroCustoPorProduto);
    } catch (const EKxError&) {
        KxShowError(std::current_exception());
        return false;
    }
    if (Decimal(d->FieldByName(QStringLiteral("QTDEENTREGUE"))) != item.QtdeEntregue)
        d->FieldByName(QStringLiteral("QTDEENTREGUE"))->SetAsBCD(item.QtdeEntregue);
    if (d->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->AsString().trimmed().isEmpty())
        d->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->SetAsString(TControleInternoEstHandle::UnidadeProduto(item.Produto));
    return true;
}

void TManControleInternoEst::tnItensAfterManagerRec(int operation, bool)
{
    switch (operation) {
    case kxNavNovo:
        qFatControleInternoAdj->FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(m_ultimoDocumento);
        m_produtoAnterior.clear();
        lcFK_Produto->setFocus();
        break;
    case kxNavEditar:
        m_produtoAnterior = qFatControleInternoAdj->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
        ldbQtdeSolicitada->setFocus();
        break;
    case kxNavGravar:
        m_ultimoDocumento = qFatControleInternoAdj->FieldByName(QStringLiteral("DOCUMENTO"))->AsString();
        [[fallthrough]];
    default:
        ldbQtdeEntregue->setEnabled(true);
        break;
    }
    grpDados->setEnabled(mancontroleinternoest::EditandoDs(qFatControleInternoAdj));
    grdItens->setEnabled(!mancontroleinternoest::EditandoDs(qFatControleInternoAdj));
}

void TManControleInternoEst::FiltraOperacoes()
{
    QString filtro = QStringLiteral("ATIVO = '1'");
    if (!mancontroleinternoest::Ligado("OperFisicaCentralizada"))
        filtro += QStringLiteral(" AND FK_EMPRESAS = %1").arg(Empresa());
    const QString tipo = TipoMovimento() == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("E");
    filtro += QStringLiteral(" AND EXISTS (SELECT 1 FROM FATOPERFISICAADJ A WHERE A.FK_OPERFISICA = "
                             "FATOPERFISICA.PK_OPERFISICA AND (A.TIPOLANCAMENTO = '%1' OR A.TIPOLANCAMENTO IS NULL))")
                  .arg(tipo);
    lcFK_OperFisica->SetLocateWhere(filtro);
}

void TManControleInternoEst::ProdutoSaiu()
{
    using namespace mancontroleinternoest;
    if (!EditandoDs(qFatControleInternoAdj))
        return;
    TKxDataSet* d = qFatControleInternoAdj;
    const QString produto = d->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
    if (produto != m_produtoAnterior) {
        m_produtoAnterior = produto;
        ProdutoMudou();
    }
    if (produto.isEmpty())
        return;
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(TKxConnection::GetDefault(),
                      QStringLiteral("SELECT PRODATIVO FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                      {{QStringLiteral("P"), produto}});
    if (!linhas.isEmpty() && kxsql::Text(linhas[0][0]).trimmed() == QLatin1String("0")) {
        Mensagem(MsgProdutoInativo, 0);
        lcFK_Produto->setFocus();
        throw EKxAbort();
    }
    if (d->State() == dsInsert) {
        d->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->SetAsString(TControleInternoEstHandle::UnidadeProduto(produto));
        d->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsInteger(
            TControleInternoEstHandle::CentroCustoProposto(produto, Empresa()));
    }
    MostraSaldo(false);
    if (Ligado("USARCUSTOCOMOPRECOUNITSAIDA"))
        d->FieldByName(QStringLiteral("UNITARIO"))->SetAsBCD(
            TEstoque::CustoMedio(EmpresaDaSessao(), produto, QDate::currentDate()));
}

void TManControleInternoEst::ProdutoMudou()
{
    const QString produto = qFatControleInternoAdj->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
    bool arvore = false;
    if (!produto.isEmpty() && TipoMovimento() == QLatin1String("E") && !ModoImplantacao()) {
        std::unique_ptr<TKxDataSet> linhas = TProdutoDAO::SqlArvoreProduto(produto).CriaQuery();
        linhas->Open();
        arvore = !linhas->IsEmpty();
    }
    lcFK_OperFisicaSaida->setVisible(arvore);
    m_usaOperacaoArvore = arvore;
}

void TManControleInternoEst::MostraSaldo(bool fixo)
{
    using namespace mancontroleinternoest;
    if (!Ligado("MOSTRASALDOITEMCI") || !qFatControleInternoAdj->Active())
        return;
    const QString produto = qFatControleInternoAdj->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
    if (produto.isEmpty())
        return;
    QString saldos;
    TEstoque::SaldosPorLocal(produto, false, saldos);
    QString texto = QStringLiteral("Saldo em Estoque: ") + saldos;
    if (Ligado("MostrarHintQtdEstqCompra"))
        texto = QStringLiteral("Último preço de Compra: ") +
                FormatByMask(ValueMask(), TProdutoDAO::GetUltimoPrecoCompra(produto, EmpresaDaSessao()).ToDouble()) +
                QLatin1Char('\n') + texto;
    if (fixo)
        GetHintManager()->ShowFixedHint(texto, tnItens, 400);
    else
        GetHintManager()->ShowHint(texto, tnItens, 400);
}

void TManControleInternoEst::QtdeSolicitadaSaiu()
{
    using namespace mancontroleinternoest;
    if (!EditandoDs(qFatControleInternoAdj))
        return;
    TKxDataSet* d = qFatControleInternoAdj;
    TKxField* entregue = d->FieldByName(QStringLiteral("QTDEENTREGUE"));
    if (TipoMovimento() != QLatin1String("E") && Decimal(entregue).IsZero())
        entregue->SetAsBCD(Decimal(d->FieldByName(QStringLiteral("QTDESOLICITADA"))));
    if (Ligado("MOSTRASALDOITEMCI"))
        GetHintManager()->HideHints();
    const QString produto = d->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
    if (TipoMovimento() == QLatin1String("D") && !produto.isEmpty())
        d->FieldByName(QStringLiteral("UNITARIO"))->SetAsBCD(TControleInternoEstHandle::PrecoDevolucao(produto, Empresa()));
}

void TManControleInternoEst::QtdeContadaSaiu()
{
    using namespace mancontroleinternoest;
    if (!EditandoDs(qFatControleInternoAdj) || TipoMovimento() != QLatin1String("E"))
        return;
    TKxDataSet* d = qFatControleInternoAdj;
    const TKxDecimal q = TControleInternoEstHandle::QuantidadeBalanco(
        m_modo, d->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed(),
        d->FieldByName(QStringLiteral("FK_OPERFISICA"))->AsInteger(),
        Decimal(d->FieldByName(QStringLiteral("QTDECONTADA"))),
        qFatControleInternoEst->FieldByName(QStringLiteral("DATA"))->AsDate());
    d->FieldByName(QStringLiteral("QTDEENTREGUE"))->SetAsBCD(q);
    d->FieldByName(QStringLiteral("QTDESOLICITADA"))->SetAsBCD(q);
}

void TManControleInternoEst::UnitarioSaiu()
{
    using namespace mancontroleinternoest;
    if (!EditandoDs(qFatControleInternoAdj))
        return;
    TKxDataSet* d = qFatControleInternoAdj;
    d->FieldByName(QStringLiteral("TOTAL"))->SetAsBCD(TControleInternoEstHandle::TotalDoUnitario(
        Decimal(d->FieldByName(QStringLiteral("UNITARIO"))), Decimal(d->FieldByName(QStringLiteral("QTDEENTREGUE"))),
        Decimal(d->FieldByName(QStringLiteral("QTDESOLICITADA")))));
}

void TManControleInternoEst::TotalSaiu()
{
    using namespace mancontroleinternoest;
    if (!EditandoDs(qFatControleInternoAdj))
        return;
    TKxDataSet* d = qFatControleInternoAdj;
    const TKxDecimal total = Decimal(d->FieldByName(QStringLiteral("TOTAL")));
    const TKxDecimal solicitada = Decimal(d->FieldByName(QStringLiteral("QTDESOLICITADA")));
    const TKxDecimal unitario = Decimal(d->FieldByName(QStringLiteral("UNITARIO")));
    if (total.Sign() > 0)
        d->FieldByName(QStringLiteral("UNITARIO"))->SetAsBCD(TControleInternoEstHandle::UnitarioDoTotal(
            total, TipoMovimento(), Decimal(d->FieldByName(QStringLiteral("QTDEENTREGUE"))), solicitada));
    else
        d->FieldByName(QStringLiteral("TOTAL"))->SetAsBCD(RoundByMask(ValueMask(), solicitada * unitario));
}

void TManControleInternoEst::EnderecoPadrao(const char* parte, const char* endereco)
{
    if (!mancontroleinternoest::EditandoDs(qControleInternoGuiaRem))
        return;
    TKxField* campoParte = qControleInternoGuiaRem->FieldByName(QString::fromLatin1(parte));
    TKxField* campoEndereco = qControleInternoGuiaRem->FieldByName(QString::fromLatin1(endereco));
    if (campoParte->IsNull() || !(campoEndereco->IsNull() || campoEndereco->AsInteger() == 0))
        return;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT FIRST 1 PK_ENDCLIFOR FROM ALLENDCLIFOR WHERE FK_CLIFOR = :P ORDER BY ENDDEFAULT DESC"),
        {{QStringLiteral("P"), campoParte->AsInteger()}});
    if (!linhas.isEmpty())
        campoEndereco->SetAsInteger(int(kxsql::Key(linhas[0][0])));
}

void TManControleInternoEst::ImportaColetor(const QString& arquivo)
{
    using namespace mancontroleinternoest;
    if (!Editando())
        throw EKxError(QStringLiteral("-Edite o controle interno antes de importar o coletor."));
    if (TipoMovimento().isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Tipo de Operação"));
        return;
    }
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo ") + arquivo);
    QStringList linhas;
    {
        QTextStream leitor(&file);
        while (!leitor.atEnd())
            linhas << leitor.readLine();
    }
    file.close();
    TMessage::Show(QStringLiteral("Iniciando processo, aguarde por favor..."), linhas.size());
    struct TEsconde {
        ~TEsconde() { TMessage::Hide(); }
    } esconde;
    QStringList avisos;
    const QVector<TControleInternoEstHandle::TLinhaColetor> lidas =
        TControleInternoEstHandle::LeColetor(linhas, ModoImplantacao(), avisos);
    TKxDataSet* d = qFatControleInternoAdj;
    for (const TControleInternoEstHandle::TLinhaColetor& lida : lidas) {
        try {
            d->Append();
            d->FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(lida.Documento);
            d->FieldByName(QStringLiteral("FK_OPERFISICA"))->SetAsInteger(lida.Operacao);
            d->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(lida.Produto);
            d->FieldByName(QStringLiteral("FK_UNIDADEFISICA"))->SetAsString(
                TControleInternoEstHandle::UnidadeProduto(lida.Produto));
            d->FieldByName(QStringLiteral("QTDECONTADA"))->SetAsBCD(lida.Contada);
            if (ModoImplantacao())
                d->FieldByName(QStringLiteral("UNITARIO"))->SetAsBCD(lida.Unitario);
            QtdeContadaSaiu();
            d->Post();
        } catch (const EKxError& erro) {
            if (EditandoDs(d))
                d->Cancel();
            avisos << QStringLiteral("Falha na importação ") + erro.Message();
        }
        TMessage::Step();
    }
    for (const QString& aviso : avisos) {
        if (aviso.startsWith(QLatin1String("Produto: ")))
            KxShowMessage(aviso);
        else
            Mensagem(aviso, 0);
    }
}

void TManControleInternoEst::ImprimeGuia()
{
    using namespace mancontroleinternoest;
    const bool estavaEditando = Editando();
    if (estavaEditando) {
        if (Pergunta(MsgSalvarGuia) != IDYES)
            return;
        if (!PreChecaGuia())
            return;
        ToolNavigator1->ButtonClick(nbGravar);
        if (Editando())
            return;
    }
    if (!qControleInternoGuiaRem->Active() || qControleInternoGuiaRem->IsEmpty())
        throw EKxError(QStringLiteral("-Este controle interno não possui guia de remessa."));
    const int guia = qControleInternoGuiaRem->FieldByName(QStringLiteral("PK_CONTROLEINTERNOGUIAREMESSA"))->AsInteger();
    const int documento = Documento();
    auto voltaEdicao = [this, estavaEditando] {
        if (estavaEditando && !Editando())
            ToolNavigator1->ButtonClick(nbEditar);
    };
    try {
        if (TImpressaoControleInterno::Saidas.EscolheImpressora &&
            !TImpressaoControleInterno::Saidas.EscolheImpressora()) {
            voltaEdicao();
            return;
        }
        // Posted and costed whole, and committed, before anything is printed.
        TControleInternoEstHandle(documento, m_modo).LancaParaImpressao();
        TImpressaoControleInterno::ImprimeGuiaRemessa(guia, PreviewEscolhido());
    } catch (const EKxAbort&) {
    } catch (...) {
        voltaEdicao();
        throw;
    }
    voltaEdicao();
}

void TManControleInternoEst::ImprimeProtocolo()
{
    using namespace mancontroleinternoest;
    if (Editando()) {
        Mensagem(MsgSalvarProtocolo, 0);
        return;
    }
    const int documento = Documento();
    if (documento <= 0)
        return;
    if (TImpressaoControleInterno::Saidas.EscolheImpressora && !TImpressaoControleInterno::Saidas.EscolheImpressora())
        return;
    try {
        TControleInternoEstHandle(documento, m_modo).LancaParaImpressao();
        TImpressaoControleInterno::ImprimeControleInterno(documento);
    } catch (const EKxAbort&) {
    }
}

void TManControleInternoEst::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.size() < 2 || params.at(0).toString().trimmed().toUpper() != QLatin1String("CONTROLEINTERNOEST"))
        return;
    bool ok = false;
    const int chave = params.at(1).toString().trimmed().toInt(&ok);
    if (!ok || chave <= 0)
        return;
    m_chaveMensagem = chave;
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    if (KxPageControl->currentWidget() != KxPagDados)
        KxPageControl->setCurrentWidget(KxPagDados);
    else
        AbreDocumento(true);
    if (params.size() < 3)
        return;
    ToolNavigator1->ButtonClick(nbEditar);
    if (params.at(2).toBool()) {
        chkGuiaRemessa->setChecked(true);
        AtualizaImpressoes();
        pgcItens->setCurrentWidget(tsGuia);
    }
}
