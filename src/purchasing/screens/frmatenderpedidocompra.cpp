#include "frmatenderpedidocompra.h"

#include "atendimentopedidocompraxml.h"
#include "pedidocompraatendimentohandle.h"
#include "pedidocompraatendimentoparanotahandle.h"

#include "checkacess.h"
#include "config.h"
#include "dm.h"
#include "empresa.h"
#include "formlauncher.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "notaentrada.h"
#include "notaentradafacade.h"
#include "notahandle.h"
#include "pedidoentrada.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "session.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace frmatenderpedidocompra {

using wizardpaginas::NovaPagina;
using wizardpaginas::Layout;
using wizardpaginas::Coluna;
using wizardpaginas::Grade;

QLineEdit* Edit(QWidget* pai, const char* nome, bool habilitado = true)
{
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->setEnabled(habilitado);
    return edit;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

QString Config(const char* nome)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

TPrefComercial* Preferencia()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* pref = empresa ? empresa->GetPrefComercial() : nullptr;
    return pref && pref->Active() && !pref->IsEmpty() ? pref : nullptr;
}

bool TemAcesso(const QString& atividade)
{
    TCheckAcess* acesso = CheckAcess();
    return !acesso || !acesso->Ativo() || acesso->TemAcesso(atividade);
}

QString Quantidade(const TKxDecimal& valor)
{
    return FormatQuantity(valor.ToDouble());
}

TKxDecimal Decimal(const QString& texto)
{
    TKxDecimal valor;
    if (!texto.trimmed().isEmpty() && !TKxDecimal::TryParse(texto.trimmed(), &valor))
        throw EKxError(QStringLiteral("-Valor inválido: %1").arg(texto));
    return valor;
}

// The NF-e sending screen lives above purchasing: it is found by its class
// name. A program built without it leaves the note to the note screen.
void EnviaNFe(qint64 nota)
{
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QStringLiteral("TFrmEnviaNfeSped"));
    if (!entrada)
        return;
    std::unique_ptr<QWidget> tela(entrada->Create(nullptr));
    tela->setProperty("PkNota", nota);
    QMetaObject::invokeMethod(tela.get(), "ExecutaEnvio");
}

} // namespace frmatenderpedidocompra

namespace fap = frmatenderpedidocompra;

const QString TfrmAtenderPedidoCompra::MsgAbandonar = QStringLiteral(
    "Foi gerada uma nota de Entrada, se o processo for abandonado sem ser finalizado a Nota será cancelada. Confirma?");

