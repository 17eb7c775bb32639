#include "frmemissaopedidosaida.h"

#include "pedidosaidahandle.h"

#include "fraperiodo.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsysutils.h"
#include "nfelistatela.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmEmissaoPedidoSaida::TFrmEmissaoPedidoSaida(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_registro(std::make_unique<TKxDataSet>())
{
    setObjectName(QStringLiteral("FrmEmissaoPedidoSaida"));
    setWindowTitle(QString::fromUtf8("Impressão de Pedidos em Lote"));
    resize(760, 540);
    m_dsRegistro = new TKxDataSource(this);
    m_ds = new TKxDataSource(this);
    // The program's default printer before the print dialog changes it.
    m_impressoraPadrao = GetDefaultPrinterName();
    for (const auto& [nome, tipo] : {std::pair{"DataI", ftDate}, std::pair{"DataF", ftDate},
                                     std::pair{"CliI", ftInteger}, std::pair{"CliF", ftInteger}}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = tipo;
        m_registro->FieldDefs().append(def);
    }

    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Impressão de Pedidos em Lote"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* opcoes = new QGroupBox(QString::fromUtf8("Opções de Filtro"), tsBegin);
    opcoes->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QHBoxLayout(opcoes);
    rbEmissao = new QRadioButton(QStringLiteral("Filtar por data de Emissão"), opcoes);
    rbCliente = new QRadioButton(QStringLiteral("Filtrar por Cliente"), opcoes);
    rbEmissao->setChecked(true);
    radios->addWidget(rbEmissao);
    radios->addWidget(rbCliente);
    inicio->addWidget(opcoes);
    GpbEmissao = new QGroupBox(QString::fromUtf8("Por data de emissão"), tsBegin);
    GpbEmissao->setObjectName(QStringLiteral("GpbEmissao"));
    fraPeriodo = new TfraPeriodo(GpbEmissao);
    (new QVBoxLayout(GpbEmissao))->addWidget(fraPeriodo);
    inicio->addWidget(GpbEmissao);
    GpbCliente = new QGroupBox(QStringLiteral(" Intervalo de Clientes "), tsBegin);
    GpbCliente->setObjectName(QStringLiteral("GpbCliente"));
    auto* clientes = new QVBoxLayout(GpbCliente);
    for (auto [campo, nome, rotulo] : {std::tuple{&FK_CLIFORInicio, "FK_CLIFORInicio", "Inicio"},
                                       std::tuple{&FK_CLIFORFinal, "FK_CLIFORFinal", "Final"}}) {
        *campo = new TKxLocateCode(GpbCliente);
        (*campo)->setObjectName(QString::fromLatin1(nome));
        (*campo)->SetCaption(QString::fromLatin1(rotulo));
        (*campo)->LocateTable = QStringLiteral("AllCliFor");
        (*campo)->SetLocateKeyField(QStringLiteral("Pk_CliFor"));
        (*campo)->SetLocateSearchFields(QStringLiteral("Nome"));
        (*campo)->SetLocateWhere(QStringLiteral("Cliente = '1' and  Situacao = 'A'"));
        clientes->addWidget(*campo);
    }
    GpbCliente->setEnabled(false);
    inicio->addWidget(GpbCliente);
    auto* ordem = new QHBoxLayout;
    ordem->addWidget(new QLabel(QStringLiteral("Ordenar por:"), tsBegin));
    CbOrdem = new QComboBox(tsBegin);
    CbOrdem->setObjectName(QStringLiteral("CbOrdem"));
    CbOrdem->addItems({QString::fromUtf8("Número Pedido"), QString::fromUtf8("Data Emissão"), QStringLiteral("Cliente")});
    ordem->addWidget(CbOrdem);
    ordem->addStretch(1);
    inicio->addLayout(ordem);
    inicio->addStretch(1);

    TbsListaPedidos = new QWidget;
    TbsListaPedidos->setObjectName(QStringLiteral("TbsListaPedidos"));
    auto* lista = new QVBoxLayout(TbsListaPedidos);
    DbgPedidos = new TKxDbGrid(TbsListaPedidos);
    DbgPedidos->setObjectName(QStringLiteral("DbgPedidos"));
    DbgPedidos->SetDataSource(m_ds);
    TKxDbGridColumn marca;
    marca.FieldName = QStringLiteral("Check");
    marca.Title = QStringLiteral("Seleciona");
    marca.Width = 60;
    marca.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    DbgPedidos->Columns() = {marca, coluna(QStringLiteral("NUMERO"), QString::fromUtf8("Número"), 80),
                             coluna(QStringLiteral("DATAGERACAO"), QStringLiteral("Data"), 90),
                             coluna(QStringLiteral("Nome"), QStringLiteral("Cliente"), 300),
                             coluna(QStringLiteral("STATUSDESCRICAO"), QString::fromUtf8("Descrição"), 160)};
    DbgPedidos->ColumnsChanged();
    DbgPedidos->SetCheckField(true);
    DbgPedidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->addWidget(DbgPedidos, 1);
    auto* botoes = new QHBoxLayout;
    BitBtn2 = new QPushButton(QStringLiteral("&Marcar Todos"), TbsListaPedidos);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("&Desmarcar Todos"), TbsListaPedidos);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("&Imprimir"), TbsListaPedidos);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    botoes->addWidget(BitBtn2);
    botoes->addWidget(BitBtn3);
    botoes->addStretch(1);
    botoes->addWidget(BitBtn4);
    lista->addLayout(botoes);
    Pages->addTab(TbsListaPedidos, QStringLiteral("Pedidos"));

    connect(rbEmissao, &QRadioButton::toggled, this, [this] { RadioGroup1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { KxProtege([this] { BitBtn4Click(); }); });
}

