#include "frmdevolucaoretorno.h"

#include "frmdevolucaoretornoeditaritem.h"
#include "notaentradafacade.h"
#include "retornodevolucaohandle.h"

#include "config.h"
#include "dm.h"
#include "empresa.h"
#include "erpinfo.h"
#include "frmitemnotaprodutoloteregistro.h"
#include "grfrmpadraowizardpaginas.h"
#include "itemnota.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "lookupform.h"
#include "msgstack.h"
#include "notaentrada.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace frmdevolucaoretorno {

using wizardpaginas::Coluna;
using wizardpaginas::Grade;
using wizardpaginas::Layout;
using wizardpaginas::NovaPagina;

TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& legenda, const char* tabela, const char* chave,
                     const char* exibe, const QString& condicao = QString())
{
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(legenda);
    busca->LocateTable = QString::fromLatin1(tabela);
    busca->SetLocateKeyField(QString::fromLatin1(chave));
    busca->SetLocateSearchFields(QString::fromLatin1(exibe));
    if (!condicao.isEmpty())
        busca->SetLocateWhere(condicao);
    return busca;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

TPrefComercial* Preferencia()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* pref = empresa ? empresa->GetPrefComercial() : nullptr;
    return pref && pref->Active() && !pref->IsEmpty() ? pref : nullptr;
}

int EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

// The screen of the note's action, modal on the object; the answer is what
// the screen left in the action's data (-1 saved, -2 cancelled).
int AbreNaAcaoNotaEntrada(TNotaEntrada* nota)
{
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actNotaEntrada")) : nullptr;
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela de notas de entrada não está disponível."));
    if (TMsgStack* pilha = DM()->MsgStack())
        pilha->Push(TMsgObject(), QStringLiteral("FrmNotaEntrada"), {QStringLiteral("RECEBIMENTODEVOLUCAO")});
    const QString dica = acao->toolTip();
    acao->setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    acao->setToolTip(QStringLiteral("MODAL"));
    int resposta = -2;
    try {
        acao->trigger();
        bool ok = false;
        const int valor = acao->data().toInt(&ok);
        resposta = ok ? valor : -2;
    } catch (...) {
        acao->setData(0);
        acao->setToolTip(dica);
        throw;
    }
    acao->setData(0);
    acao->setToolTip(dica);
    return resposta;
}

QString Texto(TKxField* campo)
{
    return campo ? campo->AsString().trimmed() : QString();
}

} // namespace frmdevolucaoretorno

namespace fdr = frmdevolucaoretorno;

std::function<int(TNotaEntrada*)> TfrmDevolucaoRetorno::AbreNotaEntrada = fdr::AbreNaAcaoNotaEntrada;
std::function<bool(TNota*, qint64, int)> TfrmDevolucaoRetorno::EditaMaterialTransformado =
    [](TNota* nota, qint64 item, int modo) { return TFrmDevolucaoRetornoEditarItem::Executa(nota, item, modo); };
std::function<void(TNotaEntrada*, qint64)> TfrmDevolucaoRetorno::RegistraItem = [](TNotaEntrada* nota, qint64 item) {
    TNotaEntrada salva;
    if (!salva.LoadByPk(nota->PKValue()) || salva.IsEmpty())
        return;
    TItemNota* itens = salva.GetItems();
    if (!itens->LocatePK(item))
        return;
    TfrmItemNotaProdutoLoteRegistro::Executa(
        item, itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed(), itens->GetGrupoProduto(),
        salva.GetFieldAsLargeInt(TPedidoNota::fk_clifor), itens->GetFieldAsDecimal(TItemPedidoNota::quantidade),
        salva.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), 2,
        salva.GetFieldAsString(TPedidoNota::tipoDocumento).trimmed());
};

const QString TfrmDevolucaoRetorno::MsgAbandonar = QStringLiteral(
    "Foi gerada uma nota de Entrada, se o processo for abandonado sem ser finalizado a Nota será cancelada. Confirma?");

