#include "frminformacoesfornecedorcotacaomodelo2.h"

#include "cotacaoenvio.h"
#include "clifordao.h"
#include "formlauncher.h"

#include "cotacao.h"
#include "cotacaodao.h"
#include "cotacaofornecedor.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"
#include "cotacaotomadavalores.h"

#include "relatorio.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "sqlcomando.h"
#include "kxsysutils.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace frminformacoesfornecedorcotacaomodelo2 {

// Money columns of the report, shown with two decimals.
const char* const kColunasValor[] = {"VALOR_UNITARIO", "VALOR_FINAL_SUBTOTAL", "VALOR_TOTAL",   "VALOR_FINAL_IPI",
                                     "VALOR_ICMS",     "VALOR_FINAL_COM_IPI",  "VALOR_FINAL_DESCONTO", "VALOR_ENCARGOS"};
const char kFormatoValor[] = "###,##0.00";

QString Reais(const TKxDecimal& valor)
{
    return QStringLiteral("R$ ") + KxFormatDecimal(valor.Rescaled(2));
}

} // namespace frminformacoesfornecedorcotacaomodelo2

namespace fm2 = frminformacoesfornecedorcotacaomodelo2;

const QString TFrmInformacoesFornecedorCotacaoModelo2::MsgSemImpressao =
    QString::fromUtf8("Não é possível imprimir. Cotação ainda não finalizada ou cancelada");
const QString TFrmInformacoesFornecedorCotacaoModelo2::MsgSemEmail =
    QString::fromUtf8("Não é possível criar e-mail. Edite a cotação e tente novamente.");