TfrmAtenderPedidoCompra::TfrmAtenderPedidoCompra(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TPedidoCompraAtendimentoHandle>())
    , m_xml(std::make_unique<TAtendimentoPedidoCompraXml>())
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("frmAtenderPedidoCompra"));
    setWindowTitle(QStringLiteral("Atendimento de Pedido Compra"));
    resize(900, 620);
    m_dsTemp = new TKxDataSource(this);
    m_dsPedidos = new TKxDataSource(this);
    m_dsItens = new TKxDataSource(this);
    m_dsProgramacao = new TKxDataSource(this);
    m_dsParcelas = new TKxDataSource(this);

    // --- first page: filters and the supplier's note
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Atendimento de Pedidos Compra"));
    Label2->setText(QStringLiteral("Este processo efetua o atendimento de Pedidos de compra, gerando Notas."));
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    auto* gf = new QGridLayout(filtros);
    pkEmpresa = fap::Edit(filtros, "pkEmpresa", false);
    btnNFe = new QPushButton(QStringLiteral("NF-e"), filtros);
    btnNFe->setObjectName(QStringLiteral("btnNFe"));
    btnNFe->setToolTip(QStringLiteral("Importar XML"));
    dtProcessamento = fap::Data(filtros, "dtProcessamento");
    chkbPedidoEspecifico = new QCheckBox(QStringLiteral("Pedido Específico"), filtros);
    chkbPedidoEspecifico->setObjectName(QStringLiteral("chkbPedidoEspecifico"));
    NumeroPedido = fap::Edit(filtros, "NumeroPedido", false);
    gf->addWidget(new QLabel(QStringLiteral("Empresa"), filtros), 0, 0);
    gf->addWidget(pkEmpresa, 0, 1);
    gf->addWidget(btnNFe, 0, 2);
    gf->addWidget(new QLabel(QStringLiteral("Programados Até"), filtros), 1, 0);
    gf->addWidget(dtProcessamento, 1, 1);
    gf->addWidget(chkbPedidoEspecifico, 2, 0);
    gf->addWidget(new QLabel(QStringLiteral("Número Pedido"), filtros), 2, 1);
    gf->addWidget(NumeroPedido, 2, 2);
    fap::Layout(tsBegin)->addWidget(filtros);

    auto* nota = new QGroupBox(tsBegin);
    auto* gn = new QGridLayout(nota);
    fk_serie = new TKxLocateCode(nota);
    fk_serie->setObjectName(QStringLiteral("fk_serie"));
    fk_serie->SetCaption(QStringLiteral("Série das Notas Fiscais a Serem Geradas"));
    fk_serie->LocateTable = QStringLiteral("FatSerieNota");
    fk_serie->SetLocateKeyField(QStringLiteral("pk_serienota"));
    fk_serie->SetLocateSearchFields(QStringLiteral("Descricao"));
    cbAtendEstoqueAuto = new QCheckBox(QStringLiteral("Atendimento Automático"), nota);
    cbAtendEstoqueAuto->setObjectName(QStringLiteral("cbAtendEstoqueAuto"));
    cbAtendEstoqueAuto->setChecked(true);
    cbAtendEstoqueAuto->setVisible(false);
    dtEmissao = fap::Data(nota, "dtEmissao");
    dtEntrada = fap::Data(nota, "dtEntrada");
    NumeroNota = fap::Edit(nota, "NumeroNota");
    NumeroNota->setMaxLength(8);
    NumeroNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9#]*")), NumeroNota));
    fk_cliFor = new TKxLocateCode(nota);
    fk_cliFor->setObjectName(QStringLiteral("fk_cliFor"));
    fk_cliFor->SetCaption(QStringLiteral("Fornecedor"));
    fk_cliFor->LocateTable = QStringLiteral("AllCliFor");
    fk_cliFor->SetLocateKeyField(QStringLiteral("pk_cliFor"));
    fk_cliFor->SetLocateSearchFields(QStringLiteral("Nome"));
    fk_cliFor->SetLocateWhere(QStringLiteral("Fornecedor = '1'"));
    fk_cliFor->LocateColumnGrid = QStringLiteral("CPF as CNPJ_CPF");
    CkbEmissaoPropria = new QCheckBox(QStringLiteral("Emissão Própria"), nota);
    CkbEmissaoPropria->setObjectName(QStringLiteral("CkbEmissaoPropria"));
    gn->addWidget(fk_serie, 0, 0, 1, 4);
    gn->addWidget(new QLabel(QStringLiteral("Data Emissão"), nota), 1, 0);
    gn->addWidget(dtEmissao, 1, 1);
    gn->addWidget(new QLabel(QStringLiteral("Data Entrada"), nota), 1, 2);
    gn->addWidget(dtEntrada, 1, 3);
    gn->addWidget(new QLabel(QStringLiteral("Número Nota"), nota), 2, 0);
    gn->addWidget(NumeroNota, 2, 1);
    gn->addWidget(CkbEmissaoPropria, 2, 2);
    gn->addWidget(cbAtendEstoqueAuto, 2, 3);
    gn->addWidget(fk_cliFor, 3, 0, 1, 4);
    fap::Layout(tsBegin)->addWidget(nota);
    fap::Layout(tsBegin)->addStretch();

    connect(chkbPedidoEspecifico, &QCheckBox::toggled, this, [this](bool marcado) {
        NumeroPedido->setEnabled(marcado);
        if (!marcado)
            NumeroPedido->clear();
    });
    connect(CkbEmissaoPropria, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado)
            NumeroNota->setText(QStringLiteral("######"));
        NumeroNota->setEnabled(!marcado);
    });
    connect(btnNFe, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            const QString arquivo =
                QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("XML (*.XML *.xml)"));
            if (!arquivo.isEmpty())
                CarregaXml(arquivo);
        });
    });

    // --- orders and items
    tbsPedidos = fap::NovaPagina(Pages, QStringLiteral("Pedidos Pendentes"), "tbsPedidos");
    dbgPedido = fap::Grade(tbsPedidos, "dbgPedido", m_dsPedidos,
                           {fap::Coluna("numero", "Número", 80), fap::Coluna("nome", "Fornecedor", 260),
                            fap::Coluna("TotalGeral", "Total Pedido", 100),
                            fap::Coluna("dataGeracao", "Data Geração", 90),
                            fap::Coluna("StatusDescricao", "Status", 140)});
    dbgPedido->setMaximumHeight(120);
    lblPedidos = new QLabel(tbsPedidos);
    lblPedidos->setObjectName(QStringLiteral("lblPedidos"));
    dbgItem = fap::Grade(tbsPedidos, "dbgItem", m_dsItens,
                         {fap::Coluna("numeroItem", "Item", 40), fap::Coluna("fk_produto", "Produto", 90),
                          fap::Coluna("CodigoAlternativo", "Código Alternativo", 110),
                          fap::Coluna("quantAtender", "Qtd. Atender", 80),
                          fap::Coluna("vlrUnitario", "Vrl. Unitário", 80),
                          fap::Coluna("quantProgramada", "Qtd. Programada", 90),
                          fap::Coluna("quantPendente", "Qtd. Pendente", 80),
                          fap::Coluna("quantidade", "Qtd. Pedida", 80),
                          fap::Coluna("quantAtendida", "Qtd. Já Atendida", 90)});
    dbgItem->setMaximumHeight(140);
    fap::Layout(tbsPedidos)->addWidget(dbgPedido);
    fap::Layout(tbsPedidos)->addWidget(lblPedidos);
    fap::Layout(tbsPedidos)->addWidget(dbgItem);
    auto* gi = new QGridLayout;
    edtDescricao = fap::Edit(tbsPedidos, "edtDescricao", false);
    edtQtdAtender = fap::Edit(tbsPedidos, "edtQtdAtender");
    edtQtdConvertida = fap::Edit(tbsPedidos, "edtQtdConvertida");
    edtUnidade = fap::Edit(tbsPedidos, "edtUnidade");
    edtUnidadeEstoque = fap::Edit(tbsPedidos, "edtUnidadeEstoque", false);
    edtVlrUnitario = fap::Edit(tbsPedidos, "edtVlrUnitario");
    gi->addWidget(new QLabel(QStringLiteral("Descrição do Produto"), tbsPedidos), 0, 0);
    gi->addWidget(edtDescricao, 0, 1, 1, 5);
    int coluna = 0;
    for (const auto& [legenda, edit] : {std::pair<const char*, QLineEdit*>{"Qtd. Atender", edtQtdAtender},
                                        {"Qtd. Convertida", edtQtdConvertida},
                                        {"Unidade", edtUnidade},
                                        {"Unidade Estoque", edtUnidadeEstoque},
                                        {"Vlr. Unitário", edtVlrUnitario}}) {
        gi->addWidget(new QLabel(QString::fromUtf8(legenda), tbsPedidos), 1, coluna);
        gi->addWidget(edit, 2, coluna++);
    }
    btnAtenderAuto = new QPushButton(QStringLiteral("Atender Itens automaticamente"), tbsPedidos);
    btnAtenderAuto->setObjectName(QStringLiteral("btnAtenderAuto"));
    gi->addWidget(btnAtenderAuto, 2, coluna);
    fap::Layout(tbsPedidos)->addLayout(gi);
    fap::Layout(tbsPedidos)->addWidget(new QLabel(QStringLiteral("Consumo de Programação Item"), tbsPedidos));
    KxDbGrid1 = fap::Grade(tbsPedidos, "KxDbGrid1", m_dsProgramacao,
                           {fap::Coluna("data", "Data ", 90), fap::Coluna("quantidade", "Qtd. Programada", 100),
                            fap::Coluna("quantidadeEntregue", "Qtd. Entregue", 100),
                            fap::Coluna("quantidadePendente", "Qtd. Pendente", 100)});
    fap::Layout(tbsPedidos)->addWidget(KxDbGrid1);
    m_dsItens->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            MostraItem();
    };
    connect(edtQtdAtender, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { QtdAtenderExit(); }); });
    connect(edtQtdConvertida, &QLineEdit::editingFinished, this,
            [this] { KxProtege([this] { GravaCampoItem(edtQtdConvertida, "quantConvertida"); }); });
    connect(edtVlrUnitario, &QLineEdit::editingFinished, this,
            [this] { KxProtege([this] { GravaCampoItem(edtVlrUnitario, "vlrUnitario"); }); });
    connect(edtUnidade, &QLineEdit::editingFinished, this,
            [this] { KxProtege([this] { GravaCampoItem(edtUnidade, "fk_unidadeFisica"); }); });
    connect(btnAtenderAuto, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            m_handle->AtendeAutomaticamente();
            MostraItem();
        });
    });
    KxDbGrid1->OnAfterSelect = [this](TKxDbGrid*) { edtQtdAtender->setFocus(); };

    // --- the notes generated
    tbsFaturando = fap::NovaPagina(Pages, QStringLiteral("Notas Geradas"), "tbsFaturando");
    auto* dados = new QGroupBox(QStringLiteral("Dados da Nota."), tbsFaturando);
    auto* gd = new QGridLayout(dados);
    edtNumeroNota = fap::Edit(dados, "edtNumeroNota", false);
    edtFornecedorNota = fap::Edit(dados, "edtFornecedorNota", false);
    edtCondicaoNota = fap::Edit(dados, "edtCondicaoNota", false);
    edtTotalNota = fap::Edit(dados, "edtTotalNota", false);
    int linha = 0;
    for (const auto& [legenda, edit] : {std::pair<const char*, QLineEdit*>{"Número da Nota", edtNumeroNota},
                                        {"Fornecedor", edtFornecedorNota},
                                        {"Condição de Pagamento", edtCondicaoNota},
                                        {"Total Nota", edtTotalNota}}) {
        gd->addWidget(new QLabel(QString::fromUtf8(legenda), dados), linha, 0);
        gd->addWidget(edit, linha++, 1);
    }
    lblNota = new QLabel(dados);
    lblNota->setObjectName(QStringLiteral("lblNota"));
    btnNotaAnterior = new QPushButton(QStringLiteral("<"), dados);
    btnNotaAnterior->setObjectName(QStringLiteral("btnNotaAnterior"));
    btnNotaProxima = new QPushButton(QStringLiteral(">"), dados);
    btnNotaProxima->setObjectName(QStringLiteral("btnNotaProxima"));
    auto* passos = new QHBoxLayout;
    passos->addWidget(btnNotaAnterior);
    passos->addWidget(lblNota);
    passos->addWidget(btnNotaProxima);
    passos->addStretch();
    gd->addLayout(passos, linha, 0, 1, 2);
    fap::Layout(tbsFaturando)->addWidget(dados);
    auto* pagamentos = new QGroupBox(QStringLiteral("Pagamentos"), tbsFaturando);
    auto* gp = new QVBoxLayout(pagamentos);
    KxDbGrid2 = fap::Grade(pagamentos, "KxDbGrid2", m_dsParcelas,
                           {fap::Coluna("Percentual", "Percentual", 90), fap::Coluna("Pagamento", "Data Pagamento", 110),
                            fap::Coluna("Valor", "Valor", 110)});
    gp->addWidget(KxDbGrid2);
    fap::Layout(tbsFaturando)->addWidget(pagamentos);
    btnDetalhes = new QPushButton(QStringLiteral("Detalhes da Nota"), tbsFaturando);
    btnDetalhes->setObjectName(QStringLiteral("btnDetalhes"));
    fap::Layout(tbsFaturando)->addWidget(btnDetalhes);
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { AbreDetalhes(); }); });
    connect(btnNotaAnterior, &QPushButton::clicked, this,
            [this] { KxProtege([this] { MostraNota(m_handle->ParaNota()->IndiceAtual() - 1); }); });
    connect(btnNotaProxima, &QPushButton::clicked, this,
            [this] { KxProtege([this] { MostraNota(m_handle->ParaNota()->IndiceAtual() + 1); }); });

    tbsFinal = fap::NovaPagina(Pages, QStringLiteral("Processo Terminado"), "tbsFinal");
    fap::Layout(tbsFinal)->addWidget(new QLabel(QStringLiteral("Processamento Terminado"), tbsFinal));
    fap::Layout(tbsFinal)->addStretch();

    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { Finaliza(); }); });
}

