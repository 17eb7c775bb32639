#include "frmimportaxmlnotaentrada.h"

#include "osbeneficiamentoservico.h"

#include "frmpedidonotacondpagto.h"
#include "kxdbedit.h"
#include "kxinputboxtext.h"
#include "kxwaitsink.h"
#include "nfeentrada.h"
#include "itemframecomum.h"
#include "screenregistry.h"
#include "telasdocumento.h"

#include "importaxmlnotaentradahandle.h"

#include "businessguards.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "itemnotaentrada.h"
#include "kxprotege.h"
#include "notaentrada.h"
#include "pedidonotacondpagto.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmimportaxmlnotaentrada {

using wizardpaginas::NovaPagina;
using wizardpaginas::Layout;
using wizardpaginas::Coluna;
using wizardpaginas::Grade;

TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& legenda, const QString& tabela,
                     const QString& chave, const QString& pesquisa)
{
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(legenda);
    busca->LocateTable = tabela;
    busca->SetLocateKeyField(chave);
    busca->SetLocateSearchFields(pesquisa);
    return busca;
}

} // namespace frmimportaxmlnotaentrada

namespace fix = frmimportaxmlnotaentrada;

TFrmImportaXMLNotaEntrada::TFrmImportaXMLNotaEntrada(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TImportaXMLNotaEntradaHandle>())
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmImportaXMLNotaEntrada"));
    setWindowTitle(QStringLiteral("Importar NF-e"));
    resize(900, 600);
    m_dsTemp = new TKxDataSource(this);
    m_dsNota = new TKxDataSource(this);
    m_dsProdutos = new TKxDataSource(this);
    m_dsItens = new TKxDataSource(this);
    m_dsParcelas = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Arquivo da NF-e"));
    Label2->setText(QStringLiteral("Este processo gera uma Nota de Entrada a partir do XML da NF-e do fornecedor."));
    edtArquivo = new QLineEdit(tsBegin);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    btnArquivo = new QPushButton(QStringLiteral("..."), tsBegin);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    auto* arquivo = new QHBoxLayout;
    arquivo->addWidget(new QLabel(QStringLiteral("Arquivo XML"), tsBegin));
    arquivo->addWidget(edtArquivo, 1);
    arquivo->addWidget(btnArquivo);
    fix::Layout(tsBegin)->addLayout(arquivo);
    fk_serie = fix::Busca(tsBegin, "fk_serie", QStringLiteral("Série"), QStringLiteral("FatSerieNota"),
                          QStringLiteral("pk_serienota"), QStringLiteral("Descricao"));
    fk_complemento = fix::Busca(tsBegin, "fk_complemento", QStringLiteral("Complemento da Nota"),
                                QStringLiteral("PedidoNotaComplemento"), QStringLiteral("pk_pedidonotacomplemento"),
                                QStringLiteral("pk_pedidonotacomplemento"));
    fix::Layout(tsBegin)->addWidget(fk_serie);
    fix::Layout(tsBegin)->addWidget(fk_complemento);
    fix::Layout(tsBegin)->addStretch();
    connect(btnArquivo, &QPushButton::clicked, this, [this] {
        const QString nome =
            QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("XML (*.XML *.xml)"));
        if (!nome.isEmpty())
            edtArquivo->setText(nome);
    });

    tsEmitente = fix::NovaPagina(Pages, QStringLiteral("Emitente"), "tsEmitente");
    lblNota = new QLabel(tsEmitente);
    lblNota->setObjectName(QStringLiteral("lblNota"));
    fk_fornecedor = fix::Busca(tsEmitente, "fk_fornecedor", QStringLiteral("Fornecedor"), QStringLiteral("AllCliFor"),
                               QStringLiteral("pk_cliFor"), QStringLiteral("Nome"));
    fk_fornecedor->SetLocateWhere(QStringLiteral("Fornecedor = '1'"));
    fk_opernota = telasdocumento::Busca(tsEmitente, "fk_opernota", QStringLiteral("Finalidade da Nota"), m_dsNota,
                                        "FK_OPERNOTA", "FatOperNota", "PK_OPERNOTA", "DESCRICAO", "Sentido = 'E'");
    FK_SERIENOTA = telasdocumento::Busca(tsEmitente, "FK_SERIENOTA", QStringLiteral("Série"), m_dsNota,
                                         "FK_SERIENOTA", "FatSerieNota", "PK_SERIENOTA", "DESCRICAO");
    FK_TRANSP = telasdocumento::Busca(tsEmitente, "FK_TRANSP", QStringLiteral("Transportadora"), m_dsNota, "FK_TRANSP",
                                      "AllCliFor", "PK_CLIFOR", "NOME", "Transportadora = '1'");
    Numero = telasdocumento::Edit(tsEmitente, "Numero", QStringLiteral("Número Nota"), m_dsNota, "NUMERO");
    dataEmissao =
        telasdocumento::Edit(tsEmitente, "dataEmissao", QStringLiteral("Data Emissão"), m_dsNota, "DATAEMISSAO");
    DATAENTRADA =
        telasdocumento::Edit(tsEmitente, "DATAENTRADA", QStringLiteral("Data Entrada"), m_dsNota, "DATAENTRADA");
    fix::Layout(tsEmitente)->addWidget(lblNota);
    fix::Layout(tsEmitente)->addWidget(fk_fornecedor);
    for (QWidget* campo : std::initializer_list<QWidget*>{fk_opernota, FK_SERIENOTA, Numero, dataEmissao, DATAENTRADA,
                                                          FK_TRANSP})
        fix::Layout(tsEmitente)->addWidget(campo);
    emissaoPropria = new QCheckBox(QStringLiteral("Emissão Própria"), tsEmitente);
    emissaoPropria->setObjectName(QStringLiteral("emissaoPropria"));
    fix::Layout(tsEmitente)->addWidget(emissaoPropria);
    fix::Layout(tsEmitente)->addStretch();

    tsProdutos = fix::NovaPagina(Pages, QStringLiteral("Produtos"), "tsProdutos");
    dbgProdutos = fix::Grade(tsProdutos, "dbgProdutos", m_dsProdutos,
                             {fix::Coluna("nItem", "Item", 40), fix::Coluna("CodProd", "Código Fornecedor", 120),
                              fix::Coluna("Descricao", "Descrição", 300), fix::Coluna("UN", "Unidade", 60),
                              fix::Coluna("Qtde", "Quantidade", 90), fix::Coluna("Fk_Produto", "Produto", 120),
                              fix::Coluna("PrecoVenda", "Preco Venda", 90), fix::Coluna("Fator", "Fator Conversão", 90)});
    btnLocalizaCodigo = new QPushButton(QStringLiteral("Tentar Localizar no Cad."), tsProdutos);
    btnLocalizaCodigo->setObjectName(QStringLiteral("btnLocalizaCodigo"));
    btnCadastrarProduto = new QPushButton(QStringLiteral("Cadastrar Produto"), tsProdutos);
    btnCadastrarProduto->setObjectName(QStringLiteral("btnCadastrarProduto"));
    BtnCalcConver = new QPushButton(QStringLiteral("Calcular Fator"), tsProdutos);
    BtnCalcConver->setObjectName(QStringLiteral("BtnCalcConver"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnLocalizaCodigo);
    botoes->addWidget(btnCadastrarProduto);
    botoes->addWidget(BtnCalcConver);
    botoes->addStretch();
    // The current row's fields.
    Fk_produto = telasdocumento::Busca(tsProdutos, "Fk_produto", QStringLiteral("Produto"), m_dsProdutos, "Fk_Produto",
                                       "VIEW_FATPRODUTO", "PK_PRODUTO", "DESCRICAO", "PRODATIVO = '1'");
    DbEdtPreco = telasdocumento::Edit(tsProdutos, "DbEdtPreco", QStringLiteral("Preco Venda"), m_dsProdutos, "PrecoVenda");
    Fk_Banho = telasdocumento::Busca(tsProdutos, "Fk_Banho", QStringLiteral("Banho"), m_dsProdutos, "Fk_Banho",
                                     "VIEW_FATPRODUTO", "PK_PRODUTO", "DESCRICAO", "PRODATIVO = '1'");
    DbEdtUnSaida = telasdocumento::Edit(tsProdutos, "DbEdtUnSaida", QStringLiteral("UN Venda"), m_dsProdutos, "UNSaida");
    DbEdtFator = telasdocumento::Edit(tsProdutos, "DbEdtFator", QStringLiteral("Fator Conversão"), m_dsProdutos, "Fator");
    DbEdtQtde = telasdocumento::Edit(tsProdutos, "DbEdtQtde", QStringLiteral("Quantidade"), m_dsProdutos, "Qtde");
    DbEdtQtde->setReadOnly(true);
    DbEdtCamada = telasdocumento::Edit(tsProdutos, "DbEdtCamada", QStringLiteral("Camada"), m_dsProdutos, "Camada");
    FK_UnidadeEstoque = telasdocumento::Busca(tsProdutos, "FK_UnidadeEstoque", QStringLiteral("UN Conversão"),
                                              m_dsProdutos, "UNConv", "FATUNIDADEFISICA", "PK_UNIDADEFISICA",
                                              "DESCRICAO");
    FK_operFisica = telasdocumento::Busca(tsProdutos, "FK_operFisica", QStringLiteral("Oper.Física"), m_dsProdutos,
                                          "Fk_OperFisica", "VIEW_OPERFISICAENTRADA", "PK_OPERFISICA", "DESCRICAO");
    DbEdtUnEntrada = telasdocumento::Edit(tsProdutos, "DbEdtUnEntrada", QStringLiteral("UN Compra"), m_dsProdutos, "UN");
    DbEdtEquivalente = telasdocumento::Edit(tsProdutos, "DbEdtEquivalente", QStringLiteral("Produto Equivalente"),
                                            m_dsProdutos, "ProdEquivalente");
    auto* campos = telasdocumento::Grade(nullptr);
    campos->addWidget(Fk_produto, 0, 0, 1, 2);
    campos->addWidget(DbEdtPreco, 0, 2);
    campos->addWidget(Fk_Banho, 1, 0, 1, 2);
    campos->addWidget(DbEdtUnSaida, 1, 2);
    campos->addWidget(DbEdtFator, 2, 0);
    campos->addWidget(DbEdtQtde, 2, 1);
    campos->addWidget(DbEdtCamada, 2, 2);
    campos->addWidget(FK_UnidadeEstoque, 3, 0);
    campos->addWidget(FK_operFisica, 3, 1);
    campos->addWidget(DbEdtUnEntrada, 3, 2);
    campos->addWidget(DbEdtEquivalente, 4, 0);
    fix::Layout(tsProdutos)->addWidget(dbgProdutos);
    fix::Layout(tsProdutos)->addLayout(botoes);
    fix::Layout(tsProdutos)->addLayout(campos);
    // A search puts the row in edit, so the choice lands in it.
    const auto editaLinha = [this](QObject*) {
        TKxDataSet* itens = m_handle->Itens();
        if (!itens->IsEmpty() && itens->State() != dsEdit && itens->State() != dsInsert)
            itens->Edit();
    };
    Fk_produto->BeforeSearch = editaLinha;
    Fk_Banho->BeforeSearch = editaLinha;
    Fk_produto->AfterSetField = [this](QObject*) { KxProtege([this] { ProdutoExit(); }); };
    FK_operFisica->BeforeSearch = [this](QObject*) { FK_operFisicaBeforeSearch(); };
    connect(DbEdtFator, &TKxDBEdit::editingFinished, this, [this] {
        KxProtege([this] {
            TKxDataSet* itens = m_handle->Itens();
            if (itens->State() == dsEdit || itens->State() == dsInsert)
                itens->Post();
        });
    });
    connect(btnLocalizaCodigo, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            m_handle->LocalizaProdutosPorCodigo();
            dbgProdutos->Rebind();
        });
    });

    connect(btnCadastrarProduto, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            CadastraProdutoAtual();
            dbgProdutos->Rebind();
        });
    });

    connect(BtnCalcConver, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            if (m_handle->Itens()->IsEmpty())
                return;
            CalculaFator(InputBoxText(QStringLiteral("Peso / Peças"),
                                      QStringLiteral("Informe o peso ou peças para o calculo do fator."), QString()));
            dbgProdutos->Rebind();
        });
    });

    tsItens = fix::NovaPagina(Pages, QStringLiteral("Itens da Nota"), "tsItens");
    dbgItens = fix::Grade(tsItens, "dbgItens", m_dsItens,
                          {fix::Coluna("FK_PRODUTO", "Produto", 110), fix::Coluna("DESCRICAO", "Descrição", 300),
                           fix::Coluna("QUANTIDADE", "Quantidade", 90), fix::Coluna("VLRUNITARIO", "Vlr. Unitário", 100),
                           fix::Coluna("SITTRIBUTARIA", "Sit. Trib.", 70), fix::Coluna("ALIQICMS", "% ICMS", 70),
                           fix::Coluna("ALIQIPI", "% IPI", 70)});
    fix::Layout(tsItens)->addWidget(dbgItens);

    tsParcelas = fix::NovaPagina(Pages, QStringLiteral("Parcelas"), "tsParcelas");
    dbgParcelas = fix::Grade(tsParcelas, "dbgParcelas", m_dsParcelas,
                             {fix::Coluna("DATAPAGTO", "Vencimento", 100), fix::Coluna("VALOR", "Valor", 110),
                              fix::Coluna("PERCENTUAL", "Percentual", 90)});
    fix::Layout(tsParcelas)->addWidget(dbgParcelas);
    SpeedButton1 = new QPushButton(QStringLiteral("Editar Parcela(s)"), tsParcelas);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    fix::Layout(tsParcelas)->addWidget(SpeedButton1, 0, Qt::AlignLeft);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            m_handle->PreparaParcelas();
            TNotaEntrada* nota = m_handle->GetNota();
            TfrmPedidoNotaCondPagto::EditaPagamentoCustomizado(nota->GetInternalDataSet(), nota);
            m_dsParcelas->SetDataSet(nota->GetCondPagtoCustom()->GetInternalDataSet());
            dbgParcelas->Rebind();
        });
    });

    tsFinal = fix::NovaPagina(Pages, QStringLiteral("Finalizar processo"), "tsFinal");
    fix::Layout(tsFinal)->addWidget(new QLabel(
        QStringLiteral("Clique em finalizar para concluir o processo de importação de XML da NF-e"), tsFinal));
    btnDetalhes = new QPushButton(QStringLiteral("Detalhes da Nota"), tsFinal);
    btnDetalhes->setObjectName(QStringLiteral("btnDetalhes"));
    btnDetalhes->setVisible(TScreenRegistry::IsRegistered(QStringLiteral("TfrmNotaEntrada")) && AbreNotaEntrada);
    fix::Layout(tsFinal)->addWidget(btnDetalhes, 0, Qt::AlignLeft);
    connect(btnDetalhes, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            if (AbreNotaEntrada)
                AbreNotaEntrada(m_handle->GetNota());
        });
    });
    BtnOS = new QPushButton(QStringLiteral("Gerar O.S. Beneficiamento"), tsFinal);
    BtnOS->setObjectName(QStringLiteral("BtnOS"));
    BtnOS->setVisible(TOsBeneficiamentoServico::Disponivel());
    fix::Layout(tsFinal)->addWidget(BtnOS, 0, Qt::AlignLeft);
    connect(BtnOS, &QPushButton::clicked, this, [this] { KxProtege([this] { m_handle->GeraOSBeneficiamento(); }); });
    fix::Layout(tsFinal)->addStretch();

    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            Finaliza();
            // A note the company issued itself goes on to its NF-e sending.
            TNotaEntrada* nota = m_handle->GetNota();
            if (nota->GetFieldAsBoolean(TNotaEntrada::emissaoPropria))
                ExecutaEnvioNFe(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
            btnFinishClick();
        });
    });
}