TfrmDevolucaoRetorno::TfrmDevolucaoRetorno(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TRetornoDevolucaoHandle>())
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("frmDevolucaoRetorno"));
    setWindowTitle(QStringLiteral("Retorno/Devolução de Mercadorias"));
    resize(900, 640);
    m_dsTemp = new TKxDataSource(this);
    m_dsPedido = new TKxDataSource(this);
    m_dsPedidoItem = new TKxDataSource(this);
    m_dsGeradas = new TKxDataSource(this);
    m_dsLote = new TKxDataSource(this);

    // --- start page: filters
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Retorno/Devolução de Mercadorias"));
    Label2->setText(
        QStringLiteral("Este processo efetua a Devolução/Retorno de  Mercadorias, gerando a entrada e a(s) Nota(s)."));
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    auto* gf = new QGridLayout(filtros);
    pkEmpresa = fdr::Busca(filtros, "pkEmpresa", QStringLiteral("Empresa"), "ALLEMPRESAS", "PK_EMPRESAS", "NomeEmpresa");
    pkEmpresa->setEnabled(false);
    lblPeriodo = new QLabel(QStringLiteral("Período de Emissão das Notas "), filtros);
    dtpEmissaoInicial = fdr::Data(filtros, "dtpEmissaoInicial");
    dtpEmissaoFinal = fdr::Data(filtros, "dtpEmissaoFinal");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(lblPeriodo);
    periodo->addWidget(dtpEmissaoInicial);
    periodo->addWidget(new QLabel(QStringLiteral(" Até "), filtros));
    periodo->addWidget(dtpEmissaoFinal);
    periodo->addStretch();
    FK_CLIFOR = fdr::Busca(filtros, "FK_CLIFOR", QStringLiteral("Cliente"), "AllCliFor", "pk_cliFor", "Nome",
                           QStringLiteral("Cliente = '1' and  Situacao = 'A'"));
    Fk_CondPagto = fdr::Busca(filtros, "Fk_CondPagto", QStringLiteral("Condição de Pagamento"), "FatCondPagto",
                              "pk_condPagto", "Descricao");
    gf->addWidget(pkEmpresa, 0, 0, 1, 2);
    gf->addLayout(periodo, 1, 0, 1, 2);
    gf->addWidget(FK_CLIFOR, 2, 0);
    gf->addWidget(Fk_CondPagto, 2, 1);
    fdr::Layout(tsBegin)->addWidget(filtros);

    auto* geracao = new QGroupBox(tsBegin);
    auto* gg = new QGridLayout(geracao);
    fk_serie = fdr::Busca(geracao, "fk_serie", QStringLiteral("Série das Notas Fiscais a Serem Geradas"), "FatSerieNota",
                          "pk_serienota", "Descricao");
    fk_operNota = fdr::Busca(geracao, "fk_operNota", QStringLiteral("Finalidade"), "FatOperNota", "pk_operNota",
                             "Descricao", QStringLiteral("sentido = 'E'"));
    RdoOperRealizar = new QGroupBox(QStringLiteral("Operação a Realizar"), geracao);
    RdoOperRealizar->setObjectName(QStringLiteral("RdoOperRealizar"));
    auto* go = new QHBoxLayout(RdoOperRealizar);
    rdoRemessa = new QRadioButton(QStringLiteral("Remessa / Devolução Simples"), RdoOperRealizar);
    rdoCobranca = new QRadioButton(QStringLiteral("Somente Cobrança"), RdoOperRealizar);
    rdoAmbos = new QRadioButton(QStringLiteral("Ambos"), RdoOperRealizar);
    m_grupoOperacao = new QButtonGroup(this);
    int indice = 0;
    for (QRadioButton* botao : {rdoRemessa, rdoCobranca, rdoAmbos}) {
        m_grupoOperacao->addButton(botao, indice++);
        go->addWidget(botao);
    }
    rdoAmbos->setChecked(true);
    Panel3 = new QWidget(geracao);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* gp = new QHBoxLayout(Panel3);
    gp->setContentsMargins(0, 0, 0, 0);
    gp->addWidget(new QLabel(QStringLiteral("Nota"), Panel3));
    LocateFK_Nota = new QLineEdit(Panel3);
    LocateFK_Nota->setObjectName(QStringLiteral("LocateFK_Nota"));
    LocateFK_Nota->setReadOnly(true);
    gp->addWidget(LocateFK_Nota);
    lkup = new TLookUpForm(Panel3);
    lkup->setObjectName(QStringLiteral("lkup"));
    lkup->Title = QStringLiteral("Pesquisar ...");
    lkup->SetConnection(TKxConnection::GetDefault());
    lkup->ReturnFromField = QStringLiteral("código");
    lkup->UseOrderBy = false;
    gp->addWidget(lkup);
    gg->addWidget(fk_serie, 0, 0);
    gg->addWidget(fk_operNota, 0, 1);
    gg->addWidget(RdoOperRealizar, 1, 0, 1, 2);
    gg->addWidget(Panel3, 2, 0, 1, 2);
    fdr::Layout(tsBegin)->addWidget(geracao);
    fdr::Layout(tsBegin)->addStretch();

    connect(m_grupoOperacao, &QButtonGroup::idClicked, this, [this](int) { RdoOperRealizarClick(); });
    lkup->BeforeExecute = [this](TLookUpForm* busca) {
        const int empresa = pkEmpresa->text().trimmed().toInt();
        const TSqlComando comando =
            m_modo == ModoTransferencia
                ? TRetornoDevolucaoHandle::SqlNotasTransferidas(empresa)
                : TRetornoDevolucaoHandle::SqlNotasEntradaFornecedor(empresa, Temp("fk_CliFor").toLongLong());
        busca->ReturnFromField = m_modo == ModoTransferencia ? QStringLiteral("Código") : QStringLiteral("código");
        busca->SetSQL({comando.Sql});
        for (auto it = comando.Params.constBegin(); it != comando.Params.constEnd(); ++it) {
            TKxSearchParam& parametro = busca->Parameters().ParamByName(it.key());
            parametro.DataType = ftLargeint;
            parametro.Value = it.value();
        }
    };
    lkup->AfterExecute = [this](TLookUpForm* busca) {
        bool ok = false;
        const qint64 nota = busca->ValorSelecionado.trimmed().toLongLong(&ok);
        SetNota(ok ? nota : 0);
    };
    FK_CLIFOR->OnExit = [this](QWidget*) {
        KxProtege([this] {
            const qint64 cliente = Temp("fk_CliFor").toLongLong();
            if (cliente <= 0)
                return;
            const int condicao = TRetornoDevolucaoHandle::CondPagtoDoCliente(cliente);
            if (condicao > 0)
                SetCondPagto(condicao);
        });
    };
    fk_operNota->BeforeSearch = [this](QObject*) {
        const char* flag = m_modo == ModoTransferencia    ? " And Transferencia = "
                           : m_modo == ModoBeneficiamento ? " And Beneficiamento = "
                                                          : " And Devolucao = ";
        fk_operNota->SetLocateWhere(QStringLiteral("sentido = 'E'") + QString::fromLatin1(flag) +
                                    QStringLiteral("'1'"));
    };

    // --- the outgoing notes and their items
    tbsPedidos = fdr::NovaPagina(Pages, QStringLiteral("Notas de Saída"), "tbsPedidos");
    dbgPedido = fdr::Grade(tbsPedidos, "dbgPedido", m_dsPedido,
                           {fdr::Coluna("numero", "Número", 80), fdr::Coluna("nome", "Cliente", 260),
                            fdr::Coluna("TotalGeral", "Total Pedido", 100),
                            fdr::Coluna("dataGeracao", "Data Geração", 90),
                            fdr::Coluna("StatusDescricao", "Status", 140)});
    dbgPedido->setMaximumHeight(130);
    qtdPedidos = new QLabel(tbsPedidos);
    qtdPedidos->setObjectName(QStringLiteral("qtdPedidos"));
    btnAtenderTds = new QPushButton(QStringLiteral("Atender todos"), tbsPedidos);
    btnAtenderTds->setObjectName(QStringLiteral("btnAtenderTds"));
    btnAtenderTds->setVisible(false);
    auto* linhaPedidos = new QHBoxLayout;
    linhaPedidos->addWidget(qtdPedidos);
    linhaPedidos->addStretch();
    linhaPedidos->addWidget(btnAtenderTds);
    dbgItem = fdr::Grade(tbsPedidos, "dbgItem", m_dsPedidoItem,
                         {fdr::Coluna("numeroItem", "Item", 40), fdr::Coluna("fk_produto", "Código", 90),
                          fdr::Coluna("descricao", "Descrição", 260), fdr::Coluna("quantidade", "Quantidade", 80),
                          fdr::Coluna("vlrUnitario", "Vrl. Unitário", 80),
                          fdr::Coluna("qtdDevolvida", "Qtd. Devolvida", 90)});
    fdr::Layout(tbsPedidos)->addWidget(dbgPedido);
    fdr::Layout(tbsPedidos)->addLayout(linhaPedidos);
    fdr::Layout(tbsPedidos)->addWidget(dbgItem);
    memoDescricao = new QPlainTextEdit(tbsPedidos);
    memoDescricao->setObjectName(QStringLiteral("memoDescricao"));
    memoDescricao->setReadOnly(true);
    memoDescricao->setMaximumHeight(50);
    fdr::Layout(tbsPedidos)->addWidget(memoDescricao);
    auto* linhaItem = new QHBoxLayout;
    lblQtdDevolver = new QLabel(QStringLiteral("Qtd. a Devolver"), tbsPedidos);
    qtdDevolver = new TKxDBEdit(tbsPedidos);
    qtdDevolver->setObjectName(QStringLiteral("qtdDevolver"));
    qtdDevolver->SetDataSource(m_dsPedidoItem);
    qtdDevolver->SetDataField(QStringLiteral("qtdDevolver"));
    edtUnidade = new TKxDBEdit(tbsPedidos);
    edtUnidade->setObjectName(QStringLiteral("edtUnidade"));
    edtUnidade->SetDataSource(m_dsPedidoItem);
    edtUnidade->SetDataField(QStringLiteral("fk_unidadeFisica"));
    edtUnidade->SetReadOnly(true);
    edtUnidade->setMaximumWidth(60);
    BtnEditarRetorno = new QPushButton(QStringLiteral("Material Transformado"), tbsPedidos);
    BtnEditarRetorno->setObjectName(QStringLiteral("BtnEditarRetorno"));
    BtnEditarRetorno->setEnabled(false);
    linhaItem->addWidget(lblQtdDevolver);
    linhaItem->addWidget(qtdDevolver);
    linhaItem->addWidget(edtUnidade);
    linhaItem->addWidget(BtnEditarRetorno);
    linhaItem->addStretch();
    fdr::Layout(tbsPedidos)->addLayout(linhaItem);
    qtdDevolver->OnExit = [this](QWidget*) { KxProtege([this] { qtdDevolverExit(); }); };
    connect(btnAtenderTds, &QPushButton::clicked, this, [this] { KxProtege([this] { btnAtenderTdsClick(); }); });
    connect(BtnEditarRetorno, &QPushButton::clicked, this,
            [this] { KxProtege([this] { BtnEditarRetornoClick(); }); });
    m_dsPedidoItem->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            ItemMudou();
    };

    // --- the note generated
    tbsAjustes = fdr::NovaPagina(Pages, QStringLiteral("Notas Geradas"), "tbsAjustes");
    dbgGeradas = fdr::Grade(tbsAjustes, "dbgGeradas", m_dsGeradas,
                            {fdr::Coluna("pk_pedidoNota", "ID", 80), fdr::Coluna("Numero", "Nota", 80),
                             fdr::Coluna("nome", "Cliente/Fornecedor", 300)});
    fdr::Layout(tbsAjustes)->addWidget(dbgGeradas);
    btnAjustes = new QPushButton(QStringLiteral("&Ajustar Impostos"), tbsAjustes);
    btnAjustes->setObjectName(QStringLiteral("btnAjustes"));
    auto* linhaPedido = new QHBoxLayout;
    linhaPedido->addWidget(btnAjustes);
    linhaPedido->addSpacing(20);
    linhaPedido->addWidget(new QLabel(QStringLiteral("Pedido de Compra"), tbsAjustes));
    numeroPedidoCompra = new QLineEdit(tbsAjustes);
    numeroPedidoCompra->setObjectName(QStringLiteral("numeroPedidoCompra"));
    numeroPedidoCompra->setMaximumWidth(160);
    linhaPedido->addWidget(numeroPedidoCompra);
    lkfPedidoCompra = new TLookUpForm(tbsAjustes);
    lkfPedidoCompra->setObjectName(QStringLiteral("lkfPedidoCompra"));
    lkfPedidoCompra->Title = QStringLiteral("Pesquisar ...");
    lkfPedidoCompra->SetConnection(TKxConnection::GetDefault());
    lkfPedidoCompra->ReturnFromField = QStringLiteral("Numero");
    lkfPedidoCompra->SetReturnToEdit(numeroPedidoCompra);
    lkfPedidoCompra->UseOrderBy = false;
    lkfPedidoCompra->BeforeExecute = [this](TLookUpForm* busca) {
        const TSqlComando comando =
            TRetornoDevolucaoHandle::SqlPedidosCompra(pkEmpresa->text().trimmed().toInt(), QString(), true);
        busca->SetSQL({comando.Sql});
        for (auto it = comando.Params.constBegin(); it != comando.Params.constEnd(); ++it) {
            TKxSearchParam& parametro = busca->Parameters().ParamByName(it.key());
            parametro.DataType = ftInteger;
            parametro.Value = it.value();
        }
    };
    lkfPedidoCompra->AfterExecute = [this](TLookUpForm*) { KxProtege([this] { lkfPedidoCompraAfterExecute(); }); };
    linhaPedido->addWidget(lkfPedidoCompra);
    linhaPedido->addStretch();
    fdr::Layout(tbsAjustes)->addLayout(linhaPedido);
    connect(btnAjustes, &QPushButton::clicked, this, [this] { KxProtege([this] { btnAjustesClick(); }); });
    connect(numeroPedidoCompra, &QLineEdit::editingFinished, this,
            [this] { KxProtege([this] { lkfPedidoCompraAfterExecute(); }); });

    // --- lot registration of the note's items
    TbsLoteRegistro = fdr::NovaPagina(Pages, QStringLiteral("Lote Registro"), "TbsLoteRegistro");
    KxDbGrid2 = fdr::Grade(TbsLoteRegistro, "KxDbGrid2", m_dsLote,
                           {fdr::Coluna("NUMEROITEM", "Item", 40), fdr::Coluna("FK_PRODUTO", "Cód. Produto", 100),
                            fdr::Coluna("DESCRICAORED", "Descrição", 260),
                            fdr::Coluna("QUANTIDADE", "Quantidade ", 90)});
    BtnRegistro = new QPushButton(QStringLiteral("Registro"), TbsLoteRegistro);
    BtnRegistro->setObjectName(QStringLiteral("BtnRegistro"));
    fdr::Layout(TbsLoteRegistro)->addWidget(KxDbGrid2);
    fdr::Layout(TbsLoteRegistro)->addWidget(BtnRegistro, 0, Qt::AlignLeft);
    connect(BtnRegistro, &QPushButton::clicked, this, [this] { KxProtege([this] { BtnRegistroClick(); }); });

    tbsFinal = fdr::NovaPagina(Pages, QStringLiteral("Conclusão do Processo"), "tbsFinal");
    Label3 = new QLabel(QStringLiteral("Clique em Finalizar, para concluir o processo de Retorno/Devolução, gerando a "
                                       "Nota de Entrada e o Recebimento Físico e Fiscal."),
                        tbsFinal);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    fdr::Layout(tbsFinal)->addWidget(Label3);
    fdr::Layout(tbsFinal)->addStretch();

    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { Finaliza(); }); });
}