TFrmInformacoesFornecedorCotacaoModelo2::TFrmInformacoesFornecedorCotacaoModelo2(TCotacaoFornecedor& termos,
                                                                                 TCotacao& cotacao, int modo,
                                                                                 QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_termos(termos), m_cotacao(cotacao), m_modo(modo),
      m_handle(std::make_unique<TCotacaoHandle>())
{
    setObjectName(QStringLiteral("FrmInformacoesFornecedorCotacaoModelo2"));
    setWindowTitle(QStringLiteral("Informacoes Gerais do Fornecedor."));
    lblTitulo->setText(modo == 0 ? QStringLiteral("Selecione o(s) destinatario(s).")
                                 : QStringLiteral("Informacoes Gerais do Fornecedor."));
    m_ds = new TKxDataSource(this);
    m_ds->SetDataSet(m_termos.GetInternalDataSet());
    auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!layout)
        layout = new QVBoxLayout(tsBegin);

    grdFornecedores = new TKxDbGrid(tsBegin);
    grdFornecedores->setObjectName(QStringLiteral("grdFornecedores"));
    grdFornecedores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdFornecedores->Columns() = {coluna(QStringLiteral("FK_CLIFOR"), QString::fromUtf8("Código"), 70),
                                  coluna(QStringLiteral("FK_CLIFOR"), QStringLiteral("Fornecedor"), 300)};
    grdFornecedores->ColumnsChanged();
    grdFornecedores->SetDataSource(m_ds);
    grdFornecedores->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || column.Title != QLatin1String("Fornecedor") || text.trimmed().isEmpty())
            return;
        text = TSqlComando{QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :F"),
                           {{QStringLiteral("F"), text.trimmed().toInt()}}}
                   .PrimeiroValor()
                   .toString()
                   .trimmed();
    };
    layout->addWidget(grdFornecedores, 1);

    pnlTermos = new QWidget(tsBegin);
    pnlTermos->setObjectName(QStringLiteral("pnlTermos"));
    auto* grade = new QGridLayout(pnlTermos);
    grade->setContentsMargins(0, 0, 0, 0);
    FK_CONDPAGTO = new TKxLocateCode(pnlTermos);
    FK_CONDPAGTO->setObjectName(QStringLiteral("FK_CONDPAGTO"));
    FK_CONDPAGTO->SetCaption(QString::fromUtf8("Condição de Pagamento"));
    FK_CONDPAGTO->LocateTable = QStringLiteral("FATCONDPAGTO");
    FK_CONDPAGTO->SetLocateKeyField(QStringLiteral("PK_CONDPAGTO"));
    FK_CONDPAGTO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_CONDPAGTO->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_CONDPAGTO->SetDataSource(m_ds);
    FK_CONDPAGTO->SetDataField(QStringLiteral("FK_CONDPAGTO"));
    const auto edit = [this](const char* nome, const QString& legenda, const QString& campo) {
        auto* e = new TKxDBEdit(pnlTermos);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(legenda);
        e->SetDataSource(m_ds);
        e->SetDataField(campo);
        return e;
    };
    PercDescGeral = edit("PercDescGeral", QStringLiteral("% Desconto"), QStringLiteral("PERCDESCGERAL"));
    ENCARGOFINAN = edit("ENCARGOFINAN", QStringLiteral("Encargo"), QStringLiteral("ENCARGOFINAN"));
    const auto somenteLeitura = [this](const char* nome) {
        auto* e = new QLineEdit(pnlTermos);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    edtValorTotal = somenteLeitura("edtValorTotal");
    edtTotalIpi = somenteLeitura("edtTotalIpi");
    edtTotalLiquido = somenteLeitura("edtTotalLiquido");
    grade->addWidget(FK_CONDPAGTO, 0, 0, 1, 2);
    grade->addWidget(PercDescGeral, 0, 2);
    grade->addWidget(ENCARGOFINAN, 0, 3);
    grade->addWidget(new QLabel(QStringLiteral("Valor Total"), pnlTermos), 1, 0);
    grade->addWidget(edtValorTotal, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Total IPI"), pnlTermos), 1, 2);
    grade->addWidget(edtTotalIpi, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Valor Total Liquido"), pnlTermos), 2, 0);
    grade->addWidget(edtTotalLiquido, 2, 1);
    layout->addWidget(pnlTermos);
    pnlTermos->setVisible(modo == 1);

    cbDescricaoAlterada = new QCheckBox(QString::fromUtf8("Imprimir Descrição Alterada do Item."), tsBegin);
    cbDescricaoAlterada->setObjectName(QStringLiteral("cbDescricaoAlterada"));
    btnEnviar = new QPushButton(QString::fromUtf8("Enviar Cotação via e-mail"), tsBegin);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnVisualizar = new QPushButton(QString::fromUtf8("Visualizar / Imprimir Cotação"), tsBegin);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cbDescricaoAlterada);
    botoes->addStretch(1);
    botoes->addWidget(btnEnviar);
    botoes->addWidget(btnVisualizar);
    layout->addLayout(botoes);
    for (QWidget* w : {static_cast<QWidget*>(cbDescricaoAlterada), static_cast<QWidget*>(btnEnviar),
                       static_cast<QWidget*>(btnVisualizar)})
        w->setVisible(modo == 0);

    const auto seguro = [](const std::function<void()>& acao) {
        KxProtege([&] {
            acao();
        });
    };
    connect(btnEnviar, &QPushButton::clicked, this, [this, seguro] { seguro([this] { btnEnviarClick(); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this, seguro] { seguro([this] { btnVisualizarClick(); }); });
    connect(btnFinish, &QPushButton::pressed, this, [this, seguro] { seguro([this] { Finalizar(); }); });
    PercDescGeral->OnExit = [this](QWidget*) { AtualizaTotais(); };
    m_ds->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            AtualizaTotais();
    };

    // The supplier of the current offer first; the last row without one.
    TCotacaoTomada* tomadas = m_cotacao.Itens() ? m_cotacao.Itens()->Tomada() : nullptr;
    const int atual = tomadas && tomadas->Active() && !tomadas->IsEmpty()
                          ? tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor)
                          : 0;
    if (m_termos.Active() && !m_termos.IsEmpty() && !m_termos.Locate({TCotacaoFornecedor::fk_CliFor}, {atual}))
        m_termos.Last();
    AtualizaTotais();
}

TFrmInformacoesFornecedorCotacaoModelo2::~TFrmInformacoesFornecedorCotacaoModelo2()
{
    m_ds->OnDataChange = nullptr;
    grdFornecedores->OnBeforeMask = nullptr;
    PercDescGeral->OnExit = nullptr;
}

void TFrmInformacoesFornecedorCotacaoModelo2::Executa(TCotacaoFornecedor& termos, TCotacao& cotacao, int modo)
{
    bool finalizado = false;
    {
        TFrmInformacoesFornecedorCotacaoModelo2 form(termos, cotacao, modo);
        KxExecModal(&form);
        finalizado = form.m_finalizado;
    }
    if (!finalizado && termos.IsEditing())
        termos.Cancel();
}

int TFrmInformacoesFornecedorCotacaoModelo2::FornecedorAtual() const
{
    return m_termos.Active() && !m_termos.IsEmpty() ? m_termos.GetFieldAsInteger(TCotacaoFornecedor::fk_CliFor) : 0;
}

void TFrmInformacoesFornecedorCotacaoModelo2::AtualizaTotais()
{
    m_total = TKxDecimal();
    m_totalIpi = TKxDecimal();
    const int fornecedor = FornecedorAtual();
    if (fornecedor != 0) {
        m_handle->TotalizaFornecedor(m_cotacao, fornecedor);
        if (TKxClientDataSet* totais = m_handle->TotaisFornecedor(); totais && !totais->IsEmpty()) {
            m_total = totais->FieldByName(QStringLiteral("VlrTotal"))->AsBCD();
            m_totalIpi = totais->FieldByName(QStringLiteral("VlrTotalIpi"))->AsBCD();
        }
    }
    const TKxDecimal percentual =
        fornecedor != 0 ? m_termos.GetFieldAsDecimal(TCotacaoFornecedor::PercDescGeral) : TKxDecimal();
    edtValorTotal->setText(KxFormatDecimal(m_total.Rescaled(2)));
    edtTotalIpi->setText(KxFormatDecimal(m_totalIpi.Rescaled(2)));
    edtTotalLiquido->setText(
        fm2::Reais(TCotacaoTomadaValores::TotalLiquidoFornecedorComIpi(m_total, m_totalIpi, percentual)));
}

void TFrmInformacoesFornecedorCotacaoModelo2::Finalizar()
{
    if (m_termos.IsEditing())
        m_termos.Post();
    m_finalizado = true;
}

std::unique_ptr<TKxDataSet> TFrmInformacoesFornecedorCotacaoModelo2::LinhasFolha(TCotacao& cotacao, int fornecedor,
                                                                                 bool descricaoAlterada)
{
    const qint64 chave = cotacao.PKValue().toLongLong();
    std::unique_ptr<TKxDataSet> linhas =
        TCotacaoDAO::SQLRelatorioCotacao(chave, chave, false, false, true, chave, fornecedor, descricaoAlterada)
            .CriaQuery();
    linhas->Open();
    if (linhas->IsEmpty())
        return nullptr;
    for (int i = 0; i < linhas->FieldCount(); ++i)
        linhas->Fields(i)->ReadOnly = false;
    TCotacaoHandle::NumeraItensRelatorio(linhas.get());
    TCotacaoHandle::CalculaValoresRelatorio(linhas.get());
    TCotacaoHandle::DefineTipoRelatorio(false, linhas.get());
    TCotacaoEnvio::FormataDadosFornecedor(linhas.get());
    return linhas;
}

TRelatorioDocumento TFrmInformacoesFornecedorCotacaoModelo2::Relatorio(TKxClientDataSet& linhas)
{
    linhas.First();
    TRelatorio relatorio(QStringLiteral("CotacaoModelo2"));
    relatorio.Titulo = QString::fromUtf8("Cotação");
    relatorio.Visao().Nome = QStringLiteral("dv");
    relatorio.Visao().Dados = &linhas;
    for (const char* campo : fm2::kColunasValor)
        relatorio.Visao().SetFormato(QString::fromLatin1(campo), QString::fromLatin1(fm2::kFormatoValor));
    QFont negrito;
    negrito.setBold(true);
    TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Cotacao"));
    pagina->Margens = QMarginsF(10, 10, 10, 10);
    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cabecalho"), 58);
    cab->Texto(QStringLiteral("lblTitulo"), QRectF(0, 0, 190, 7), QString::fromUtf8("COTAÇÃO DE COMPRA"),
               Qt::AlignCenter)
        ->Fonte = negrito;
    const struct {
        const char* Rotulo;
        const char* Campo;
        QRectF Lugar;
    } dados[] = {
        {"Empresa:", "EMPRESA_NOME", QRectF(0, 8, 190, 5)},
        {"Cotação:", "COTACAO_ID", QRectF(0, 14, 60, 5)},
        {"Data:", "COTACAO_DATA", QRectF(60, 14, 60, 5)},
        {"Comprador:", "COMPRADOR_NOME", QRectF(120, 14, 70, 5)},
        {"Fornecedor:", "FORNECEDOR_NOME", QRectF(0, 20, 120, 5)},
        {"CNPJ:", "FORNECEDOR_CGC", QRectF(120, 20, 70, 5)},
        {"Endereço:", "FORNECEDOR_ENDERECO", QRectF(0, 26, 120, 5)},
        {"Insc. Est.:", "FORNECEDOR_INSCR_ESTAD", QRectF(120, 26, 70, 5)},
        {"Cidade:", "FORNECEDOR_MUNICIPIO", QRectF(0, 32, 80, 5)},
        {"UF:", "FORNECEDOR_UF", QRectF(80, 32, 20, 5)},
        {"CEP:", "FORNECEDOR_CEP", QRectF(100, 32, 40, 5)},
        {"Contato:", "FORNECEDOR_CONTATO", QRectF(0, 38, 80, 5)},
        {"Fone:", "FORNECEDOR_TELEFONE", QRectF(80, 38, 55, 5)},
        {"Fax:", "FORNECEDOR_FAX", QRectF(135, 38, 55, 5)},
        {"E-mail:", "FORNECEDOR_EMAIL", QRectF(0, 44, 120, 5)},
        {"Solicitante:", "SOLICITANTE_NOME", QRectF(120, 44, 70, 5)},
    };
    for (const auto& d : dados) {
        const QString rotulo = QString::fromUtf8(d.Rotulo);
        cab->Texto(QStringLiteral("lbl") + QLatin1String(d.Campo), QRectF(d.Lugar.x(), d.Lugar.y(), 22, 5), rotulo)
            ->Fonte = negrito;
        cab->Dado(QStringLiteral("db") + QLatin1String(d.Campo), d.Lugar.adjusted(22, 0, 0, 0),
                  QString::fromLatin1(d.Campo));
    }
    const struct {
        const char* Campo;
        const char* Titulo;
        QRectF Lugar;
        bool Numero;
    } colunas[] = {{"ITEM", "Item", QRectF(0, 0, 10, 5), true},
                   {"ITEM_CODIGO", "Código", QRectF(11, 0, 22, 5), false},
                   {"ITEM_DESCRICAO", "Descrição", QRectF(34, 0, 62, 5), false},
                   {"ITEM_QTD", "Qtd", QRectF(97, 0, 18, 5), true},
                   {"ITEM_UNIDADE", "UN", QRectF(116, 0, 8, 5), false},
                   {"ITEM_IPI", "% IPI", QRectF(125, 0, 12, 5), true},
                   {"VALOR_UNITARIO", "Vlr. Unit.", QRectF(138, 0, 24, 5), true},
                   {"VALOR_TOTAL", "Total", QRectF(163, 0, 27, 5), true}};
    TRelatorioBanda* det = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 5);
    for (const auto& c : colunas) {
        const Qt::Alignment alinhamento =
            c.Numero ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        cab->Texto(QStringLiteral("tit") + QLatin1String(c.Campo), c.Lugar.translated(0, 52),
                   QString::fromUtf8(c.Titulo), alinhamento)
            ->Fonte = negrito;
        TRelatorioControle* dado =
            det->Dado(QStringLiteral("db") + QLatin1String(c.Campo), c.Lugar, QString::fromLatin1(c.Campo), alinhamento);
        if (QLatin1String(c.Campo) == QLatin1String("ITEM_QTD"))
            dado->Formato = QuantityMask();
    }
    TRelatorioBanda* resumo = pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Resumo"), 44);
    const struct {
        const char* Rotulo;
        const char* Campo;
        QRectF Lugar;
    } totais[] = {
        {"Subtotal:", "VALOR_FINAL_SUBTOTAL", QRectF(110, 2, 80, 5)},
        {"IPI:", "VALOR_FINAL_IPI", QRectF(110, 8, 80, 5)},
        {"ICMS:", "VALOR_ICMS", QRectF(110, 14, 80, 5)},
        {"Desconto:", "VALOR_FINAL_DESCONTO", QRectF(110, 20, 80, 5)},
        {"Encargos:", "VALOR_ENCARGOS", QRectF(110, 26, 80, 5)},
        {"Total com IPI:", "VALOR_FINAL_COM_IPI", QRectF(110, 32, 80, 5)},
        {"Pagamento:", "FORMA_PAGAMENTO", QRectF(0, 2, 105, 5)},
        {"Observação:", "OBSERVACAO", QRectF(0, 8, 105, 5)},
    };
    for (const auto& t : totais) {
        resumo->Texto(QStringLiteral("lbl") + QLatin1String(t.Campo), QRectF(t.Lugar.x(), t.Lugar.y(), 28, 5),
                      QString::fromUtf8(t.Rotulo))
            ->Fonte = negrito;
        const bool valor = QLatin1String(t.Campo).startsWith(QLatin1String("VALOR"));
        resumo->Dado(QStringLiteral("db") + QLatin1String(t.Campo), t.Lugar.adjusted(28, 0, 0, 0),
                     QString::fromLatin1(t.Campo),
                     valor ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    TRelatorioDocumento documento = relatorio.Gera();
    documento.Titulo = QString::fromUtf8("Cotação");
    documento.Metadados.Assunto = QString::fromUtf8("Cotação");
    documento.Metadados.Autor = QStringLiteral("KovaERP");
    documento.Metadados.PalavrasChave = QStringLiteral("KovaERP");
    documento.Metadados.Criador = QStringLiteral("KovaERP");
    documento.Metadados.Produtor = QStringLiteral("KovaERP");
    return documento;
}

QString TFrmInformacoesFornecedorCotacaoModelo2::ArquivoPdf()
{
    return QDir(KxPastaSessao()).filePath(QStringLiteral("Cotacao.pdf"));
}

void TFrmInformacoesFornecedorCotacaoModelo2::btnVisualizarClick()
{
    const std::unique_ptr<TKxDataSet> linhas =
        LinhasFolha(m_cotacao, FornecedorAtual(), cbDescricaoAlterada->isChecked());
    if (!linhas) {
        Mensagem(MsgSemImpressao);
        return;
    }
    TCotacaoEnvio::Visualiza(Relatorio(*linhas), QString::fromUtf8("Cotação %1").arg(m_cotacao.PKValue().toLongLong()));
}

void TFrmInformacoesFornecedorCotacaoModelo2::btnEnviarClick()
{
    const QString arquivo = ArquivoPdf();
    // The attachment goes in every case.
    struct TApaga {
        QString Arquivo;
        ~TApaga() { QFile::remove(Arquivo); }
    } apaga{arquivo};
    const int fornecedor = FornecedorAtual();
    const std::unique_ptr<TKxDataSet> linhas = LinhasFolha(m_cotacao, fornecedor, cbDescricaoAlterada->isChecked());
    if (!linhas) {
        Mensagem(MsgSemEmail);
        return;
    }
    Relatorio(*linhas).GeraPDF(arquivo);
    // The supplier's active contacts; those without an e-mail are passed over.
    std::unique_ptr<TKxDataSet> contatos = TCliForDAO::SqlContatos(fornecedor, false, 0).CriaQuery();
    contatos->Open();
    TCotacaoEnvio::EnviaEmailFornecedores(contatos.get(), arquivo);
}