TFrmImportaXMLNotaEntrada::~TFrmImportaXMLNotaEntrada() = default;

void TFrmImportaXMLNotaEntrada::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    for (const char* nome : {"fk_serienota", "fk_complemento", "fk_clifor"}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = ftString;
        campo.Size = 10;
        m_temp->FieldDefs().append(campo);
    }
    m_temp->CreateDataSet();
    m_temp->Append();
    m_dsTemp->SetDataSet(m_temp.get());
    fk_serie->SetDataSource(m_dsTemp);
    fk_serie->SetDataField(QStringLiteral("fk_serienota"));
    fk_complemento->SetDataSource(m_dsTemp);
    fk_complemento->SetDataField(QStringLiteral("fk_complemento"));
    fk_fornecedor->SetDataSource(m_dsTemp);
    fk_fornecedor->SetDataField(QStringLiteral("fk_clifor"));
    SetPaginas({tsBegin, tsEmitente, tsProdutos, tsItens, tsParcelas, tsFinal});
}

namespace frmimportaxmlnotaentrada {

void Grava(TKxClientDataSet* dados, const char* campo, const QString& valor)
{
    if (dados->State() != dsEdit && dados->State() != dsInsert)
        dados->Edit();
    dados->FieldByName(QString::fromLatin1(campo))->SetAsString(valor);
}

} // namespace frmimportaxmlnotaentrada