TfrmDevolucaoRetorno::~TfrmDevolucaoRetorno()
{
    for (TKxDataSource* fonte : {m_dsTemp, m_dsPedido, m_dsPedidoItem, m_dsGeradas, m_dsLote})
        fonte->SetDataSet(nullptr);
}

void TfrmDevolucaoRetorno::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDate hoje = GetDefaultConnection()->DATE();
    dtpEmissaoFinal->setDate(hoje);
    dtpEmissaoInicial->setDate(hoje.addDays(-120));
    for (const auto& [nome, tipo, tamanho] : {std::tuple<const char*, TFieldType, int>{"fk_CliFor", ftLargeint, 0},
                                              {"fk_CondPagto", ftInteger, 0},
                                              {"fk_serienota", ftString, 5},
                                              {"Fk_Nota", ftLargeint, 0},
                                              {"Pk_Pedidonota", ftLargeint, 0},
                                              {"fk_operNota", ftInteger, 0},
                                              {"pkEmpresa", ftInteger, 0}}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = tipo;
        campo.Size = tamanho;
        m_temp->FieldDefs().append(campo);
    }
    m_temp->CreateDataSet();
    m_temp->Append();
    m_dsTemp->SetDataSet(m_temp.get());
    for (const auto& [busca, campo] : {std::pair<TKxLocateCode*, const char*>{FK_CLIFOR, "fk_CliFor"},
                                       {Fk_CondPagto, "fk_CondPagto"},
                                       {fk_serie, "fk_serienota"},
                                       {fk_operNota, "fk_operNota"},
                                       {pkEmpresa, "pkEmpresa"}}) {
        busca->SetDataSource(m_dsTemp);
        busca->SetDataField(QString::fromLatin1(campo));
    }
    SetEmpresa(fdr::EmpresaSessao());
    if (TPrefComercial* pref = fdr::Preferencia())
        SetSerie(pref->GetFieldAsString(TPrefComercial::fk_serieNota).trimmed());
    const int decimais = KxMaskDecimals(QuantityMask());
    qtdDevolver->SetDecimais(decimais);
    m_handle->SetDataSourceNotas(m_dsPedido);
    m_handle->SetDataSourceItens(m_dsPedidoItem);
    m_handle->SetDataSourceNotasGeradas(m_dsGeradas);
    TPrefComercial* pref = fdr::Preferencia();
    const bool lote =
        pref && pref->GetFieldAsString(TPrefComercial::InformarNumSerieDevol).trimmed() == QLatin1String("1");
    if (lote)
        SetPaginas({tsBegin, tbsPedidos, tbsAjustes, TbsLoteRegistro, tbsFinal});
    else
        SetPaginas({tsBegin, tbsPedidos, tbsAjustes, tbsFinal});
}

