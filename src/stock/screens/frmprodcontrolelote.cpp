#include "frmprodcontrolelote.h"

#include "prodcontrolelotedao.h"
#include "prodcontrolelotehandle.h"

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
#include "kxsql.h"
#include "labeldbedit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace telalotes {

constexpr int kEscala = 4;

TKxDecimal Um()
{
    return TKxDecimal(1, 0).Rescaled(kEscala);
}

TKxDecimal Decimal(const TKxField* campo)
{
    return campo->IsNull() ? TKxDecimal(0, kEscala) : campo->AsBCD().Rescaled(kEscala);
}

// Lot numbers and classifications are kept in upper case.
void Maiusculas(TKxClientDataSet* dados)
{
    if (dados->State() != dsEdit && dados->State() != dsInsert)
        return;
    for (const char* nome : {"NumeroLote", "Classificacao"}) {
        TKxField* campo = dados->FieldByName(QString::fromLatin1(nome));
        const QString texto = campo->AsString();
        if (texto != texto.toUpper())
            campo->SetAsString(texto.toUpper());
    }
}

void Edita(TKxClientDataSet* dados)
{
    if (dados->State() != dsEdit && dados->State() != dsInsert)
        dados->Edit();
}

bool Editando(TKxClientDataSet* dados)
{
    return dados->State() == dsEdit || dados->State() == dsInsert;
}

// Runs a handler the way the controls' own events do: a refusal is shown and
// nothing crosses the event loop.
template <class F>
void Protege(F acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

} // namespace telalotes

std::function<QString(QWidget* parent)> TFrmProdControleLote::EscolheArquivo = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Imp. Txt"), QString(),
                                        QStringLiteral("Arquivo texto (*.txt)"));
};