void TFrmImportaXMLNotaEntrada::SetSerie(const QString& serie)
{
    fix::Grava(m_temp.get(), "fk_serienota", serie);
}

void TFrmImportaXMLNotaEntrada::SetComplemento(int complemento)
{
    fix::Grava(m_temp.get(), "fk_complemento", QString::number(complemento));
}

void TFrmImportaXMLNotaEntrada::SetFornecedor(qint64 fornecedor)
{
    fix::Grava(m_temp.get(), "fk_clifor", QString::number(fornecedor));
}

void TFrmImportaXMLNotaEntrada::MostraNota()
{
    TNotaEntrada* nota = m_handle->GetNota();
    const auto campo = [nota](int coluna) { return nota->getFieldName(coluna); };
    fk_opernota->SetDataField(campo(TPedidoNota::fk_operNota));
    FK_SERIENOTA->SetDataField(campo(TNota::fk_serieNota));
    FK_TRANSP->SetDataField(campo(TNota::fk_transpNota));
    Numero->SetDataField(campo(TPedidoNota::numero));
    dataEmissao->SetDataField(campo(TNota::dataEmissao));
    DATAENTRADA->SetDataField(campo(TNotaEntrada::DataEntrada));
    m_dsNota->SetDataSet(nota->GetInternalDataSet());
}