void TfrmDevolucaoRetorno::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_mostrado)
        return;
    m_mostrado = true;
    const QString acao = Acao ? Acao->objectName() : QString();
    m_modo = acao == QLatin1String("actRecepcaoBeneficiamento")  ? ModoBeneficiamento
             : acao == QLatin1String("actRecepcaoNFTransferida") ? ModoTransferencia
                                                                 : ModoRetorno;
    const QString titulo = Acao ? Acao->text().remove(QLatin1Char('&')) : QString();
    if (m_modo == ModoBeneficiamento) {
        if (!titulo.isEmpty()) {
            setWindowTitle(titulo);
            lblTitulo->setText(titulo);
        }
        rdoRemessa->setText(QStringLiteral("Remessa"));
        Label3->setText(QStringLiteral(
            "Clique em Finalizar, para concluir o processo de Beneficiamento, imprimindo a Nota de Saida."));
        Label2->setVisible(false);
        RdoOperRealizar->setVisible(true);
        BtnEditarRetorno->setVisible(true);
        RdoOperRealizarClick();
        return;
    }
    RdoOperRealizar->setVisible(false);
    rdoRemessa->setChecked(true);
    Panel3->setVisible(false);
    BtnEditarRetorno->setVisible(false);
    if (m_modo != ModoTransferencia)
        return;
    if (!titulo.isEmpty()) {
        setWindowTitle(titulo);
        lblTitulo->setText(titulo);
    }
    pkEmpresa->setEnabled(true);
    const int matriz = TRetornoDevolucaoHandle::MatrizDaEmpresa(fdr::EmpresaSessao());
    if (matriz > 0)
        SetEmpresa(matriz);
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, FK_CLIFOR, lblPeriodo, dtpEmissaoInicial,
                                                      dtpEmissaoFinal})
        w->setVisible(false);
    lblQtdDevolver->setText(QStringLiteral("Qtd. a Receber"));
    btnAtenderTds->setVisible(true);
    Panel3->setVisible(true);
    Panel3->setEnabled(true);
}