TFrmProdControleLote::TFrmProdControleLote(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmProdControleLote"));
    setWindowTitle(QStringLiteral("Controle de lotes"));
    resize(820, 560);
    btnFinish->setText(QStringLiteral("&Processar"));
    btnCancFinish->setText(QStringLiteral("&Fechar"));
    btnBack->hide();
    btnNext->hide();
    dsItens = new TKxDataSource(this);
    dsLotes = new TKxDataSource(this);

    tsItens = new QWidget;
    tsItens->setObjectName(QStringLiteral("tsItens"));
    auto* pagina = new QVBoxLayout(tsItens);
    gdItens = new TKxDbGrid(tsItens);
    gdItens->setObjectName(QStringLiteral("gdItens"));
    gdItens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("fk_produto"), QStringLiteral("Produto"), 110),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("descricao"), QStringLiteral("Descrição"), 260),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("qtde"), QStringLiteral("Quantidade"), 80),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("Selecionado"), QStringLiteral("Selecionado"), 80),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("fk_localestoque"),
                                                          QStringLiteral("Local de estoque"), 100),
                          TKxDbGridColumn::SomenteLeitura(QStringLiteral("UnidEstoque"),
                                                          QStringLiteral("Unidade de Estoque"), 110)};
    gdItens->ColumnsChanged();
    gdItens->SetDataSource(dsItens);
    pagina->addWidget(gdItens, 2);

    auto* titulo = new QLabel(QStringLiteral("Lotes disponíveis"), tsItens);
    pagina->addWidget(titulo);
    gdLotes = new TKxDbGrid(tsItens);
    gdLotes->setObjectName(QStringLiteral("gdLotes"));
    gdLotes->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NumeroLote"), QStringLiteral("Numero de Lote"), 160),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NumLoteInterno"), QStringLiteral("Num. Interno"), 120),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("qtdeDisp"), QStringLiteral("Qtd. Disponível"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("qtdeSelec"), QStringLiteral("Qtd. Selecionada"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DataGarantia"), QStringLiteral("Data Garantia"), 90)};
    gdLotes->ColumnsChanged();
    gdLotes->SetDataSource(dsLotes);
    gdLotes->OnDblClick = [this](TKxDbGrid*) { telalotes::Protege([this] { gdLotesDblClick(); }); };
    pagina->addWidget(gdLotes, 2);

    auto* campos = new QWidget(tsItens);
    auto* grade = new QGridLayout(campos);
    grade->setContentsMargins(0, 16, 0, 0);
    grade->setVerticalSpacing(20);
    const auto edit = [campos](const char* nome, const QString& caption, TKxDataSource* ds, const QString& campo) {
        auto* e = new TLabelDBEdit(campos);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        return e;
    };
    lblNumeroLote = edit("lblNumeroLote", QStringLiteral("Número do Lote"), dsLotes, QStringLiteral("NumeroLote"));
    lblDataGarantia = edit("lblDataGarantia", QStringLiteral("Data Garantia"), dsLotes, QStringLiteral("DataGarantia"));
    lblQtdeDisp = edit("lblQtdeDisp", QStringLiteral("Qtde. Disponível"), dsLotes, QStringLiteral("qtdeDisp"));
    lblQtdeSelec = edit("lblQtdeSelec", QStringLiteral("Qtde. Selecionada"), dsLotes, QStringLiteral("qtdeSelec"));
    lblQtdeSelec->SetDecimais(4);
    lblTipoEmbalagem = edit("lblTipoEmbalagem", QStringLiteral("Tipo de embalagem"), dsLotes,
                            QStringLiteral("TipoEmbalagem"));
    lblClassificacao = edit("lblClassificacao", QStringLiteral("Classificação"), dsLotes,
                            QStringLiteral("Classificacao"));
    lblUnidade = edit("lblUnidade", QStringLiteral("Unidade"), dsItens, QStringLiteral("UnidEstoque"));
    FK_CLIFOR = new TKxLocateCode(campos);
    FK_CLIFOR->setObjectName(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->SetCaption(QStringLiteral("Fornecedor"));
    FK_CLIFOR->LocateTable = QStringLiteral("AllCliFor");
    FK_CLIFOR->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    FK_CLIFOR->SetLocateDisplayField(QStringLiteral("NOME"));
    FK_CLIFOR->SetLocateSearchFields(QStringLiteral("NOME;CPF"));
    FK_CLIFOR->SetLocateWhere(QStringLiteral("Fornecedor = '1' and  Situacao = 'A'"));
    FK_CLIFOR->SetDataSource(dsLotes);
    FK_CLIFOR->SetDataField(QStringLiteral("Fk_CliFor"));
    FK_CLIFOR->setFixedWidth(80);
    FK_CLIFOR->SetWidthSubEdit(200);
    FK_CLIFOR->AfterSetField = [this](QObject*) { telalotes::Protege([this] { FK_CLIFORAfterLink(); }); };
    btnExcluir = new QPushButton(QStringLiteral("&Excluir"), campos);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnTxt = new QPushButton(QStringLiteral("Imp. Txt"), campos);
    btnTxt->setObjectName(QStringLiteral("btnTxt"));
    grade->addWidget(lblNumeroLote, 0, 0, 1, 2);
    grade->addWidget(lblDataGarantia, 0, 2);
    grade->addWidget(lblQtdeDisp, 0, 3);
    grade->addWidget(lblQtdeSelec, 0, 4);
    grade->addWidget(lblTipoEmbalagem, 1, 0);
    grade->addWidget(lblClassificacao, 1, 1);
    grade->addWidget(lblUnidade, 1, 2);
    auto* fornecedor = new QHBoxLayout;
    fornecedor->addWidget(FK_CLIFOR);
    fornecedor->addSpacing(224);
    fornecedor->addStretch(1);
    grade->addLayout(fornecedor, 1, 3, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnExcluir);
    botoes->addWidget(btnTxt);
    grade->addLayout(botoes, 2, 0, 1, 5);
    pagina->addWidget(campos);

    Pages->addTab(tsItens, QStringLiteral("Itens controlados"));
    SetPaginas({tsItens});

    lblQtdeSelec->OnExit = [this](QWidget*) { lblQtdeSelecExit(); };
    lblQtdeDisp->OnExit = [this](QWidget*) { lblQtdeDispExit(); };
    lblNumeroLote->OnExit = [this](QWidget*) { lblNumeroLoteExit(); };
    connect(btnExcluir, &QPushButton::clicked, this, [this] { telalotes::Protege([this] { btnExcluirClick(); }); });
    connect(btnTxt, &QPushButton::clicked, this, [this] { telalotes::Protege([this] { btnTxtClick(); }); });
}

TFrmProdControleLote::~TFrmProdControleLote()
{
    dsItens->SetDataSet(nullptr);
    dsLotes->SetDataSet(nullptr);
}

TKxClientDataSet* TFrmProdControleLote::Lotes() const
{
    return m_handle->Lotes();
}

TKxClientDataSet* TFrmProdControleLote::Itens() const
{
    return m_handle->Itens();
}

QString TFrmProdControleLote::ProdutoItem() const
{
    return Itens()->FieldByName(QStringLiteral("fk_produto"))->AsString().trimmed();
}

int TFrmProdControleLote::LocalItem() const
{
    return Itens()->FieldByName(QStringLiteral("fk_localestoque"))->AsInteger();
}

void TFrmProdControleLote::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    Falha = 0;
    Processado = false;
    m_erro = nullptr;
    lblNumeroLote->SetCaption(TProdControleLoteDAO::GeraNumLoteInterno()
                                  ? QStringLiteral("Núm. Interno ou Serial Fornecedor")
                                  : QStringLiteral("Número do Lote"));
    try {
        m_handle = std::make_unique<TProdControleLoteHandle>();
        m_handle->CarregaItens(Sentido, Documento, IdDocumento, dsItens, dsLotes, DataSetItens, AmbosSentidos);
    } catch (...) {
        m_erro = std::current_exception();
        Processado = true;
        Falha = 1;
        return;
    }
    const bool saida = Saida();
    if (!saida) {
        lblQtdeDisp->SetCaption(QStringLiteral("Qtde. recebida"));
        lblUnidade->setEnabled(false);
        lblQtdeSelec->hide();
        if (Lotes()->IsEmpty())
            Lotes()->Append();
        lblNumeroLote->setFocus();
    } else {
        for (QWidget* controle : std::initializer_list<QWidget*>{lblNumeroLote, lblDataGarantia, lblQtdeDisp,
                                                                 lblTipoEmbalagem, lblClassificacao, lblUnidade,
                                                                 FK_CLIFOR})
            controle->setEnabled(false);
        btnExcluir->hide();
        lblQtdeSelec->setFocus();
    }
}

void TFrmProdControleLote::AtualizaSelecionado()
{
    Lotes()->CheckBrowseMode();
    const TKxDecimal total = m_handle->TotalLotes(ProdutoItem(), LocalItem(), 1);
    telalotes::Edita(Itens());
    Itens()->FieldByName(QStringLiteral("Selecionado"))->SetAsBCD(total);
    Itens()->Post();
}

void TFrmProdControleLote::lblQtdeSelecExit()
{
    if (!m_handle || !Saida() || Lotes()->IsEmpty())
        return;
    const TKxDecimal disponivel = telalotes::Decimal(Lotes()->FieldByName(QStringLiteral("qtdeDisp")));
    const TKxDecimal selecionada = telalotes::Decimal(Lotes()->FieldByName(QStringLiteral("qtdeSelec")));
    if (disponivel < selecionada) {
        Mensagem(QStringLiteral("Quantidade disponível insuficiente!"));
        throw EKxAbort();
    }
    AtualizaSelecionado();
}

void TFrmProdControleLote::gdLotesDblClick()
{
    if (!m_handle || !Saida() || Lotes()->IsEmpty())
        return;
    if (!TProdControleLoteDAO::GeraNumLoteInterno()) {
        lblQtdeSelec->setFocus();
        return;
    }
    // A serial lot is one unit: the double click takes it or gives it back.
    TKxField* campo = Lotes()->FieldByName(QStringLiteral("qtdeSelec"));
    const TKxDecimal atual = telalotes::Decimal(campo);
    const TKxDecimal um(1, 0);
    const TKxDecimal novo = atual == um ? TKxDecimal(0, telalotes::kEscala) : atual + um;
    telalotes::Edita(Lotes());
    campo->SetAsBCD(novo.Rescaled(telalotes::kEscala));
    Lotes()->Post();
    TKxField* selecionado = Itens()->FieldByName(QStringLiteral("Selecionado"));
    const TKxDecimal total = telalotes::Decimal(selecionado) + (novo - atual);
    telalotes::Edita(Itens());
    selecionado->SetAsBCD(total.Rescaled(telalotes::kEscala));
    Itens()->Post();
}

void TFrmProdControleLote::lblNumeroLoteExit()
{
    if (!m_handle || Saida() || Itens()->IsEmpty())
        return;
    telalotes::Maiusculas(Lotes());
    const QString numero = Lotes()->FieldByName(QStringLiteral("NumeroLote"))->AsString().trimmed();
    if (numero.isEmpty())
        return;
    const TSqlComando comando = TProdControleLoteDAO::SQLLoteProduto(ProdutoItem(), numero, LocalItem());
    if (!kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params).isEmpty() &&
        Pergunta(QStringLiteral("Lote já existente para este produto. Deseja continuar?")) != IDYES)
        throw EKxAbort();
    if (telalotes::Editando(Lotes()))
        Lotes()->FieldByName(QStringLiteral("qtdeDisp"))->SetAsBCD(telalotes::Um());
}