bool TFrmImportaXMLNotaEntrada::TemTransportadora()
{
    TNotaEntrada* nota = m_handle->GetNota();
    if (nota->GetFieldAsLargeInt(TNota::fk_transpNota) > 0
        || !TImportaXMLNotaEntradaHandle::ExigeTransportadora(nota->GetFieldAsString(TPedidoNota::tipoFrete)))
        return true;
    Mensagem(QStringLiteral("É preciso informar uma transportadora."));
    return false;
}

void TFrmImportaXMLNotaEntrada::ProdutoExit()
{
    TKxDataSet* itens = m_handle->Itens();
    if (itens->IsEmpty())
        return;
    m_handle->EscolheProduto(itens->FieldByName(QStringLiteral("Fk_Produto"))->AsString());
}

void TFrmImportaXMLNotaEntrada::FK_operFisicaBeforeSearch()
{
    TKxDataSet* itens = m_handle->Itens();
    const QString produto = itens->IsEmpty() ? QString() : itens->FieldByName(QStringLiteral("Fk_Produto"))->AsString();
    // Operations not tied to one product serve every product.
    FK_operFisica->SetLocateWhere(
        QStringLiteral(" FK_EMPRESAS = %1 AND (PK_PRODUTO = %2 OR PK_PRODUTO IS NULL) AND ATIVO = '1'")
            .arg(m_handle->GetNota()->GetFieldAsInteger(TPedidoNota::fk_empresa))
            .arg(itemframecomum::Aspas(produto.trimmed())));
}