void TfrmDevolucaoRetorno::CampoTemp(const char* campo, const QVariant& valor)
{
    if (m_temp->State() != dsEdit && m_temp->State() != dsInsert)
        m_temp->Edit();
    TKxField* field = m_temp->FieldByName(QString::fromLatin1(campo));
    if (valor.isNull())
        field->Clear();
    else
        field->SetValue(valor);
}

QVariant TfrmDevolucaoRetorno::Temp(const char* campo) const
{
    TKxField* field = m_temp->FieldByName(QString::fromLatin1(campo));
    return field && !field->IsNull() ? field->Value() : QVariant();
}

void TfrmDevolucaoRetorno::SetCliente(qint64 cliente)
{
    CampoTemp("fk_CliFor", cliente);
}

void TfrmDevolucaoRetorno::SetCondPagto(int condicao)
{
    CampoTemp("fk_CondPagto", condicao);
}

void TfrmDevolucaoRetorno::SetSerie(const QString& serie)
{
    CampoTemp("fk_serienota", serie);
}

void TfrmDevolucaoRetorno::SetOperacao(int operacao)
{
    CampoTemp("fk_operNota", operacao);
}

void TfrmDevolucaoRetorno::SetEmpresa(int empresa)
{
    CampoTemp("pkEmpresa", empresa);
}