TfrmAtenderPedidoCompra::~TfrmAtenderPedidoCompra() = default;

void TfrmAtenderPedidoCompra::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDate hoje = GetDefaultConnection()->DATE();
    for (QDateEdit* data : {dtProcessamento, dtEmissao, dtEntrada})
        data->setDate(hoje);
    pkEmpresa->setText(QString::number(RunTimeSession()->GetERPInfo()->IdEmpresa));
    for (const auto& [nome, tipo, tamanho] : {std::tuple<const char*, TFieldType, int>{"fk_serienota", ftString, 5},
                                              {"fk_cliFor", ftInteger, 0}}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = tipo;
        campo.Size = tamanho;
        m_temp->FieldDefs().append(campo);
    }
    m_temp->CreateDataSet();
    m_temp->Append();
    m_dsTemp->SetDataSet(m_temp.get());
    fk_serie->SetDataSource(m_dsTemp);
    fk_serie->SetDataField(QStringLiteral("fk_serienota"));
    fk_cliFor->SetDataSource(m_dsTemp);
    fk_cliFor->SetDataField(QStringLiteral("fk_cliFor"));
    btnDetalhes->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TfrmNotaEntrada")));
    SetPaginas({tsBegin, tbsPedidos, tbsFaturando, tbsFinal});
}