void TFrmImportaXMLNotaEntrada::CadastraProdutoAtual()
{
    TKxDataSet* itens = m_handle->Itens();
    if (itens->IsEmpty())
        return;
    if (itens->State() == dsEdit || itens->State() == dsInsert)
        itens->Post();
    const QString codigo = itens->FieldByName(QStringLiteral("CodProd"))->AsString().trimmed();
    m_handle->CadastraProduto(codigo, itens->FieldByName(QStringLiteral("ProdEquivalente"))->AsString());
    // The new product carries the supplier's code as its key.
    m_handle->LocalizaProdutosPorCodigo();
    itens->Locate(QStringLiteral("CodProd"), codigo);
}

void TFrmImportaXMLNotaEntrada::CalculaFator(const QString& informado)
{
    TKxDataSet* itens = m_handle->Itens();
    if (itens->IsEmpty())
        return;
    if (itens->State() != dsEdit && itens->State() != dsInsert)
        itens->Edit();
    itens->FieldByName(QStringLiteral("Fator"))
        ->SetAsFloat(TImportaXMLNotaEntradaHandle::FatorConversao(itens->FieldByName(QStringLiteral("UN"))->AsString(),
                                                                  itens->FieldByName(QStringLiteral("Qtde"))->AsFloat(),
                                                                  informado));
    itens->Post();
}