void TfrmDevolucaoRetorno::SetNota(qint64 nota)
{
    CampoTemp("Fk_Nota", nota);
    LocateFK_Nota->setText(TRetornoDevolucaoHandle::NumeroDaNota(nota));
}

qint64 TfrmDevolucaoRetorno::PedidoCompra() const
{
    return Temp("Pk_Pedidonota").toLongLong();
}

int TfrmDevolucaoRetorno::OperacaoRealizar() const
{
    const int escolhida = m_grupoOperacao->checkedId();
    return escolhida < 0 ? 0 : escolhida;
}

void TfrmDevolucaoRetorno::RdoOperRealizarClick()
{
    if (m_modo == ModoBeneficiamento)
        Panel3->setEnabled(OperacaoRealizar() == TRetornoDevolucaoHandle::OpSomenteCobranca);
}

void TfrmDevolucaoRetorno::CopiaFiltros()
{
    TRetornoDevolucaoHandle& h = *m_handle;
    h.Empresa = Temp("pkEmpresa").toInt();
    h.Cliente = Temp("fk_CliFor").toLongLong();
    h.Serie = Temp("fk_serienota").toString().trimmed();
    h.Operacao = Temp("fk_operNota").toInt();
    h.DataInicial = dtpEmissaoInicial->date();
    h.DataFinal = dtpEmissaoFinal->date();
    h.OperacaoRealizar = OperacaoRealizar();
    h.NotaVinculada = Temp("Fk_Nota").toLongLong();
    h.Transferencia = m_modo == ModoTransferencia;
    h.CondPagto = Temp("fk_CondPagto").toInt();
    if (m_modo == ModoTransferencia && h.NotaVinculada > 0)
        TRetornoDevolucaoHandle::NumeroDaNota(h.NotaVinculada, &h.Cliente);
}