void TfrmAtenderPedidoCompra::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_preparado)
        return;
    // Opened by the purchase-order screen with its order.
    auto* pedido = Acao ? qobject_cast<TPedidoEntrada*>(Acao->data().value<QObject*>()) : nullptr;
    if (pedido && pedido->Active() && !pedido->IsEmpty())
        Prepara(pedido->GetFieldAsInteger(TPedidoNota::fk_empresa),
                pedido->GetFieldAsString(TPedidoNota::numero).trimmed(),
                pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
}

void TfrmAtenderPedidoCompra::Prepara(int empresa, const QString& numeroPedido, qint64 fornecedor)
{
    CreateForm();
    m_preparado = true;
    if (empresa != 0)
        pkEmpresa->setText(QString::number(empresa));
    if (fornecedor != 0)
        SetFornecedor(fornecedor);
    if (!numeroPedido.trimmed().isEmpty()) {
        chkbPedidoEspecifico->setChecked(true);
        NumeroPedido->setText(numeroPedido.trimmed());
        if (TPrefComercial* pref = fap::Preferencia())
            SetSerie(pref->GetFieldAsString(TPrefComercial::fk_serieNota).trimmed());
    }
}

void TfrmAtenderPedidoCompra::SetFornecedor(qint64 fornecedor)
{
    if (m_temp->State() != dsEdit && m_temp->State() != dsInsert)
        m_temp->Edit();
    m_temp->FieldByName(QStringLiteral("fk_cliFor"))->SetAsLargeInt(fornecedor);
}