TFrmEmissaoPedidoSaida::~TFrmEmissaoPedidoSaida()
{
    m_ds->SetDataSet(nullptr);
    m_dsRegistro->SetDataSet(nullptr);
    SetDefaultPrinter(m_impressoraPadrao);
}

void TFrmEmissaoPedidoSaida::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_registro->CreateDataSet();
    m_registro->Append();
    m_dsRegistro->SetDataSet(m_registro.get());
    FK_CLIFORInicio->SetDataSource(m_dsRegistro);
    FK_CLIFORInicio->SetDataField(QStringLiteral("CliI"));
    FK_CLIFORFinal->SetDataSource(m_dsRegistro);
    FK_CLIFORFinal->SetDataField(QStringLiteral("CliF"));
    fraPeriodo->Inicializa();
}

void TFrmEmissaoPedidoSaida::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

bool TFrmEmissaoPedidoSaida::PorCliente() const
{
    return rbCliente->isChecked();
}

void TFrmEmissaoPedidoSaida::RadioGroup1Click()
{
    GpbEmissao->setEnabled(!PorCliente());
    GpbCliente->setEnabled(PorCliente());
}

bool TFrmEmissaoPedidoSaida::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != TbsListaPedidos)
        return true;
    if (m_registro->State() != dsEdit && m_registro->State() != dsInsert)
        m_registro->Edit();
    if (!PorCliente()) {
        m_registro->FieldByName(QStringLiteral("DataI"))->SetAsDate(fraPeriodo->GetDataInicial());
        m_registro->FieldByName(QStringLiteral("DataF"))->SetAsDate(fraPeriodo->GetDataFinal());
        return true;
    }
    if (m_registro->FieldByName(QStringLiteral("CliI"))->AsLargeInt() == 0 ||
        m_registro->FieldByName(QStringLiteral("CliF"))->AsLargeInt() == 0) {
        Mensagem(QStringLiteral("Informe um intervalo de Clientes"), 0);
        return false;
    }
    // The order list always bounds the generation date: by client it takes
    // every date.
    m_registro->FieldByName(QStringLiteral("DataI"))->SetAsDate(QDate(1900, 1, 1));
    m_registro->FieldByName(QStringLiteral("DataF"))->SetAsDate(QDate(9999, 12, 31));
    return true;
}

void TFrmEmissaoPedidoSaida::PaginaExibida(QWidget* sheet)
{
    if (m_ativado && sheet == TbsListaPedidos && PaginaAnterior() == tsBegin)
        KxProtege([this] { TbsListaPedidosShow(); });
}

void TFrmEmissaoPedidoSaida::TbsListaPedidosShow()
{
    m_ds->SetDataSet(nullptr);
    m_pedidos = TPedidoSaidaHandle::ConsultaPedidosParaImpressao(m_registro.get(), PorCliente(), CbOrdem->currentIndex());
    m_ds->SetDataSet(m_pedidos.get());
    DbgPedidos->Rebind();
    DbgPedidos->SelectAllRows(false);
}

void TFrmEmissaoPedidoSaida::MarcaTodos(bool marcar)
{
    nfelistatela::MarcaTodas(DbgPedidos, marcar);
}

void TFrmEmissaoPedidoSaida::BitBtn4Click()
{
    QStringList chaves;
    TKxClientDataSet* lista = DbgPedidos->DataSet();
    if (lista && lista->Active()) {
        const TKxBookmark atual = lista->GetBookmark();
        for (const TKxBookmark marca : nfelistatela::MarcadasEmOrdem(DbgPedidos)) {
            lista->GotoBookmark(marca);
            chaves << lista->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsString();
        }
        lista->GotoBookmark(atual);
    }
    TPedidoSaidaHandle::ImprimirPedidosEmLote(chaves);
}