void TFrmProdControleLote::lblQtdeDispExit()
{
    if (!m_handle || Saida() || Itens()->IsEmpty())
        return;
    if (TProdControleLoteDAO::GeraNumLoteInterno() && telalotes::Editando(Lotes()))
        Lotes()->FieldByName(QStringLiteral("qtdeDisp"))->SetAsBCD(telalotes::Um());
    if (!ConfereRecebido())
        throw EKxAbort();
}

void TFrmProdControleLote::FK_CLIFORAfterLink()
{
    if (!m_handle || Saida() || Itens()->IsEmpty())
        return;
    ConfereRecebido();
}

bool TFrmProdControleLote::ConfereRecebido()
{
    TKxClientDataSet* lotes = Lotes();
    telalotes::Maiusculas(lotes);
    if (lotes->State() == dsInsert) {
        lotes->FieldByName(QStringLiteral("fk_produto"))->SetAsString(ProdutoItem());
        lotes->FieldByName(QStringLiteral("fk_localestoque"))->SetAsInteger(LocalItem());
        if (TProdControleLoteDAO::GeraNumLoteInterno())
            lotes->FieldByName(QStringLiteral("qtdeSelec"))->SetAsBCD(telalotes::Um());
        lotes->FieldByName(QStringLiteral("pk_prodctrllote"))->SetAsInteger(0);
        lotes->FieldByName(QStringLiteral("Sentido"))
            ->SetAsString(Itens()->FieldByName(QStringLiteral("tipolancamento"))->AsString().trimmed());
        lotes->Post();
    }
    const TKxDecimal necessaria = telalotes::Decimal(Itens()->FieldByName(QStringLiteral("qtde")));
    if (necessaria < m_handle->TotalLotes(ProdutoItem(), LocalItem(), 2)) {
        Mensagem(QStringLiteral("Lotes com quantidade superior a necessária!"));
        return false;
    }
    lotes->CheckBrowseMode();
    lotes->Append();
    lblNumeroLote->setFocus();
    return true;
}