void TfrmAtenderPedidoCompra::SetSerie(const QString& serie)
{
    if (m_temp->State() != dsEdit && m_temp->State() != dsInsert)
        m_temp->Edit();
    m_temp->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(serie);
}

QString TfrmAtenderPedidoCompra::Serie() const
{
    return m_temp->FieldByName(QStringLiteral("fk_serienota"))->AsString().trimmed();
}

qint64 TfrmAtenderPedidoCompra::Fornecedor() const
{
    return m_temp->FieldByName(QStringLiteral("fk_cliFor"))->AsLargeInt();
}

void TfrmAtenderPedidoCompra::CarregaXml(const QString& arquivo)
{
    m_xml->CarregaXml(arquivo);
    NumeroPedido->setText(m_xml->NumeroPedido);
    chkbPedidoEspecifico->setChecked(true);
    SetFornecedor(m_xml->Fornecedor);
    if (m_xml->DataEmissao.isValid())
        dtEmissao->setDate(m_xml->DataEmissao);
    NumeroNota->setText(m_xml->NumeroNota);
    fk_serie->setFocus();
}

bool TfrmAtenderPedidoCompra::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tbsPedidos) {
        TPedidoCompraAtendimentoHandle& handle = *m_handle;
        handle.SetDataProgramacao(dtProcessamento->date());
        handle.SetUsaProgramacao(true);
        handle.SetEmpresa(pkEmpresa->text().trimmed().toInt());
        handle.SetAtendimentoAutomatico(cbAtendEstoqueAuto->isChecked());
        handle.SetPedidoEspecifico(0);
        handle.SetNumeroNota(NumeroNota->text().trimmed());
        handle.SetDataEmissao(QDateTime(dtEmissao->date(), QTime()));
        handle.SetDataEntrada(QDateTime(dtEntrada->date(), QTime()));
        bool pode = true;
        if (dtEntrada->date() != GetDefaultConnection()->DATE() &&
            Pergunta(QStringLiteral("Data de entrada diferente da data do sistema. Prosseguir ?")) != IDYES)
            pode = false;
        if (dtEmissao->date() > dtEntrada->date()) {
            Mensagem(QStringLiteral("Data de Entrada não pode ser menor que a data de Emissão, Verifique."));
            pode = false;
        }
        if (Fornecedor() == 0) {
            Mensagem(QStringLiteral("Selecione o Fornecedor!"));
            pode = false;
        }
        if (Serie().isEmpty()) {
            Mensagem(QStringLiteral("Série inválida!"));
            pode = false;
        } else if (chkbPedidoEspecifico->isChecked()) {
            if (NumeroPedido->text().trimmed().isEmpty()) {
                Mensagem(QStringLiteral("Informe o número do pedido específico!"));
                pode = false;
            } else if (!handle.LocalizaPedidoEspecifico(NumeroPedido->text().trimmed())) {
                Mensagem(QStringLiteral("Pedido específicado não encontrado!"));
                pode = false;
            }
        }
        bool ok = false;
        const qlonglong numero = NumeroNota->text().trimmed().toLongLong(&ok);
        if (!CkbEmissaoPropria->isChecked() && (!ok || numero == 0)) {
            Mensagem(QStringLiteral("Número de Nota inválido!"));
            pode = false;
        }
        return pode;
    }
    if (nextPage == tbsFaturando && !m_handle->ExisteItemAtender()) {
        Mensagem(QStringLiteral("Não existe Item a Receber!"));
        return false;
    }
    return true;
}