bool TfrmDevolucaoRetorno::CarregaNotas()
{
    const TRetornoDevolucaoHandle& h = *m_handle;
    const bool filtros = h.Empresa > 0 && !h.Serie.isEmpty() && h.Operacao > 0 && h.Cliente > 0 &&
                         (m_modo != ModoTransferencia || h.NotaVinculada > 0);
    if (filtros) {
        m_handle->CarregaNotas();
        dbgPedido->Rebind();
        dbgItem->Rebind();
        qtdPedidos->setText(QString::number(h.Notas()->RecordCount()) + QStringLiteral(" nota(s)"));
        if (!h.Itens()->IsEmpty())
            h.Itens()->First();
        ItemMudou();
    }
    if (!filtros || h.Notas()->IsEmpty()) {
        CaixaMensagem(QStringLiteral("Não foram encontradas Notas para o filtro informado !"), QStringLiteral("Atenção"),
                      MB_ICONEXCLAMATION, MB_OK);
        return false;
    }
    return true;
}

bool TfrmDevolucaoRetorno::GeraNota()
{
    Label3->setVisible(false);
    btnCancFinish->setEnabled(false);
    try {
        m_handle->GeraNotaEntrada();
    } catch (...) {
        btnCancFinish->setEnabled(true);
        Label3->setVisible(true);
        throw;
    }
    btnCancFinish->setEnabled(true);
    dbgGeradas->Rebind();
    TNotaEntrada* nota = m_handle->GetNotaEntrada();
    TItemNota* itens = nota ? nota->GetItems() : nullptr;
    if (!itens || !itens->Active() || itens->IsEmpty()) {
        Label3->setVisible(true);
        Mensagem(QStringLiteral("Não foram informados Itens!"));
        return false;
    }
    const int resposta = AbreNotaEntrada(nota);
    Label3->setVisible(true);
    if (resposta != -1) {
        // The note stays in memory, its transaction open, to be generated again.
        if (!m_handle->Notas()->IsEmpty())
            m_handle->Notas()->First();
        return false;
    }
    m_handle->GravaNota();
    m_notaGerada = true;
    DesabilitaBotoes({bwVoltar});
    if (Paginas().contains(TbsLoteRegistro)) {
        m_dsLote->SetDataSet(nota->GetItems()->GetInternalDataSet());
        KxDbGrid2->Rebind();
    }
    return true;
}

bool TfrmDevolucaoRetorno::PodeAvancar(QWidget* nextPage)
{
    // A refusal or a failure is shown and the wizard stays where it is.
    try {
        CopiaFiltros();
        if (nextPage == tbsPedidos)
            return CarregaNotas();
        if (nextPage == tbsAjustes)
            return GeraNota();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

void TfrmDevolucaoRetorno::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsAjustes && m_notaGerada)
        DesabilitaBotoes({bwVoltar});
    if (sheet == tbsFinal && PaginaAnterior() == tbsAjustes)
        KxProtege([this] { MarcaPedidoCompra(); });
}