bool TFrmImportaXMLNotaEntrada::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsEmitente) {
        const QString serie = m_temp->FieldByName(QStringLiteral("fk_serienota"))->AsString().trimmed();
        const int complemento = m_temp->FieldByName(QStringLiteral("fk_complemento"))->AsString().trimmed().toInt();
        QFile arquivo(edtArquivo->text().trimmed());
        if (edtArquivo->text().trimmed().isEmpty() || !arquivo.open(QIODevice::ReadOnly)) {
            Mensagem(QStringLiteral("Atenção, informe um arquivo XML"));
            return false;
        }
        if (serie.isEmpty() || complemento <= 0) {
            Mensagem(complemento <= 0 ? QStringLiteral("Atenção, informe o Complemento / Operação de Nota.")
                                      : QStringLiteral("Informe a série da nota."));
            return false;
        }
        try {
            m_handle->CarregaComplemento(complemento);
            m_handle->Complemento.fk_serieNota = serie;
            m_handle->CarregaNota(TNFeXml::LeConteudoArquivo(arquivo.fileName()));
        } catch (...) {
            KxShowError(std::current_exception());
            return false;
        }
        SetFornecedor(m_handle->GetNota()->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
        MostraNota();
        emissaoPropria->setChecked(m_handle->GetNota()->GetFieldAsBoolean(TNotaEntrada::emissaoPropria));
        return true;
    }
    if (nextPage == tsProdutos) {
        const qint64 fornecedor = m_temp->FieldByName(QStringLiteral("fk_clifor"))->AsString().trimmed().toLongLong();
        if (fornecedor <= 0) {
            Mensagem(QStringLiteral("Selecione o Fornecedor!"));
            return false;
        }
        if (!TemTransportadora())
            return false;
        TNotaEntrada* nota = m_handle->GetNota();
        TBusinessSemValidacao semValidacao(nota);
        if (!nota->IsEditing())
            nota->Edit();
        if (nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor) != fornecedor)
            nota->SetFieldAsInteger(TPedidoNota::fk_clifor, int(fornecedor));
        nota->SetFieldAsBoolean(TNotaEntrada::emissaoPropria, emissaoPropria->isChecked());
        return true;
    }
    if (nextPage == tsItens) {
        if (!TemTransportadora())
            return false;
        TKxDataSet* itens = m_handle->Itens();
        for (itens->First(); !itens->Eof(); itens->Next())
            if (itens->FieldByName(QStringLiteral("Fk_Produto"))->AsString().trimmed().isEmpty()) {
                Mensagem(QStringLiteral("Atenção, existem produtos não relacionados com o Fornecedor."));
                return false;
            }
        return true;
    }
    return true;
}

void TFrmImportaXMLNotaEntrada::PaginaExibida(QWidget* sheet)
{
    KxProtege([this, sheet] {
        if (sheet == tsEmitente && PaginaAnterior() == tsBegin) {
            // The file is read: going back would read it twice.
            DesabilitaBotoes({bwVoltar});
            TNotaEntrada* nota = m_handle->GetNota();
            lblNota->setText(QStringLiteral("Nota %1, chave %2")
                                 .arg(nota->GetFieldAsString(TPedidoNota::numero).trimmed(),
                                      nota->GetFieldAsString(TNota::Id_Nfe).trimmed()));
        } else if (sheet == tsProdutos && PaginaAnterior() == tsEmitente) {
            DesabilitaBotoes({bwVoltar});
            m_handle->CarregaProdutos();
            m_dsProdutos->SetDataSet(m_handle->Itens());
            dbgProdutos->Rebind();
        } else if (sheet == tsItens && PaginaAnterior() == tsProdutos) {
            DesabilitaBotoes({bwVoltar});
            m_handle->GravaFornecedorProduto(m_handle->GetNota()->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
            m_handle->GravaPrecos();
            m_handle->CarregaItens();
            m_dsItens->SetDataSet(m_handle->GetNota()->GetItems()->GetInternalDataSet());
            dbgItens->Rebind();
        } else if (sheet == tsParcelas && PaginaAnterior() == tsItens) {
            DesabilitaBotoes({bwVoltar});
            m_handle->CarregaTitulos();
            m_dsParcelas->SetDataSet(m_handle->GetNota()->GetCondPagtoCustom()->GetInternalDataSet());
            dbgParcelas->Rebind();
        } else if (sheet == tsFinal && PaginaAnterior() == tsParcelas) {
            DesabilitaBotoes({bwVoltar});
            try {
                TKxWaitGuard espera(QStringLiteral("Salvando Nota..."));
                m_chaveNota = m_handle->GravaNota();
            } catch (...) {
                // Nothing was saved: the wizard ends without receiving.
                KxShowError(std::current_exception());
                close();
                return;
            }
            HabilitaBotoes({bwFinalizar});
        }
    });
}

qint64 TFrmImportaXMLNotaEntrada::Finaliza()
{
    if (m_chaveNota <= 0)
        m_chaveNota = m_handle->GravaNota();
    m_handle->ProcessaRecebimentos();
    return m_chaveNota;
}