void TfrmAtenderPedidoCompra::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsPedidos && PaginaAnterior() == tsBegin) {
        KxProtege([this] { CarregaPedidos(); });
        return;
    }
    if (sheet == tbsFaturando && PaginaAnterior() == tbsPedidos) {
        DesabilitaBotoes({bwAvancar});
        try {
            GeraNotas();
        } catch (...) {
            KxShowError(std::current_exception());
            return;
        }
        DesabilitaBotoes({bwVoltar});
        HabilitaBotoes({bwAvancar});
    }
}

void TfrmAtenderPedidoCompra::CarregaPedidos()
{
    const bool alteraValor = fap::Config("ALTERARVALORUNIT") == QLatin1String("1");
    edtVlrUnitario->setReadOnly(!alteraValor);
    m_handle->AdicionaFornecedor(Fornecedor(), true);
    m_handle->Pesquisar();
    m_handle->LigaPedidos(m_dsPedidos);
    m_handle->LigaItens(m_dsItens);
    m_handle->LigaProgramacao(m_dsProgramacao);
    for (TKxDbGrid* grade : {dbgPedido, dbgItem, KxDbGrid1})
        grade->Rebind();
    lblPedidos->setText(QString::number(m_handle->Pedidos()->RecordCount()) + QStringLiteral(" pedido(s)"));
    if (m_xml->Carregado())
        m_handle->AplicaXml(*m_xml);
    MostraItem();
}

void TfrmAtenderPedidoCompra::MostraItem()
{
    TKxDataSet* itens = m_handle->Itens();
    const bool vazio = !itens || itens->IsEmpty();
    for (QLineEdit* edit : {edtQtdAtender, edtQtdConvertida, edtUnidade, edtVlrUnitario})
        edit->setEnabled(!vazio);
    if (vazio) {
        for (QLineEdit* edit : {edtDescricao, edtQtdAtender, edtQtdConvertida, edtUnidade, edtUnidadeEstoque,
                                edtVlrUnitario})
            edit->clear();
        return;
    }
    edtDescricao->setText(m_handle->CampoItem(QStringLiteral("descricao"))->AsString());
    edtQtdAtender->setText(fap::Quantidade(m_handle->CampoItem(QStringLiteral("quantAtender"))->AsBCD()));
    edtQtdConvertida->setText(fap::Quantidade(m_handle->CampoItem(QStringLiteral("quantConvertida"))->AsBCD()));
    edtUnidade->setText(m_handle->CampoItem(QStringLiteral("fk_unidadeFisica"))->AsString());
    edtUnidadeEstoque->setText(m_handle->CampoItem(QStringLiteral("fk_unidadeFisicaEstoque"))->AsString());
    edtVlrUnitario->setText(FormatValue(m_handle->CampoItem(QStringLiteral("vlrUnitario"))->AsBCD().ToDouble()));
}