void TFrmProdControleLote::btnExcluirClick()
{
    if (!m_handle || Pergunta(QStringLiteral("Deseja excluir este lote?")) != IDYES)
        return;
    TKxClientDataSet* lotes = Lotes();
    if (lotes->State() == dsInsert)
        lotes->Cancel();
    else if (!lotes->IsEmpty())
        lotes->Delete();
    lotes->Append();
    lblNumeroLote->setFocus();
}

void TFrmProdControleLote::btnTxtClick()
{
    const QString caminho = EscolheArquivo ? EscolheArquivo(this) : QString();
    if (!caminho.isEmpty())
        ImportaTexto(caminho);
}

void TFrmProdControleLote::ImportaTexto(const QString& caminho)
{
    if (!m_handle || Saida())
        return;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo ") + caminho);
    QTextStream texto(&arquivo);
    while (!texto.atEnd()) {
        const QString linha = texto.readLine().trimmed().toUpper();
        if (linha.isEmpty())
            continue;
        TKxClientDataSet* lotes = Lotes();
        if (lotes->State() != dsInsert) {
            lotes->CheckBrowseMode();
            lotes->Append();
        }
        lotes->FieldByName(QStringLiteral("NumeroLote"))->SetAsString(linha.left(40));
        lotes->FieldByName(QStringLiteral("qtdeDisp"))->SetAsBCD(telalotes::Um());
        if (!ConfereRecebido())
            return;
    }
}

void TFrmProdControleLote::Processa()
{
    if (Processado)
        return;
    Processado = true;
    Falha = 0;
    if (!m_handle)
        return;
    try {
        TKxClientDataSet* lotes = Lotes();
        // The empty row left for the next lot is no lot.
        if (lotes->State() == dsInsert &&
            lotes->FieldByName(QStringLiteral("NumeroLote"))->AsString().trimmed().isEmpty())
            lotes->Cancel();
        lotes->CheckBrowseMode();
        TKxClientDataSet* itens = Itens();
        itens->CheckBrowseMode();
        const int modo = Saida() ? 1 : 2;
        QStringList produtos;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const QString produto = ProdutoItem();
            if (telalotes::Decimal(itens->FieldByName(QStringLiteral("qtde"))) != m_handle->TotalLotes(produto, LocalItem(), modo)) {
                produtos << produto;
                Falha = 1;
            }
        }
        if (Falha == 1) {
            Mensagem(QStringLiteral("Quantidades inconsistentes com a necessidade - Produto(s):\r\n") +
                     produtos.join(QLatin1Char(',')));
            return;
        }
        if (Documento != QLatin1String("OP"))
            TProdControleLoteHandle::ExcluiMovimentos(Documento, IdDocumento);
        m_handle->GravaMovimentos(Sentido, Documento, IdDocumento, AmbosSentidos);
    } catch (...) {
        m_erro = std::current_exception();
        Falha = 1;
    }
}

void TFrmProdControleLote::closeEvent(QCloseEvent* event)
{
    Processa();
    TGRFrmPadraoWizard::closeEvent(event);
}

void TFrmProdControleLote::RelancaErro()
{
    if (m_erro) {
        std::exception_ptr erro = m_erro;
        m_erro = nullptr;
        std::rethrow_exception(erro);
    }
}