void TfrmDevolucaoRetorno::ItemMudou()
{
    TKxDataSet* itens = m_handle->Itens();
    const bool vazio = !itens || itens->IsEmpty();
    memoDescricao->setPlainText(vazio ? QString() : fdr::Texto(itens->FieldByName(QStringLiteral("descricao"))));
    BtnEditarRetorno->setEnabled(!vazio && itens->FieldByName(QStringLiteral("qtdDevolver"))->AsBCD().Sign() > 0);
    const QString mascara = GetConfigGeral()->GetValue(QStringLiteral("MascaraProduto")).toString().trimmed();
    if (!vazio && !mascara.isEmpty()) {
        TKxField* produto = itens->FieldByName(QStringLiteral("fk_produto"));
        const QString edicao = mascara + QStringLiteral(";0;_");
        if (produto && produto->EditMask != edicao)
            produto->EditMask = edicao;
    }
}

void TfrmDevolucaoRetorno::qtdDevolverExit()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!itens || itens->IsEmpty())
        return;
    m_handle->ValidaQtdDevolver();
    itens->Next();
    ItemMudou();
}

void TfrmDevolucaoRetorno::btnAtenderTdsClick()
{
    m_handle->AtenderTodos();
    ItemMudou();
}

void TfrmDevolucaoRetorno::BtnEditarRetornoClick()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!itens || itens->IsEmpty())
        return;
    CopiaFiltros();
    m_handle->CriaNotaEntrada();
    const qint64 item = itens->FieldByName(QStringLiteral("pk_itemPedidoNota"))->AsLargeInt();
    m_handle->SetMaterialTransformado(EditaMaterialTransformado(m_handle->GetNotaEntrada(), item, OperacaoRealizar()));
}

void TfrmDevolucaoRetorno::btnAjustesClick()
{
    TNotaEntrada* nota = m_handle->GetNotaEntrada();
    if (!nota)
        return;
    // Opened for the taxes only: the note stays the wizard's.
    nota->setProperty("Parametro", 3);
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actNotaEntrada")) : nullptr;
    if (!acao)
        return;
    acao->setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setData(0);
        acao->setToolTip(QString());
        throw;
    }
    acao->setData(0);
    acao->setToolTip(QString());
}

void TfrmDevolucaoRetorno::AtualizaPedidoCompra(const QString& numero)
{
    if (numero.trimmed().isEmpty())
        return;
    CampoTemp("Pk_Pedidonota", TRetornoDevolucaoHandle::PedidoCompraPorNumero(Temp("pkEmpresa").toInt(), numero));
}

void TfrmDevolucaoRetorno::lkfPedidoCompraAfterExecute()
{
    AtualizaPedidoCompra(numeroPedidoCompra->text());
}

// Reaching the end straight from the generated note: the purchase order
// looked up is served.
void TfrmDevolucaoRetorno::MarcaPedidoCompra()
{
    TRetornoDevolucaoHandle::MarcaPedidoCompraAtendido(Temp("pkEmpresa").toInt(), numeroPedidoCompra->text(),
                                                       PedidoCompra());
}

void TfrmDevolucaoRetorno::BtnRegistroClick()
{
    TNotaEntrada* nota = m_handle->GetNotaEntrada();
    TKxClientDataSet* itens = m_dsLote->DataSet();
    if (!nota || !itens || itens->IsEmpty())
        return;
    RegistraItem(nota, itens->FieldByName(QStringLiteral("PK_ITEMPEDIDONOTA"))->AsLargeInt());
}

void TfrmDevolucaoRetorno::Finaliza()
{
    TNotaEntrada* nota = m_handle->GetNotaEntrada();
    if (nota && m_notaGerada) {
        if (Pergunta(QStringLiteral("Deseja processar o Recebimento Fisico ?")) == IDYES)
            TNotaEntradaFacade::ProcessaRecebimentoFisico(nota);
        m_handle->GeraOcorrenciaTitulos();
        // The fiscal receipt runs whole in one transaction: titles and status
        // are written together or not at all.
        if (Pergunta(QStringLiteral("Deseja processar o Recebimento Fiscal ?")) == IDYES)
            TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota);
    }
    m_notaGerada = false;
    btnFinishClick();
}

void TfrmDevolucaoRetorno::closeEvent(QCloseEvent* event)
{
    if (m_notaGerada) {
        if (Pergunta(MsgAbandonar) != IDYES) {
            event->ignore();
            return;
        }
        try {
            m_handle->AbandonaNota();
        } catch (...) {
            event->ignore();
            KxShowError(std::current_exception());
            return;
        }
        m_notaGerada = false;
    }
    m_handle->DesfazTransacao();
    TGRFrmPadraoWizard::closeEvent(event);
}