void TfrmAtenderPedidoCompra::GravaCampoItem(QLineEdit* edit, const char* campo)
{
    TKxDataSet* itens = m_handle->Itens();
    if (!itens || itens->IsEmpty() || edit->isReadOnly())
        return;
    if (itens->State() != dsEdit && itens->State() != dsInsert)
        itens->Edit();
    TKxField* field = m_handle->CampoItem(QString::fromLatin1(campo));
    if (field->DataType() == ftString)
        field->SetAsString(edit->text().trimmed().toUpper());
    else
        field->SetAsBCD(fap::Decimal(edit->text()).Rescaled(6));
    m_handle->GravaItem();
}

void TfrmAtenderPedidoCompra::QtdAtenderExit()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!itens || itens->IsEmpty())
        return;
    GravaCampoItem(edtQtdAtender, "quantAtender");
    m_handle->ConfereQuantidadeAtender();
    TPrefComercial* pref = fap::Preferencia();
    const bool geraExcedente =
        pref && pref->GetFieldAsString(TPrefComercial::GeraProgExcedenteNadata).trimmed() == QLatin1String("1");
    const TKxDecimal atender = m_handle->CampoItem(QStringLiteral("quantAtender"))->AsBCD();
    if (!geraExcedente && atender > m_handle->CampoItem(QStringLiteral("quantProgramada"))->AsBCD() &&
        Pergunta(QStringLiteral("Quantidade informada excede a programação para até esta data. Deseja prosseguir "
                                "utilizando\rprogramações futuras ?")) != IDYES)
        edtQtdAtender->setFocus();
    m_handle->ConsomeProgramacao(atender);
    m_handle->ConverteQuantidadeItem();
    MostraItem();
}

void TfrmAtenderPedidoCompra::GeraNotas()
{
    TKxWaitGuard espera(QStringLiteral("Processando Informações... Aguarde."));
    m_handle->GravaNotas(Serie(), m_xml.get());
    m_notaPendente = true;
    espera.Hide();
    MostraNota(0);
}

void TfrmAtenderPedidoCompra::MostraNota(int indice)
{
    TPedidoCompraAtendimentoParaNotaHandle* paraNota = m_handle->ParaNota();
    paraNota->SelecionaNota(indice);
    TNotaEntrada* nota = paraNota->NotaAtual();
    const int total = paraNota->QuantidadeNotas();
    lblNota->setText(QStringLiteral("Nota %1 de %2").arg(paraNota->IndiceAtual() + 1).arg(total));
    btnNotaAnterior->setEnabled(paraNota->IndiceAtual() > 0);
    btnNotaProxima->setEnabled(paraNota->IndiceAtual() + 1 < total);
    if (!nota)
        return;
    edtNumeroNota->setText(nota->GetFieldAsString(TPedidoNota::numero).trimmed());
    const QVector<kxsql::TRow> nomes = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT (SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :F), "
                       "(SELECT DESCRICAO FROM FATCONDPAGTO WHERE PK_CONDPAGTO = :C) FROM RDB$DATABASE"),
        {{QStringLiteral("F"), nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor)},
         {QStringLiteral("C"), nota->GetFieldAsInteger(TPedidoNota::fk_condPagto)}});
    edtFornecedorNota->setText(nomes.isEmpty() ? QString() : kxsql::Text(nomes[0][0]).trimmed());
    edtCondicaoNota->setText(nomes.isEmpty() ? QString() : kxsql::Text(nomes[0][1]).trimmed());
    edtTotalNota->setText(FormatMoney(nota->GetFieldAsDecimal(TPedidoNota::totalGeral).ToDouble()));
    paraNota->CarregaParcelas(*nota);
    paraNota->LigaParcelas(m_dsParcelas);
    KxDbGrid2->Rebind();
}

void TfrmAtenderPedidoCompra::AbreDetalhes()
{
    TNotaEntrada* nota = m_handle->ParaNota()->NotaAtual();
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actNotaEntrada")) : nullptr;
    if (!nota || !acao)
        return;
    const QVariant tag = acao->data();
    acao->setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setData(tag);
        acao->setToolTip(QString());
        throw;
    }
    acao->setData(0);
    acao->setToolTip(QString());
    MostraNota(m_handle->ParaNota()->IndiceAtual());
}

void TfrmAtenderPedidoCompra::Finaliza()
{
    if (!m_notaPendente) {
        btnFinishClick();
        return;
    }
    const bool propria = CkbEmissaoPropria->isChecked();
    const bool fiscal = fap::TemAcesso(QStringLiteral("actProcessarRecebimentoFiscal"));
    const QList<qint64> chaves = m_handle->ParaNota()->ChavesNotas();
    // A receipt that refuses a note leaves it saved: closing asks nothing then.
    m_notaPendente = false;
    TKxWaitGuard espera(QStringLiteral("Finalizando Processo... Aguarde."));
    for (const qint64 chave : chaves) {
        TNotaEntrada nota;
        if (!nota.LoadByPk(chave) || nota.IsEmpty())
            continue;
        const int modelo = TNotaHandle::GetModeloDocto(nota.GetFieldAsString(TNota::fk_serieNota).trimmed());
        const QVector<kxsql::TRow> operacao = kxsql::Select(
            GetDefaultConnection(), QStringLiteral("SELECT NOTAIMPORTACAO FROM FATOPERNOTA WHERE PK_OPERNOTA = :O"),
            {{QStringLiteral("O"), nota.GetFieldAsInteger(TPedidoNota::fk_operNota)}});
        const bool importacao = !operacao.isEmpty() && kxsql::Text(operacao[0][0]).trimmed() == QLatin1String("1");
        const auto marcaPropria = [&nota](bool numerar) {
            TKxTransacao transacao;
            nota.DisableValidation();
            try {
                if (!nota.IsEditing())
                    nota.Edit();
                if (numerar)
                    nota.SetFieldAsString(TPedidoNota::numero, QStringLiteral("######"));
                nota.SetFieldAsBoolean(TNotaEntrada::emissaoPropria, true);
                nota.Post();
                nota.ApplyUpdates(0);
            } catch (...) {
                nota.EnableValidation();
                throw;
            }
            nota.EnableValidation();
            transacao.Commit();
        };
        if (modelo == 55 && propria) {
            if (!importacao)
                TNotaEntradaFacade::ProcessaRecebimentoFisico(&nota);
            if (fiscal)
                TNotaEntradaFacade::ProcessaRecebimentoFiscal(&nota);
            marcaPropria(false);
            if (fiscal) {
                espera.Hide();
                fap::EnviaNFe(chave);
            }
            continue;
        }
        if (propria)
            marcaPropria(true);
        TNotaEntradaFacade::ProcessaRecebimentoFisico(&nota);
        if (fiscal && Pergunta(QStringLiteral("Deseja processar o Recebimento Fiscal?")) == IDYES)
            TNotaEntradaFacade::ProcessaRecebimentoFiscal(&nota);
        if (propria) {
            espera.Hide();
            TNotaEntradaFacade::Imprimir(&nota);
        }
    }
    espera.Hide();
    btnFinishClick();
}

void TfrmAtenderPedidoCompra::CancelaNotas()
{
    for (const qint64 chave : m_handle->ParaNota()->ChavesNotas())
        TPedidoCompraAtendimentoHandle::CancelaNota(chave);
    m_notaPendente = false;
}

void TfrmAtenderPedidoCompra::closeEvent(QCloseEvent* event)
{
    if (m_notaPendente) {
        if (Pergunta(MsgAbandonar) != IDYES) {
            event->ignore();
            return;
        }
        try {
            CancelaNotas();
        } catch (...) {
            event->ignore();
            KxShowError(std::current_exception());
            return;
        }
    }
    TGRFrmPadraoWizard::closeEvent(event);
}

void AbreAtendimentoPedidoCompra(int empresa, const QString& numeroPedido, qint64 fornecedor)
{
    TfrmAtenderPedidoCompra wizard(KxMainWindow());
    wizard.Prepara(empresa, numeroPedido, fornecedor);
    KxExecModal(&wizard);
}
